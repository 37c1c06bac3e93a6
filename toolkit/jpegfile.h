// toolkit/jpegfile.h: pictures compressed to JPEG through libjpeg.
// libjpeg ends the process on any error unless told otherwise; here every failure it meets
// (a picture too large, no memory) comes back as an exception with libjpeg's own words.
#pragma once

#include <cstddef>
#include <string>

// The JPEG quality pictures are saved and copied with.
inline constexpr int jpegquality = 90;

// An RGB picture: `height` rows of `width` pixels, three bytes each (red, green, blue),
// rows `stride` bytes apart, top row first.
struct RgbPicture {
    const unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
};

// The JPEG file bytes of the picture. Raises EInvalidArgument for a picture without pixels,
// a stride shorter than a row or a quality outside 1..100, and for what libjpeg refuses
// ("JPEG: " + its message).
std::string encodejpeg(const RgbPicture& picture, int quality = jpegquality);

// The JPEG of the picture as the whole of `filename`, replacing the file only when
// complete; raises as encodejpeg, or EFileError when the file cannot be written.
void writejpegfile(const std::string& filename, const RgbPicture& picture, int quality = jpegquality);
