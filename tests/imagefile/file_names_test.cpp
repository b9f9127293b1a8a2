/*
 * Saves and loads pictures under Cyrillic and CJK names, to show that a path keeps its wide
 * characters from CTextString down to the stored file. Each name's extension picks the BMP or the
 * JPEG pair of functions.
 */
#include <gtest/gtest.h>

#include "image_file_test_support.h"
#include "imagefile/bmp_file.h"
#include "imagefile/jpeg_file.h"
#include "imagefile/text_string.h"

namespace imagefile_test {
namespace {

class FileNamesTest : public ImageFileTest {};

// Names outside the single-byte code page reach the store unchanged, through
// the string type that carries every path.
TEST_F(FileNamesTest, CyrillicAndCjkNamesSaveAndLoad) {
    OwnedBlock source(6, 4, [](int x, int y) { return RGB(40 * x, 60 * y, 10); });
    for (const char16_t* name :
         {u"\\My Documents\\Фотография.bmp", u"\\My Documents\\写真.jpg", u"\\My Documents\\Мой 相册.jpeg"}) {
        CTextString path(name);
        bool jpeg = std::u16string(name).find(u".jp") != std::u16string::npos;
        int written = jpeg ? WriteJpegFile(source.block, path.GetWide()) : WriteBmpFile(source.block, path.GetWide());
        ASSERT_EQ(written, 1);
        EXPECT_TRUE(std::filesystem::exists(HostPath(name)));
        // Loading goes through a copy, so copying the string must keep the characters too.
        CTextString copy(path);
        HBITMAP bitmap = jpeg ? ReadJpegFile(copy.GetWide()) : ReadBmpFile(copy.GetWide());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(Describe(bitmap).dsBm.bmWidth, 6);
        // The tolerance is for JPEG, which loses detail; BMP pixels pass it as well.
        EXPECT_LE(ChannelDistance(PixelOf(bitmap, 2, 1), source.At(2, 1)), 24);
        DeleteObject(bitmap);
    }
}

}  // namespace
}  // namespace imagefile_test
