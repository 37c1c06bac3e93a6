#include "toolkit/jpegfile.h"

#include "numerics/errors.h"
#include "toolkit/atomicfile.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace {
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void reporterror(j_common_ptr cinfo)
{
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings would go to standard error; the picture is written all the same.
extern "C" void ignoremessage(j_common_ptr) {}

// Plain C from here to the end of compression: longjmp must not skip a destructor, so no
// object with one lives in this frame. False with `message` filled on failure; `*out`
// (allocated by libjpeg with malloc) is the caller's to free in both cases.
bool compress(const RgbPicture& picture, int quality, unsigned char** out, unsigned long* size,
              char* message)
{
    jpeg_compress_struct cinfo;
    ErrorManager manager;
    cinfo.err = jpeg_std_error(&manager.pub);
    manager.pub.error_exit = reporterror;
    manager.pub.output_message = ignoremessage;
    if (setjmp(manager.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::strcpy(message, manager.message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, size);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes rows as writable pointers but only reads them.
        JSAMPROW row = const_cast<JSAMPROW>(picture.pixels + cinfo.next_scanline * picture.stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}
}  // namespace

std::string encodejpeg(const RgbPicture& picture, int quality)
{
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0 ||
        picture.stride < static_cast<std::size_t>(picture.width) * 3 || quality < 1 || quality > 100)
        throw EInvalidArgument();
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok = compress(picture, quality, &buffer, &size, message);
    std::string bytes;
    if (ok && buffer) bytes.assign(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    if (!ok) throw EInvalidArgument(std::string("JPEG: ") + message);
    return bytes;
}

void writejpegfile(const std::string& filename, const RgbPicture& picture, int quality)
{
    write_file_atomically(filename, encodejpeg(picture, quality));
}
