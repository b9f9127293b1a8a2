#include "imagefile/picture_file.h"

#include <cstring>

#include "imagefile/bmp_file.h"
#include "imagefile/gif_file.h"
#include "imagefile/image_types.h"
#include "imagefile/jpeg_file.h"
#include "imagefile/png_file.h"
#include "imagefile/replacement_file.h"

namespace {

// The first bytes that tell the formats apart: PNG's signature is the
// longest.
constexpr size_t kSignatureBytes = 8;

struct PictureFormat {
    int type;
    const char* signature;
    size_t signatureLength;
    HBITMAP (*read)(CPictureSource& source);
    int (*write)(const PixelBlock& block, LPCWSTR path);
};

// BMP first, as it always was; GIF's two versions share their first four
// bytes, and JPEG's files all begin with a start-of-image marker.
const PictureFormat kFormats[] = {
    {IMAGE_TYPE_BMP, "BM", 2, ReadBmpPicture, WriteBmpFile},
    {IMAGE_TYPE_PNG, "\x89PNG\r\n\x1a\n", 8, ReadPngPicture, WritePngFile},
    {IMAGE_TYPE_GIF, "GIF8", 4, ReadGifPicture, WriteGifFile},
    {IMAGE_TYPE_JPEG, "\xff\xd8", 2, ReadJpegPicture, WriteJpegFile},
};

// The last error tells why nothing was read: ERROR_BAD_FORMAT when no
// format's signature begins the bytes, ERROR_FILE_TOO_LARGE when the
// format's reader found the picture past the picture limit, ERROR_READ_FAULT
// for anything else (a stream that fails, a file of the format that makes no
// sense).
HBITMAP ReadPicture(CPictureSource& source, int* typeOut) {
    uint8_t head[kSignatureBytes] = {};
    size_t got = source.Read(head, kSignatureBytes);
    // A folder opens as a stream, and its first read fails.
    if ((source.file != nullptr && ferror(source.file)) || !source.Rewind()) {
        SetLastError(ERROR_READ_FAULT);
        return nullptr;
    }
    for (const PictureFormat& format : kFormats) {
        if (got >= format.signatureLength && std::memcmp(head, format.signature, format.signatureLength) == 0) {
            SetLastError(ERROR_SUCCESS);
            HBITMAP picture = format.read(source);
            if (picture == nullptr && GetLastError() != ERROR_FILE_TOO_LARGE) {
                SetLastError(ERROR_READ_FAULT);
            }
            if (picture != nullptr && typeOut != nullptr) {
                *typeOut = format.type;
            }
            return picture;
        }
    }
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
}

}  // namespace

int WriteRgbRowsWith(const PixelBlock& block, LPCWSTR path, bool (*encode)(const PixelBlock& block, FILE* stream)) {
    if (path == nullptr || !HoldsRgbRows(block)) {
        return 0;
    }
    CReplacementFile output(path);
    FILE* file = output.CreateStream();
    if (file == nullptr) {
        return 0;
    }
    if (!encode(block, file)) {
        fclose(file);
        output.Discard();
        return 0;
    }
    return output.CommitStream(file) ? 1 : 0;
}

HBITMAP ReadPictureFileWith(LPCWSTR path, HBITMAP (*read)(CPictureSource& source)) {
    FILE* file = path != nullptr ? _wfopen(path, u"rb") : nullptr;
    if (file == nullptr) {
        return nullptr;
    }
    CPictureSource source(file);
    HBITMAP picture = read(source);
    fclose(file);
    return picture;
}

HBITMAP ReadPictureFile(LPCWSTR path, int* typeOut) {
    FILE* file = path != nullptr ? _wfopen(path, u"rb") : nullptr;
    if (file == nullptr) {
        SetLastError(ERROR_READ_FAULT);
        return nullptr;
    }
    CPictureSource source(file);
    HBITMAP picture = ReadPicture(source, typeOut);
    fclose(file);
    return picture;
}

HBITMAP ReadPictureBytes(const uint8_t* bytes, size_t size, int* typeOut) {
    if (bytes == nullptr) {
        SetLastError(ERROR_READ_FAULT);
        return nullptr;
    }
    CPictureSource source(bytes, size);
    return ReadPicture(source, typeOut);
}

int WritePictureFile(const PixelBlock& block, LPCWSTR path, int* typeOut) {
    int wanted = ImageTypeFromPath(CTextString(path));
    const PictureFormat* chosen = &kFormats[0];
    for (const PictureFormat& format : kFormats) {
        if (format.type == wanted) {
            chosen = &format;
        }
    }
    if (chosen->write(block, path) == 0) {
        return 0;
    }
    if (typeOut != nullptr) {
        *typeOut = chosen->type;
    }
    return 1;
}
