// Writes the program icon (icon resource 101) as a PNG at an integer
// multiple of its size, for the desktop entry: export_icon FILE SCALE.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/internal/surface.h"
#include "platform/windows.h"
#include "resources/module.h"

namespace {

// Loads the icon through the platform's resource calls, enlarges it by repeating pixels and writes
// it with its alpha channel. main checks the arguments and makes a temporary home. Export creates
// the device there, reads and scales the icon, and passes the packed RGBA rows to WritePng. The
// device ends with Export, so main can then remove the home.
bool WritePng(const char* file, int width, int height, const std::vector<uint8_t>& rgba) {
    FILE* out = std::fopen(file, "wb");
    if (!out) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // On an error libpng jumps back to this setjmp, which then returns non-zero: ok becomes false,
    // the writing is skipped and the cleanup below still runs.
    bool ok = png && info && !setjmp(png_jmpbuf(png));
    if (ok) {
        png_init_io(png, out);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) png_write_row(png, rgba.data() + static_cast<size_t>(y) * width * 4);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    // fclose comes first in the expression so that the file is closed even after a failure; an
    // error in flushing the last bytes also counts.
    return std::fclose(out) == 0 && ok;
}

}  // namespace

int Export(const char* file, int scale, platform::DeviceOptions options);

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: export_icon FILE SCALE\n");
        return 2;
    }
    // atoi gives 0 for text that is not a number, which the range check refuses.
    int scale = std::atoi(argv[2]);
    if (scale < 1 || scale > 16) {
        std::fprintf(stderr, "export_icon: bad scale %s\n", argv[2]);
        return 2;
    }
    // A throw-away home: nothing of this run is kept.
    std::string home = (std::filesystem::temp_directory_path() / "tintora-icon-XXXXXX").string();
    if (!mkdtemp(home.data())) return 1;
    platform::DeviceOptions options;
    options.profile = *platform::FindProfile("smartphone");
    options.home = home;
    int status = Export(argv[1], scale, options);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return status;
}

int Export(const char* file, int scale, platform::DeviceOptions options) {
    platform::Device device(std::move(options));
    HINSTANCE instance = platform::RegisterModule(tintora::kModule);
    HICON icon = LoadIconW(instance, MAKEINTRESOURCE(101));
    ICONINFO info = {};
    platform::gdi::PixelView view;
    // GetIconInfo hands over bitmaps that the caller must delete, hence the DeleteObject calls
    // after the copy.
    if (!icon || !GetIconInfo(icon, &info) || !platform::gdi::ViewPixels(info.hbmColor, &view) ||
        view.bitsPerPixel != 32) {
        std::fprintf(stderr, "export_icon: the program icon cannot be read\n");
        return 1;
    }
    int width = view.width * scale;
    int height = view.height * scale;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // Integer division repeats each source row: at scale 3, output rows 0 to 2 read row 0 and
        // row 3 reads row 1. Columns work the same way.
        const uint8_t* row = view.bits + (y / scale) * view.stride;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + (x / scale) * 4;  // blue, green, red, alpha
            uint8_t* q = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            q[3] = p[3];
        }
    }
    // The pixels are in rgba by now; view must not be used after this.
    DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (!WritePng(file, width, height, rgba)) {
        std::fprintf(stderr, "export_icon: cannot write %s\n", file);
        return 1;
    }
    return 0;
}
