// The image file types known by number: the document's file type, the
// position of a type in the Save As list, and the type a path's extension
// names.
#pragma once

#include "imagefile/text_string.h"
#include "platform/windows.h"

enum ImageType : int {
    IMAGE_TYPE_BMP = 1,
    IMAGE_TYPE_JPEG = 2,
    IMAGE_TYPE_PNG = 3,
    IMAGE_TYPE_GIF = 4,
    IMAGE_TYPE_UNKNOWN = -1,
};

// The display name of a type; "Unknown" for anything but 1 to 4. A constant.
LPCWSTR ImageTypeName(int type);

// The extension a file of the type is named with (".jpg"); ".bmp", the
// written form of an unknown type, for anything but 2 to 4. A constant.
LPCWSTR ImageTypeExtension(int type);

// The type named by the first four characters of the path's extension (the
// text after its last full stop, or the whole path without one): any "jp..."
// is JPEG; "bmp", "png" and "gif" exactly; -1 otherwise.
int ImageTypeFromPath(const CTextString& path);
