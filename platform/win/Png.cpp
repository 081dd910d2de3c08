// Snapshots of the desktop canvas as PNG files.
#include <png.h>

#include <cstdio>
#include <memory>

#include "platform/win/Desktop.h"
#include "platform/win/detail/Core.h"

using namespace winsys;

namespace {

// Paints whatever is pending, then writes the canvas, or the part one window covers, as an 8-bit
// RGB PNG through libpng. The area is clipped to the surface, so a window partly off the desktop
// gives a smaller picture and one wholly outside gives false.
bool WritePng(const Surface& s, const RECT& area, const std::string& path) {
    RECT r = Intersect(area, s.bounds());
    if (Empty(r))
        return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, where setjmp then returns nonzero.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, r.right - r.left, r.bottom - r.top, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = r.top; y < r.bottom; ++y)
        png_write_row(png, const_cast<png_bytep>(s.at(r.left, y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes can still fail to be written, so the flush decides the result.
    return std::fflush(file.get()) == 0;
}

}  // namespace

namespace desktop {

bool SaveDesktopPng(const std::string& path) {
    UpdateAll();
    const Surface& s = LiveCanvas();
    return WritePng(s, s.bounds(), path);
}

bool SaveWindowPng(HWND hwnd, const std::string& path) {
    UpdateAll();
    Window* w = FromHandle(hwnd);
    if (!w)
        return false;
    return WritePng(LiveCanvas(), WindowScreenRect(w), path);
}

}  // namespace desktop
