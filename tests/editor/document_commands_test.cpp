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

namespace {

using editor_test::EditorFixture;
using editor_test::PixelAt;

constexpr int kClientWidth = 240;
constexpr int kClientHeight = 200;
constexpr int kStrip = 29;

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
    block.bytesPerRow = (24 * w + 31) / 32 * 4;
    block.bitsPerPixel = 24;
    std::vector<uint8_t> bits(static_cast<size_t>(block.bytesPerRow) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = bits.data() + static_cast<size_t>(h - 1 - y) * block.bytesPerRow + 3 * x;
            p[0] = 7;
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x);
        }
    }
    block.bits = bits.data();
    ASSERT_EQ(jpeg ? WriteJpegFile(block, path.c_str()) : WriteBmpFile(block, path.c_str()), 1);
}

class DocumentCommandsTest : public EditorFixture {
protected:
    void SetUp() override { SetUpEditor(kClientWidth, kClientHeight, 100, 80); }
};

TEST_F(DocumentCommandsTest, LoadTriesBmpThenJpegWhateverTheNameAndResetsTheView) {
    WritePicture(u"\\My Documents\\bitmap.jpg", 30, 20, false);
    WritePicture(u"\\My Documents\\photo.bmp", 50, 40, true);
    editor().scrollX = 9;
    editor().scrollY = 4;
    editor().active = 1;
    ASSERT_EQ(editor().OpenPath(CTextString(u"\\My Documents\\bitmap.jpg")), 0);
    EXPECT_EQ(editor().documentType, 1);
    EXPECT_EQ(editor().picture.width, 30);
    EXPECT_EQ(PixelAt(editor().picture, 12, 5), RGB(12, 5, 7));
    EXPECT_EQ(editor().scrollX, 0);
    EXPECT_EQ(editor().scrollY, 0);
    EXPECT_EQ(editor().active, 0);
    EXPECT_EQ(editor().cursorX, kClientWidth / 2);
    EXPECT_EQ(editor().cursorY, std::min(kClientWidth / 2, kClientHeight / 2 - kStrip / 2));
    // OpenPath leaves the document's path alone.
    EXPECT_EQ(editor().documentPath.GetWide(), nullptr);

    // Nor does it keep another document's path, which Save would write over.
    editor().documentPath.AssignWide(u"\\My Documents\\bitmap.jpg");
    ASSERT_EQ(editor().OpenPath(CTextString(u"\\My Documents\\photo.bmp")), 0);
    EXPECT_EQ(editor().documentPath.GetWide(), nullptr);
    EXPECT_EQ(editor().documentType, 2);
    EXPECT_EQ(editor().picture.width, 50);
    EXPECT_EQ(editor().picture.height, 40);

    int pasteType = -5;
    ASSERT_EQ(editor().LoadPicture(CTextString(u"\\My Documents\\bitmap.jpg"), editor().pasteBuffer, &pasteType), 0);
    EXPECT_EQ(pasteType, 1);
    EXPECT_EQ(editor().pasteBuffer.width, 30);
    EXPECT_EQ(editor().picture.width, 50);
}

TEST_F(DocumentCommandsTest, FileNeitherReaderTakesChangesNothing) {
    std::ofstream(*platform::files::DeviceToHost(u"\\My Documents\\text.bmp")) << "not a picture";
    HBITMAP held = editor().picture.bitmap;
    editor().scrollX = 3;
    editor().cursorX = 17;
    editor().documentType = 2;
    editor().documentPath.AssignWide(u"\\My Documents\\kept.bmp");
    for (const char16_t* path : {u"\\My Documents\\text.bmp", u"\\My Documents\\missing.jpg", u""}) {
        EXPECT_EQ(editor().OpenPath(CTextString(path)), -1);
    }
    EXPECT_EQ(editor().picture.bitmap, held);
    EXPECT_EQ(editor().scrollX, 3);
    EXPECT_EQ(editor().cursorX, 17);
    EXPECT_EQ(editor().documentType, 2);
    EXPECT_EQ(std::u16string(editor().documentPath.GetWide()), u"\\My Documents\\kept.bmp");
}

TEST_F(DocumentCommandsTest, SaveWritesTheTypeTheNameAsksFor) {
    editor().picture.FillRect(0, 0, 10, 10, RGB(0, 0, 255));
    struct {
        const char16_t* path;
        int type;
        uint8_t first;
    } cases[] = {{u"\\My Documents\\a.jpg", 2, 0xFF}, {u"\\My Documents\\a.png", 1, 'B'},
                 {u"\\My Documents\\a", 1, 'B'}, {u"\\My Documents\\Фото.JPEG", 2, 0xFF}};
    for (const auto& c : cases) {
        editor().documentType = -1;
        ASSERT_EQ(editor().SavePicture(CTextString(c.path), false, &editor().documentType), 0);
        EXPECT_EQ(editor().documentType, c.type);
        std::vector<uint8_t> bytes = HostBytes(c.path);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], c.first);
    }
    HBITMAP reread = ReadJpegFile(u"\\My Documents\\a.jpg");
    ASSERT_NE(reread, nullptr);
    DeleteObject(reread);

    // Save keeps writing to the document's path, in the type its name asks for.
    editor().documentPath.AssignWide(u"\\My Documents\\a.jpg");
    editor().documentType = 1;
    ASSERT_EQ(editor().Save(), 0);
    EXPECT_EQ(HostBytes(u"\\My Documents\\a.jpg")[0], 0xFF);
    EXPECT_EQ(std::u16string(editor().documentPath.GetWide()), u"\\My Documents\\a.jpg");
    EXPECT_EQ(editor().documentType, 1);
}

TEST_F(DocumentCommandsTest, SelectionSaveTakesTheRectangleWithBothCorners) {
    for (int x = 0; x < 100; ++x) editor().picture.FillRect(x, 0, 1, 80, RGB(x, 0, 0));
    editor().scrollX = 10;
    editor().scrollY = 5;
    editor().anchorX = 20;
    editor().anchorY = 30;
    editor().cursorX = 16;
    editor().cursorY = 33;
    ASSERT_EQ(editor().SavePicture(CTextString(u"\\My Documents\\part.bmp"), true, nullptr), 0);
    HBITMAP part = ReadBmpFile(u"\\My Documents\\part.bmp");
    ASSERT_NE(part, nullptr);
    BITMAP d{};
    GetObjectW(part, sizeof(d), &d);
    EXPECT_EQ(d.bmWidth, 5);
    EXPECT_EQ(d.bmHeight, 4);
    const uint8_t* topLeft = static_cast<const uint8_t*>(d.bmBits) + 3 * d.bmWidthBytes;
    EXPECT_EQ(topLeft[2], 26);  // scrollX + min(anchorX, cursorX)
    EXPECT_EQ(topLeft[3 * 4 + 2], 30);
    DeleteObject(part);

    editor().anchorX = editor().cursorX;
    editor().anchorY = editor().cursorY;
    ASSERT_EQ(editor().SavePicture(CTextString(u"\\My Documents\\dot.bmp"), true, nullptr), 0);
    EXPECT_EQ(HostBytes(u"\\My Documents\\dot.bmp").size(), 54u + 4);
}

TEST_F(DocumentCommandsTest, FailedSavesReportAndKeepTheDocument) {
    editor().documentPath.AssignWide(u"\\My Documents\\No Folder\\a.bmp");
    editor().documentType = 2;
    EXPECT_EQ(editor().Save(), -1);
    EXPECT_EQ(editor().documentType, 2);
    EXPECT_EQ(std::u16string(editor().documentPath.GetWide()), u"\\My Documents\\No Folder\\a.bmp");

    // A failed write leaves the file that was there.
    editor().documentPath.AssignWide(u"\\My Documents\\kept.bmp");
    ASSERT_EQ(editor().Save(), 0);
    std::vector<uint8_t> old = HostBytes(u"\\My Documents\\kept.bmp");
    editor().picture.FillRect(0, 0, 50, 50, RGB(255, 0, 0));
    platform::files::FailWriteFile(3, 100);
    EXPECT_EQ(editor().Save(), -1);
    platform::files::ClearWriteFault();
    EXPECT_EQ(HostBytes(u"\\My Documents\\kept.bmp"), old);

    editor().picture.AttachBitmap(nullptr);
    EXPECT_EQ(editor().Save(), -1);
}

TEST_F(DocumentCommandsTest, CopyToWithoutAHeldSelectionIsRefused) {
    editor().SelectTool(1);
    editor().active = 1;
    EXPECT_EQ(editor().CopyTo(), -8);
    editor().SelectTool(0);
    editor().active = 0;
    EXPECT_EQ(editor().CopyTo(), -8);
}

}  // namespace
