/*
 * Opens, saves and copies pictures through the editor, then checks both the editor's state and the
 * files on the device. WritePicture makes the input files, and HostBytes reads results straight
 * from the host, so that a saved file is not judged only by the program's own readers. The tests
 * set the path, type, cursor and scroll through own() before calling OpenPath, Save or CopyTo, and
 * read them back afterwards. A result of 0 is success; failures are negative or a named refusal
 * code.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "editor/canvas_editor.h"
#include "editor_fixture.h"
#include "imagefile/bmp_file.h"
#include "imagefile/jpeg_file.h"
#include "platform/internal/files.h"
#include "platform/resource.h"
#include "resources/module.h"
#include "shared/instance.h"

namespace {

using editor_test::EditorFixture;
using editor_test::PixelAt;

constexpr int kClientWidth = 240;
constexpr int kClientHeight = 200;
// Height taken off the client area when the cursor is centred.
constexpr int kStrip = 29;

// Gives an empty vector when the file can't be opened, so callers check for that before looking at
// a byte. The path must be one the device maps to a host path.
std::vector<uint8_t> HostBytes(const std::u16string& devicePath) {
    std::ifstream in(*platform::files::DeviceToHost(devicePath), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes a w x h picture whose pixel (x, y) is RGB(x, y, 7) through the BMP
// or JPEG writer.
void WritePicture(const std::u16string& path, int w, int h, bool jpeg) {
    PixelBlock block{};
    block.width = w;
    block.height = h;
    // Rows are padded to whole 4-byte units: 30 pixels take 90 bytes, and (720 + 31) / 32 * 4
    // gives 92.
    block.bytesPerRow = (24 * w + 31) / 32 * 4;
    block.bitsPerPixel = 24;
    std::vector<uint8_t> bits(static_cast<size_t>(block.bytesPerRow) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Rows lie bottom-up, so y = 0 goes into the last one, and each pixel is stored blue,
            // green, red.
            uint8_t* p = bits.data() + static_cast<size_t>(h - 1 - y) * block.bytesPerRow + 3 * x;
            p[0] = 7;
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x);
        }
    }
    // The block only points at the vector's bytes, so the vector must live until the writer
    // returns.
    block.bits = bits.data();
    ASSERT_EQ(jpeg ? WriteJpegFile(block, path.c_str()) : WriteBmpFile(block, path.c_str()), 1);
}

class DocumentCommandsTest : public EditorFixture {
protected:
    void SetUp() override { SetUpEditor(kClientWidth, kClientHeight, 100, 80); }
};

TEST_F(DocumentCommandsTest, LoadTriesBmpThenJpegWhateverTheNameAndResetsTheView) {
    // The names are crossed on purpose: bitmap.jpg holds a BMP and photo.bmp a JPEG, so a reader
    // chosen by extension would fail.
    WritePicture(u"\\My Documents\\bitmap.jpg", 30, 20, false);
    WritePicture(u"\\My Documents\\photo.bmp", 50, 40, true);
    // Values other than 0, so that the reset after loading can be seen.
    own().scrollX = 9;
    own().scrollY = 4;
    editor().active = 1;
    ASSERT_EQ(editor().OpenPath(CTextString(u"\\My Documents\\bitmap.jpg")), 0);
    EXPECT_EQ(own().documentType, 1);
    EXPECT_EQ(editor().picture.width, 30);
    // Exact colours are compared for the BMP only; JPEG is lossy, so the second picture is checked
    // by its size.
    EXPECT_EQ(PixelAt(editor().picture, 12, 5), RGB(12, 5, 7));
    EXPECT_EQ(own().scrollX, 0);
    EXPECT_EQ(own().scrollY, 0);
    EXPECT_EQ(editor().active, 0);
    EXPECT_EQ(own().cursorX, kClientWidth / 2);
    // 200 / 2 - 29 / 2 is 100 - 14 = 86, which is less than 240 / 2 = 120.
    EXPECT_EQ(own().cursorY, std::min(kClientWidth / 2, kClientHeight / 2 - kStrip / 2));
    // OpenPath leaves the document's path alone.
    EXPECT_EQ(own().documentPath.GetWide(), nullptr);

    // Nor does it keep another document's path, which Save would write over.
    own().documentPath.AssignWide(u"\\My Documents\\bitmap.jpg");
    ASSERT_EQ(editor().OpenPath(CTextString(u"\\My Documents\\photo.bmp")), 0);
    EXPECT_EQ(own().documentPath.GetWide(), nullptr);
    EXPECT_EQ(own().documentType, 2);
    EXPECT_EQ(editor().picture.width, 50);
    EXPECT_EQ(editor().picture.height, 40);
}

TEST_F(DocumentCommandsTest, FileNeitherReaderTakesChangesNothing) {
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // OpenPath reads it.
    std::ofstream(*platform::files::DeviceToHost(u"\\My Documents\\text.bmp")) << "not a picture";
    HBITMAP held = editor().picture.bitmap;
    own().scrollX = 3;
    own().cursorX = 17;
    own().documentType = 2;
    own().documentPath.AssignWide(u"\\My Documents\\kept.bmp");
    for (const char16_t* path : {u"\\My Documents\\text.bmp", u"\\My Documents\\missing.jpg", u""}) {
        EXPECT_EQ(editor().OpenPath(CTextString(path)), -1);
    }
    // The same handle shows that the old bitmap was kept, not replaced by an equal one.
    EXPECT_EQ(editor().picture.bitmap, held);
    EXPECT_EQ(own().scrollX, 3);
    EXPECT_EQ(own().cursorX, 17);
    EXPECT_EQ(own().documentType, 2);
    EXPECT_EQ(std::u16string(own().documentPath.GetWide()), u"\\My Documents\\kept.bmp");
}

TEST_F(DocumentCommandsTest, SaveWritesTheFormTheNameAsksFor) {
    editor().picture.FillRect(0, 0, 10, 10, RGB(0, 0, 255));
    // The first byte tells the form: 0xFF starts a JPEG, 0x89 a PNG, G a GIF and B a BMP. The
    // extension counts in either case, and a name without one gives a BMP.
    struct {
        const char16_t* path;
        uint8_t first;
    } cases[] = {{u"\\My Documents\\a.jpg", 0xFF},
                 {u"\\My Documents\\a.png", 0x89},
                 {u"\\My Documents\\a.GIF", 'G'},
                 {u"\\My Documents\\a", 'B'},
                 {u"\\My Documents\\Фото.JPEG", 0xFF}};
    // Save keeps the type the document had: what it writes follows the name alone.
    own().documentType = 1;
    for (const auto& c : cases) {
        own().documentPath.AssignWide(c.path);
        ASSERT_EQ(editor().Save(), 0);
        std::vector<uint8_t> bytes = HostBytes(c.path);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], c.first);
        EXPECT_EQ(std::u16string(own().documentPath.GetWide()), c.path);
        EXPECT_EQ(own().documentType, 1);
    }
    // One byte does not prove a whole file, so the JPEG is also decoded. The bitmap returned is
    // the caller's to delete.
    HBITMAP reread = ReadJpegFile(u"\\My Documents\\a.jpg");
    ASSERT_NE(reread, nullptr);
    DeleteObject(reread);
}

// Copy To under the name the Save File As dialog proposes: the document's
// own path.
class CopyToTest : public DocumentCommandsTest {
protected:
    void SetUp() override {
        DocumentCommandsTest::SetUp();
        // CopyTo opens a dialog, which needs the program's resources.
        g_instance = platform::RegisterModule(tintora::kModule);
        // Column x has red value x, so a copied pixel tells which column it came from.
        for (int x = 0; x < 100; ++x) editor().picture.FillRect(x, 0, 1, 80, RGB(x, 0, 0));
        editor().SelectTool(kToolSelection);
    }
    // Holds the selection between the two client points and saves it.
    int CopyTo(const char16_t* path, POINT anchor, POINT cursor) {
        own().documentPath.AssignWide(path);
        own().anchorX = anchor.x;
        own().anchorY = anchor.y;
        own().cursorX = cursor.x;
        own().cursorY = cursor.y;
        editor().active = 1;
        // Queued before the call, because CopyTo does not return until its dialog is closed; SOFT1
        // accepts the proposed name.
        device_.input().AddScript("key SOFT1\n", "copy-to");
        return editor().CopyTo();
    }
};

TEST_F(CopyToTest, WritesTheRectangleWithBothCornersAndMakesItTheDocument) {
    own().scrollX = 10;
    own().scrollY = 5;
    // Columns run from 10 + 16 = 26 to 10 + 20 = 30 and rows from 5 + 30 = 35 to 5 + 33 = 38; with
    // both ends counted that is 5 x 4.
    ASSERT_EQ(CopyTo(u"\\My Documents\\part.bmp", {20, 30}, {16, 33}), 0);
    EXPECT_FALSE(editor().active);
    const std::u16string written = own().documentPath.GetWide();
    // Only the start of the name is compared, and the file is then read by the path the document
    // took.
    EXPECT_EQ(written.rfind(u"\\My Documents\\part", 0), 0u) << "the proposed name";
    HBITMAP part = ReadBmpFile(written.c_str());
    ASSERT_NE(part, nullptr);
    BITMAP d{};
    GetObjectW(part, sizeof(d), &d);
    EXPECT_EQ(d.bmWidth, 5);
    EXPECT_EQ(d.bmHeight, 4);
    // The bottom-up bitmap has 4 rows, so the top one is row 3. Byte 2 of a pixel is red.
    const uint8_t* topLeft = static_cast<const uint8_t*>(d.bmBits) + 3 * d.bmWidthBytes;
    EXPECT_EQ(topLeft[2], 26);  // scrollX + min(anchorX, cursorX)
    EXPECT_EQ(topLeft[3 * 4 + 2], 30);
    DeleteObject(part);

    // Equal corners still select one pixel: 54 bytes of headers, then 3 bytes of colour padded to
    // 4.
    ASSERT_EQ(CopyTo(u"\\My Documents\\dot.bmp", {16, 33}, {16, 33}), 0);
    EXPECT_EQ(HostBytes(own().documentPath.GetWide()).size(), 54u + 4);
}

TEST_F(DocumentCommandsTest, FailedSavesReportAndKeepTheDocument) {
    own().documentPath.AssignWide(u"\\My Documents\\No Folder\\a.bmp");
    own().documentType = 2;
    EXPECT_EQ(editor().Save(), -1);
    EXPECT_EQ(own().documentType, 2);
    EXPECT_EQ(std::u16string(own().documentPath.GetWide()), u"\\My Documents\\No Folder\\a.bmp");

    // A failed write leaves the file that was there.
    own().documentPath.AssignWide(u"\\My Documents\\kept.bmp");
    ASSERT_EQ(editor().Save(), 0);
    std::vector<uint8_t> old = HostBytes(u"\\My Documents\\kept.bmp");
    // Changes the picture, so that a write that got through would leave bytes different from the
    // old ones.
    editor().picture.FillRect(0, 0, 50, 50, RGB(255, 0, 0));
    platform::files::FailWriteFile(3, 100);
    EXPECT_EQ(editor().Save(), -1);
    // Cleared before the last Save, whose failure must come from the missing bitmap alone.
    platform::files::ClearWriteFault();
    EXPECT_EQ(HostBytes(u"\\My Documents\\kept.bmp"), old);

    editor().picture.AttachBitmap(nullptr);
    EXPECT_EQ(editor().Save(), -1);
}

// CopyTo needs both the Selection tool and active set; each half of the test takes one of them
// away. No key is queued, as the refusal comes without a dialog.
TEST_F(DocumentCommandsTest, CopyToWithoutAHeldSelectionIsRefused) {
    editor().SelectTool(1);
    editor().active = 1;
    EXPECT_EQ(editor().CopyTo(), CCanvasEditor::kDocumentNoSelection);
    editor().SelectTool(0);
    editor().active = 0;
    EXPECT_EQ(editor().CopyTo(), CCanvasEditor::kDocumentNoSelection);
}

}  // namespace
