// The editor's file commands: New, Open, Save, Save As, Copy To, Paste From
// and Properties, and the load and save under them.
#include <algorithm>
#include <cstdlib>

#include "dialogs/image_properties_dialog.h"
#include "dialogs/new_image_dialog.h"
#include "editor/canvas_editor.h"
#include "imagefile/image_types.h"
#include "imagefile/picture_file.h"
#include "shared/dialog_helpers.h"
#include "shared/file_browser.h"

namespace {

// The size of the request record as the file browsers know it.
constexpr int kPathCapacity = 260;
constexpr DWORD kOpenFlags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
constexpr DWORD kSaveFlags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER;

// Entry n of the list is image type n.
const WCHAR kSaveFilter[] = u"Bitmap Image\0*.bmp\0Jpeg Image\0*.jpg\0Png Image\0*.png\0Gif Image\0*.gif\0";

int WriteBlock(const PixelBlock& block, const CTextString& path, int* typeOut) {
    return WritePictureFile(block, path.GetWide(), typeOut) != 0 ? CCanvasEditor::kDocumentDone
                                                                 : CCanvasEditor::kDocumentFailed;
}

}  // namespace

int CCanvasEditor::NewDocument() {
    const RECT c = ClientRect();
    CNewImageDialog dialog(window, c.right - c.left, c.bottom - c.top);
    int result = dialog.DoModal();
    if (result != 0) {
        return result;
    }
    // The path goes only with a picture that was made: a refused bitmap
    // leaves the document as it was.
    if (NewPicture(dialog.width, dialog.height) != 0) {
        return kDocumentFailed;
    }
    BeginStep();
    MarkUnmodified();
    documentPath.Clear();
    return kDocumentDone;
}

int CCanvasEditor::OpenDocument(bool intoPasteBuffer) {
    WCHAR file[kPathCapacity] = {};
    OPENFILENAMEW request = {};
    request.lStructSize = kOpenFileNameSize;
    request.hwndOwner = window;
    request.nFilterIndex = 1;
    request.lpstrFile = file;
    request.nMaxFile = kPathCapacity;
    request.Flags = kOpenFlags;
    if (!CFileBrowser::ShowOpen(request)) {
        return kDocumentCancelled;
    }
    CTextString path(file);
    int result = intoPasteBuffer ? LoadPicture(path, pasteBuffer, nullptr) : LoadPicture(path, picture, &documentType);
    // Paste From too: the file last read or written is the one Save writes.
    if (result == kDocumentDone) {
        documentPath.Assign(path);
    }
    if (result == kDocumentDone && !intoPasteBuffer) {
        BeginStep();
        MarkUnmodified();
    }
    return result;
}

// A picture handed in from outside replaces what is on the screen but does
// not become the document: Save then asks for a name. The path of the
// document it replaced is dropped, so that Save cannot write the new
// picture over that other file.
int CCanvasEditor::OpenPath(const CTextString& path) {
    int result = LoadPicture(path, picture, &documentType);
    if (result == 0) {
        documentPath.Clear();
        BeginStep();
        MarkUnmodified();
    }
    return result;
}

int CCanvasEditor::LoadPicture(const CTextString& path, CImageSurface& target, int* typeOut) {
    HCURSOR waiting = BeginWaitCursor();
    int type = IMAGE_TYPE_UNKNOWN;
    HBITMAP bitmap = ReadPictureFile(path.GetWide(), &type);
    if (bitmap == nullptr) {
        EndWaitCursor(waiting);
        return kDocumentFailed;
    }
    if (typeOut != nullptr) {
        *typeOut = type;
    }
    const RECT c = ClientRect();
    cursorX = (c.right - c.left) / 2;
    scrollX = 0;
    scrollY = 0;
    cursorY = std::min<int32_t>(cursorX, (c.bottom - c.top) / 2 - toolbox.GetHeight() / 2);
    target.AttachBitmap(bitmap);
    active = 0;
    EndWaitCursor(waiting);
    return kDocumentDone;
}

int CCanvasEditor::Save() {
    if (documentPath.length > 0) {
        return SavePicture(documentPath, false, nullptr);
    }
    return SaveAs(false);
}

int CCanvasEditor::SaveAs(bool selectionOnly) {
    WCHAR file[kPathCapacity] = {};
    LPCWSTR current = documentPath.length > 0 ? documentPath.GetWide() : nullptr;
    if (current != nullptr) {
        lstrcpynW(file, current, kPathCapacity);
    } else {
        SHGetSpecialFolderPath(window, file, CSIDL_MYPICTURES, FALSE);
        int used = lstrlenW(file);
        lstrcpynW(file + used, u"\\Image", kPathCapacity - used);
    }
    OPENFILENAMEW request = {};
    request.lStructSize = kOpenFileNameSize;
    request.hwndOwner = window;
    request.lpstrFilter = kSaveFilter;
    request.nFilterIndex = documentType >= IMAGE_TYPE_BMP && documentType <= IMAGE_TYPE_GIF ? documentType : 1;
    request.lpstrFile = file;
    request.nMaxFile = kPathCapacity;
    request.lpstrTitle = u"Save Image As";
    request.Flags = kSaveFlags;
    request.lpstrDefExt = u"bmp";
    if (!CFileBrowser::ShowSave(request)) {
        return kDocumentDone;
    }
    CTextString path(file);
    documentType = static_cast<int>(request.nFilterIndex);
    int result = SavePicture(path, selectionOnly, &documentType);
    if (result == kDocumentDone) {
        documentPath.Assign(path);
    }
    return result;
}

int CCanvasEditor::SaveTo(const CTextString& path) {
    int result = SavePicture(path, false, &documentType);
    if (result == kDocumentDone) {
        documentPath.Assign(path);
    }
    return result;
}

int CCanvasEditor::SavePicture(const CTextString& path, bool selectionOnly, int* typeOut) {
    if (!selectionOnly && picture.bitmap == nullptr) {
        return kDocumentFailed;
    }
    if (selectionOnly) {
        PixelBlock block = {};
        const PictureRect selection = SelectionRect();
        picture.CopyRegion(block, selection.left, selection.top, selection.width, selection.height);
        return WriteBlock(block, path, typeOut);
    }
    CSurfaceRows rows(picture);
    const int result = WriteBlock(rows.block, path, typeOut);
    if (result == kDocumentDone) MarkUnmodified();
    return result;
}

int CCanvasEditor::CopyTo() {
    if (toolbox.GetSelectedType() != kToolSelection || !active) {
        return kDocumentNoSelection;
    }
    active = 0;
    InvalidateWithoutErase();
    return SaveAs(true);
}

int CCanvasEditor::PasteFrom() {
    int result = OpenDocument(true);
    if (result < 0) {
        return kDocumentFailed;
    }
    if (result == kDocumentCancelled) {
        return kDocumentDone;
    }
    SelectTool(kToolSelection);
    SetPasteMode(true);
    return kDocumentDone;
}

int CCanvasEditor::ShowProperties() {
    CTextString fileName = documentPath.SplitAtLast('\\', false);
    CImagePropertiesDialog dialog(window, fileName, documentPath, picture.width, picture.height, documentType);
    return dialog.DoModal();
}

int CCanvasEditor::RestoreDocument(HBITMAP bitmap, const CTextString& path, int type) {
    if (bitmap == nullptr) {
        return kDocumentFailed;
    }
    // The cursor stays where start-up put it, which is where a load puts it.
    scrollX = 0;
    scrollY = 0;
    active = 0;
    picture.AttachBitmap(bitmap);
    documentPath.Assign(path);
    documentType = type;
    MarkModified();
    InvalidateRect(window, nullptr, TRUE);
    return kDocumentDone;
}
