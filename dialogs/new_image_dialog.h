// Asks for the size of a new blank picture: two number fields with
// spinners. Sizes up to 1024 x 768 are accepted; anything else (an empty
// field or 0 included) is refused with a message and the dialog stays open.
#pragma once

#include "platform/windows.h"

class CNewImageDialog {
public:
    static constexpr int kMaxWidth = 1024;
    static constexpr int kMaxHeight = 768;

    CNewImageDialog(HWND owner, int width, int height);
    virtual ~CNewImageDialog() = default;

    // 0 Done (width and height hold the size entered), 1 Cancel, -1 when
    // the dialog cannot run.
    int DoModal();

    HWND owner;
    int width;
    int height;
};
