/*
 * Maps type numbers to fixed strings and a path's extension to a type number, with a fallback for
 * whatever is not recognised.
 */
#include "imagefile/image_types.h"

LPCWSTR ImageTypeName(int type) {
    switch (type) {
    case IMAGE_TYPE_BMP:
        return u"Windows bitmap";
    case IMAGE_TYPE_JPEG:
        return u"JPEG";
    case IMAGE_TYPE_PNG:
        return u"PNG";
    case IMAGE_TYPE_GIF:
        return u"GIF";
    default:
        return u"Unknown";
    }
}

LPCWSTR ImageTypeExtension(int type) {
    switch (type) {
    case IMAGE_TYPE_JPEG:
        return u".jpg";
    case IMAGE_TYPE_PNG:
        return u".png";
    case IMAGE_TYPE_GIF:
        return u".gif";
    default:
        return u".bmp";
    }
}

int ImageTypeFromPath(const CTextString& path) {
    CTextString extension = path.SplitAtLast('.', false);
    WCHAR head[5] = {};
    LPCWSTR wide = extension.GetWide();
    if (wide != nullptr) {
        // The limit of 5 counts the terminator, so four characters survive: "jpeg" fits whole,
        // while "bmp24" becomes "bmp2" and matches nothing.
        lstrcpynW(head, wide, 5);
    }
    // Lower case first, so "PNG" passes the exact comparisons below.
    CharLowerW(head);
    if (head[0] == u'j' && head[1] == u'p') {
        return IMAGE_TYPE_JPEG;
    }
    if (lstrcmpW(head, u"bmp") == 0) {
        return IMAGE_TYPE_BMP;
    }
    if (lstrcmpW(head, u"png") == 0) {
        return IMAGE_TYPE_PNG;
    }
    if (lstrcmpW(head, u"gif") == 0) {
        return IMAGE_TYPE_GIF;
    }
    return IMAGE_TYPE_UNKNOWN;
}
