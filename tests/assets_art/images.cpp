/*
 * Reads pictures through libpng and libjpeg. A PNG is decoded whole into RGBA bytes, while a JPEG
 * gives up its size from the header alone. Failures come back as false, and the path's ending
 * picks the reader.
 */
#include "images.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

bool ReadPng(const std::string& path, Picture& out) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    // Must precede PNG_IMAGE_SIZE, which takes the bytes per pixel from it: 100 x 100 in RGBA
    // needs 40000.
    img.format = PNG_FORMAT_RGBA;
    out.w = static_cast<int>(img.width);
    out.h = static_cast<int>(img.height);
    out.rgba.assign(PNG_IMAGE_SIZE(img), 0);
    bool ok = png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr) != 0;
    png_image_free(&img);
    return ok;
}

namespace {
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};
// An error_exit handler must not return to libjpeg. The cast holds because mgr is the first member
// of JpegError.
void OnJpegError(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
}  // namespace

bool JpegSize(const std::string& path, int& w, int& h) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJpegError;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(f);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    w = static_cast<int>(info.image_width);
    h = static_cast<int>(info.image_height);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    return true;
}

bool PictureSize(const std::string& path, int& w, int& h) {
    // Case matters: "a.JPG" goes to the PNG reader.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0) return JpegSize(path, w, h);
    Picture p;
    if (!ReadPng(path, p)) return false;
    w = p.w;
    h = p.h;
    return true;
}
