/*
 * Checks the JPEG writer by a round trip: a small picture made in memory is encoded, to a file or
 * to a string, and decoded again with libjpeg itself, so that the encoder is not judged by its own
 * code. Colours are compared with a tolerance, since JPEG is lossy. The refusals are checked by
 * the type of exception, and for libjpeg's own limit by its message as well.
 */
#include "toolkit/jpegfile.h"

#include "tests/toolkit/tempfolder.h"

#include "numerics/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <jpeglib.h>

namespace fs = std::filesystem;

namespace {
// Rows are packed without padding, three bytes a pixel: at(4, 8) in a picture 32 wide starts at
// byte (8 * 32 + 4) * 3 = 780. at() checks no bounds.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// Decodes with libjpeg's own reader (valid input only: its default handler exits).
Decoded decode(const std::string& bytes)
{
    // The order is libjpeg's: the error handler is set before the object is created, the output
    // colour space after the header, which sets a default for it, and the output size is known
    // only after the start. The source is read in place, so bytes must live until the end.
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    Decoded d{static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), {}};
    d.rgb.resize(static_cast<std::size_t>(d.width) * d.height * 3);
    // jpeg_read_scanlines moves output_scanline on, which ends the loop.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &d.rgb[static_cast<std::size_t>(cinfo.output_scanline) * d.width * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return d;
}

// 32 x 16 pixels, left half red, right half blue, rows padded to 100 bytes.
struct TwoColours {
    // A row takes 32 * 3 = 96 bytes, so 4 bytes of 0x55 follow it. An encoder that ignored the
    // stride would slip 4 bytes further with each row.
    static constexpr std::size_t stride = 100;
    std::vector<unsigned char> pixels = std::vector<unsigned char>(stride * 16, 0x55);
    TwoColours()
    {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                unsigned char* p = &pixels[y * stride + x * 3];
                p[0] = x < 16 ? 255 : 0;
                p[1] = 0;
                p[2] = x < 16 ? 0 : 255;
            }
    }
    // Refers to the pixels of this object, which must outlive the use of the picture.
    RgbPicture picture() const { return {pixels.data(), 32, 16, stride}; }
};

void expectnear(const unsigned char* pixel, int r, int g, int b)
{
    EXPECT_NEAR(pixel[0], r, 12);
    EXPECT_NEAR(pixel[1], g, 12);
    EXPECT_NEAR(pixel[2], b, 12);
}
}  // namespace

TEST(writejpegfile, WritesAFileThatDecodesToThePicture)
{
    const testfiles::TempFolder dir;
    const fs::path file = dir.path / "output.jpg";
    const TwoColours source;
    writejpegfile(file.string(), source.picture());
    const Decoded d = decode(testfiles::slurp(file));
    // Stops the test on a wrong size, because at() would then read the wrong pixel or beyond the
    // end.
    ASSERT_EQ(d.width, 32);
    ASSERT_EQ(d.height, 16);
    expectnear(d.at(4, 8), 255, 0, 0);   // away from the edge, where colours bleed
    expectnear(d.at(27, 8), 0, 0, 255);
}

TEST(encodejpeg, ReportsWhatLibjpegRefusesInsteadOfExiting)
{
    // libjpeg stops at 65500 pixels a side; its default handler would end the program
    std::vector<unsigned char> wide(70000 * 3, 0);
    try {
        encodejpeg({wide.data(), 70000, 1, wide.size()});
        FAIL() << "no exception";
    } catch (const EInvalidArgument& e) {
        EXPECT_EQ(std::string(e.what()), "JPEG: Maximum supported image dimension is 65500 pixels");
    }
    const TwoColours source;
    // 95 is one byte less than the 96 that a row of 32 pixels needs.
    EXPECT_THROW(encodejpeg({source.pixels.data(), 32, 16, 95}), EInvalidArgument);   // stride < row
    EXPECT_THROW(encodejpeg(source.picture(), 0), EInvalidArgument);
    EXPECT_THROW(writejpegfile("/nonexistent-folder/output.jpg", source.picture()), EFileError);
    // after all that, the encoder still works
    EXPECT_EQ(decode(encodejpeg(source.picture())).width, 32);
}
