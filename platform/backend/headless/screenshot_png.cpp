// Screenshots through libpng, encoded in memory: handed on as bytes, or put
// in a file that replaces its target whole, so a failure never leaves a
// half-written picture under the name asked for.
#include <png.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/device.h"
#include "platform/internal/host_files.h"

namespace platform {

namespace {

// Where OnPngError leaves libpng's message. WriteRows hands libpng a pointer to it, so the reason
// survives the jump out of the failed call.
struct PngFailure {
    std::string reason;
};

// libpng requires that an error callback does not return, so this jumps back to the setjmp in
// WriteRows once the message is stored.
void OnPngError(png_structp png, png_const_charp message) {
    static_cast<PngFailure*>(png_get_error_ptr(png))->reason = message;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void AppendToBuffer(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

void FlushNothing(png_structp) {}

// Kept apart from the caller's objects: longjmp skips destructors here.
bool WriteRows(std::vector<uint8_t>* buffer, const ScreenImage& image, const std::vector<png_bytep>& rows,
               PngFailure* failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, OnPngError, OnPngWarning);
    if (!png) {
        failure->reason = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // An error in a later libpng call comes back here as a nonzero setjmp. A missing info struct
    // takes the same way out, and then the write struct is freed alone.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        // A null info struct brings no message from the callback, so the reason is filled in here.
        if (failure->reason.empty()) failure->reason = "out of memory";
        return false;
    }
    png_set_write_fn(png, buffer, AppendToBuffer, FlushNothing);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The product is taken in size_t because two large int sides could overflow int. Pixels beyond
// width times height are allowed and go unused.
bool HasPixels(const ScreenImage& image) {
    return image.width > 0 && image.height > 0 && image.pixels.size() >= size_t(image.width) * size_t(image.height);
}

// The image's rows as libpng takes them: red, green, blue.
std::vector<png_byte> RgbRows(const ScreenImage& image, std::vector<png_bytep>& rows) {
    std::vector<png_byte> rgb(size_t(image.width) * image.height * 3);
    rows.resize(image.height);
    for (int y = 0; y < image.height; ++y) {
        png_bytep row = rgb.data() + size_t(y) * image.width * 3;
        // The row pointers lead into the buffer of rgb. They stay good after the return because a
        // vector that is moved or built in place keeps its storage; a copy would leave them
        // dangling.
        rows[y] = row;
        for (int x = 0; x < image.width; ++x) {
            uint32_t p = image.pixels[size_t(y) * image.width + x];
            // A pixel 0x3A5A7E becomes the bytes 3A, 5A, 7E; whatever is in the top byte is
            // dropped.
            row[x * 3] = png_byte(p >> 16);
            row[x * 3 + 1] = png_byte(p >> 8);
            row[x * 3 + 2] = png_byte(p);
        }
    }
    return rgb;
}

// The image's PNG bytes, or empty with the reason.
std::vector<uint8_t> Encode(const ScreenImage& image, std::string* reason) {
    std::vector<png_bytep> rows;
    const std::vector<png_byte> rgb = RgbRows(image, rows);
    std::vector<uint8_t> png;
    PngFailure failure;
    if (WriteRows(&png, image, rows, &failure)) return png;
    *reason = failure.reason;
    // Empty means failure without doubt, since a finished PNG holds at least its signature.
    return {};
}

}  // namespace

// Encodes the whole picture before the file is touched, so an encoding failure leaves the target
// alone. The error pointer may be null.
bool WritePng(const std::filesystem::path& file, const ScreenImage& image, std::string* error) {
    auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    if (!HasPixels(image)) return fail("no screen to save");
    std::string reason;
    const std::vector<uint8_t> png = Encode(image, &reason);
    if (png.empty()) return fail(reason);
    const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
    // errno is read straight after the failed replacement, before another call can change it.
    return host::ReplaceFile(file, bytes, 0666) || fail(std::strerror(errno));
}

std::vector<uint8_t> EncodePng(const ScreenImage& image) {
    std::string reason;
    return HasPixels(image) ? Encode(image, &reason) : std::vector<uint8_t>();
}

bool SaveScreenshotPng(const std::filesystem::path& file, std::string* error) {
    return WritePng(file, ComposeScreen(), error);
}

}  // namespace platform
