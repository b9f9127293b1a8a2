/*
 * Tests the saving and loading of BMP files on the test device, and the building of a bitmap from
 * RGB rows. Input comes from an OwnedBlock stored by the writer, from a small file built in memory
 * and damaged field by field, or from the bmpsuite files. Results are checked as a bitmap through
 * Describe and PixelOf, or as raw file bytes. A failed read gives a null bitmap and a failed write
 * gives 0. Several failure tests also look for what is left behind: open descriptors, stray folder
 * entries or a changed old file.
 */
#include "imagefile/bmp_file.h"

#include <cstring>

#include "image_file_test_support.h"

namespace imagefile_test {
namespace {

// Stores v low byte first, the order of BMP header fields: 54 becomes 54, 0, 0, 0. The four bytes
// from at must already exist, since b is not grown.
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A 24-bit BMP as the writer makes it, of w x h pixels of one colour.
Bytes SmallBmp(int w, int h) {
    // Rounds a row up to whole 32-bit words: 2 pixels are 48 bits, (48 + 31) / 32 = 2 words, so 8
    // bytes of which 2 are padding.
    int row = (24 * w + 31) / 32 * 4;
    Bytes b(54 + static_cast<size_t>(row) * h, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(w));
    Put32(b, 22, static_cast<uint32_t>(h));
    b[26] = 1;
    b[28] = 24;
    // Each byte holds the low 8 bits of its own offset, so a shifted read shows up. In a 3 x 3
    // file the pixel bytes run from 54 to 89, none of them zero, which sets them apart from zero
    // filling.
    for (size_t i = 54; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i);
    return b;
}

class BmpFileTest : public ImageFileTest {};

TEST_F(BmpFileTest, WrittenFileReadsBackWithIdenticalPixels) {
    OwnedBlock source(7, 5, [](int x, int y) { return RGB(x * 30, y * 50, 255 - x * y * 7); });
    std::u16string path = DocumentPath(u"round.bmp");
    ASSERT_EQ(WriteBmpFile(source.block, path.c_str()), 1);
    HBITMAP bitmap = ReadBmpFile(path.c_str());
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION d = Describe(bitmap);
    EXPECT_EQ(d.dsBm.bmWidth, 7);
    EXPECT_EQ(d.dsBm.bmHeight, 5);
    EXPECT_EQ(d.dsBm.bmBitsPixel, 24);
    // Seven pixels take 21 bytes, padded to 24. The row sizes must agree before the memcmp, which
    // covers 24 * 5 = 120 bytes, padding included.
    ASSERT_EQ(d.dsBm.bmWidthBytes, source.block.bytesPerRow);
    EXPECT_EQ(std::memcmp(d.dsBm.bmBits, source.block.bits, static_cast<size_t>(source.block.bytesPerRow) * 5), 0);
    DeleteObject(bitmap);
}

TEST_F(BmpFileTest, ThreeByTwoBlockGivesThe78ByteFile) {
    // Three pixels take 9 bytes, padded to 12, so two rows are 24 bytes and the file is 54 + 24 =
    // 78. The block's 0xEE padding is expected in the file as it stands.
    OwnedBlock source(3, 2, [](int x, int y) { return RGB(10 * x + 1, 20 * y + 2, 3); });
    std::u16string path = DocumentPath(u"small.bmp");
    ASSERT_EQ(WriteBmpFile(source.block, path.c_str()), 1);
    // The bytes are grouped by the header's fields.
    // clang-format off
    Bytes expected = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                      40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,
                      0, 0, 0, 0,                                      // no compression
                      0, 0, 0, 0,                                      // image size 0
                      0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0,              // 2835 pixels a metre
                      0, 0, 0, 0, 0, 0, 0, 0};
    // clang-format on
    expected.insert(expected.end(), source.block.bits, source.block.bits + 24);
    EXPECT_EQ(ReadBytes(path), expected);
}

TEST_F(BmpFileTest, FilesThatAreNotBitmapsAreRefused) {
    Bytes valid = SmallBmp(2, 2);
    Bytes hugeClaim = SmallBmp(2, 2);
    // A row would be 300000 bytes and the picture 30000000000, more than 32 bits can hold, while
    // the file has 70 bytes.
    Put32(hugeClaim, 18, 100000);
    Put32(hugeClaim, 22, 100000);
    Bytes negativeWidth = SmallBmp(2, 2);
    Put32(negativeWidth, 18, static_cast<uint32_t>(-2));
    Bytes offsetBelowHeader = SmallBmp(2, 2);
    // Offset 10 lies inside the 14-byte file header.
    Put32(offsetBelowHeader, 10, 10);
    Bytes offsetPastEnd = SmallBmp(2, 2);
    Put32(offsetPastEnd, 10, 5000);
    Bytes hugeOffset = SmallBmp(2, 2);
    // As a signed 32-bit number this offset is -16, and adding 16 or more to it in 32 bits wraps
    // past zero, which could pass for a small offset.
    Put32(hugeOffset, 10, 0xFFFFFFF0u);
    // Ends after 26 of the 40 info header bytes.
    Bytes headerCut(valid.begin(), valid.begin() + 40);
    Bytes tableCountTooLarge = SmallBmp(2, 2);
    // With 8 bits a pixel can pick one of 256 colours, so a table of 1000 entries is out of range.
    tableCountTooLarge[28] = 8;
    Put32(tableCountTooLarge, 46, 1000);
    Bytes zeroHeader = SmallBmp(2, 2);
    // Pixels that start at 14 leave no room for an info header.
    Put32(zeroHeader, 10, 14);
    const struct {
        const char16_t* name;
        Bytes bytes;
    } cases[] = {
        {u"jpeg.bmp", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1}},
        {u"signature.bmp", {'B', 'A', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0}},
        {u"short.bmp", {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0}},
        {u"empty.bmp", {}},
        {u"huge.bmp", hugeClaim},
        {u"negative.bmp", negativeWidth},
        {u"lowoffset.bmp", offsetBelowHeader},
        {u"pastend.bmp", offsetPastEnd},
        {u"hugeoffset.bmp", hugeOffset},
        {u"headercut.bmp", headerCut},
        {u"table.bmp", tableCountTooLarge},
        {u"noheader.bmp", zeroHeader},
    };
    // Counted before the first read, so a descriptor left open by one of the refused files makes
    // the last count differ.
    int descriptors = OpenDescriptors();
    for (const auto& c : cases) {
        std::u16string path = DocumentPath(c.name);
        WriteBytes(path, c.bytes);
        HBITMAP bitmap = ReadBmpFile(path.c_str());
        EXPECT_EQ(bitmap, nullptr) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
        if (bitmap != nullptr) DeleteObject(bitmap);
    }
    EXPECT_EQ(ReadBmpFile(DocumentPath(u"missing.bmp").c_str()), nullptr);
    EXPECT_EQ(ReadBmpFile(u"\\My Documents"), nullptr);
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(BmpFileTest, FileSizeFieldOnlyBoundsThePixelRead) {
    Bytes zeroSize = SmallBmp(3, 3);
    Put32(zeroSize, 2, 0);
    Bytes tooLarge = SmallBmp(3, 3);
    Put32(tooLarge, 2, 1u << 30);
    Bytes cut = SmallBmp(3, 3);
    // Keeps the first stored row, 12 of the 36 pixel bytes, so the last 24 bytes of the bitmap
    // must read as zero.
    cut.resize(54 + 12);
    for (const Bytes& file : {zeroSize, tooLarge, cut}) {
        std::u16string path = DocumentPath(u"size.bmp");
        WriteBytes(path, file);
        HBITMAP bitmap = ReadBmpFile(path.c_str());
        ASSERT_NE(bitmap, nullptr);
        DIBSECTION d = Describe(bitmap);
        ASSERT_EQ(d.dsBm.bmWidthBytes * d.dsBm.bmHeight, 36);
        const uint8_t* bits = static_cast<const uint8_t*>(d.dsBm.bmBits);
        size_t present = file.size() - 54;
        EXPECT_EQ(std::memcmp(bits, file.data() + 54, present), 0);
        for (size_t i = present; i < 36; ++i) EXPECT_EQ(bits[i], 0) << i;
        DeleteObject(bitmap);
    }
}

TEST_F(BmpFileTest, EightBitFileLoadsInItsOwnFormAndSavesAsTwentyFourBits) {
    std::filesystem::path fixture = std::filesystem::path(TINTORA_TESTDATA_DIR) / "bmpsuite/g/pal8.bmp";
    Bytes original = ReadBytes(fixture);
    ASSERT_GT(original.size(), 1078u);
    std::u16string path = DocumentPath(u"pal8.bmp");
    WriteBytes(path, original);
    HBITMAP bitmap = ReadBmpFile(path.c_str());
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION d = Describe(bitmap);
    EXPECT_EQ(d.dsBm.bmBitsPixel, 8);
    ASSERT_EQ(d.dsBm.bmWidth, 127);
    ASSERT_EQ(d.dsBm.bmHeight, 64);

    HDC screen = GetDC(nullptr);
    // The 8-bit bitmap reaches the writer by way of a surface: CopyRegion fills the block that
    // WriteBmpFile then stores.
    CImageSurface surface;
    surface.BindToDevice(screen, 127, 64);
    surface.AttachBitmap(bitmap);
    PixelBlock block{};
    surface.CopyRegion(block, 0, 0, 127, 64);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(block.bits, nullptr);
    std::u16string saved = DocumentPath(u"pal8-24.bmp");
    EXPECT_EQ(WriteBmpFile(block, saved.c_str()), 1);

    HBITMAP reread = ReadBmpFile(saved.c_str());
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(Describe(reread).dsBm.bmBitsPixel, 24);
    // Every pixel is its palette entry's colour.
    uint32_t offBits = original[10] | (original[11] << 8);
    const uint8_t* palette = original.data() + 54;
    for (int y = 0; y < 64; y += 7) {
        for (int x = 0; x < 127; x += 5) {
            // The file stores its rows from the bottom up, each 127 bytes padded to 128: the pixel
            // at (5, 7) is byte 56 * 128 + 5 = 7173 after the pixel offset.
            uint8_t index = original[offBits + static_cast<size_t>(63 - y) * 128 + x];
            // A table entry holds blue, green, red and a spare byte, hence the reversed indices in
            // the comparison.
            const uint8_t* entry = palette + 4 * index;
            EXPECT_EQ(PixelOf(reread, x, y), RGB(entry[2], entry[1], entry[0])) << x << "," << y;
        }
    }
    DeleteObject(reread);
}

TEST_F(BmpFileTest, GoodSuiteFilesLoadAndBadOnesDoNotHarm) {
    namespace fs = std::filesystem;
    fs::path suite = fs::path(TINTORA_TESTDATA_DIR) / "bmpsuite";
    // Loading is required of the uncompressed files in folder g. For the rest, apart from the two
    // names checked below, null and a bitmap are both accepted, as long as the read returns.
    for (const char* folder : {"g", "q", "b"}) {
        for (const auto& entry : fs::directory_iterator(suite / folder)) {
            std::string name = entry.path().filename().string();
            std::u16string path = DocumentPath(u"suite.bmp");
            WriteBytes(path, ReadBytes(entry.path()));
            HBITMAP bitmap = ReadBmpFile(path.c_str());
            bool compressed = name.find("rle") != std::string::npos;
            if (std::string(folder) == "g" && !compressed) {
                EXPECT_NE(bitmap, nullptr) << name;
            }
            // Too big, and a core header with room for 252 of its 256 colours.
            if (name == "reallybig.bmp" || name == "pal8os2sp.bmp") {
                EXPECT_EQ(bitmap, nullptr) << name;
            }
            if (bitmap != nullptr) DeleteObject(bitmap);
        }
    }
}

TEST_F(BmpFileTest, RgbRowsBecomeBottomUpBlueGreenRed) {
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255,  // top row: red, green, blue
                           1,   2, 3, 4, 5,   6, 7, 8, 9};
    HBITMAP bitmap = BitmapFromRgbRows(rgb, 3, 2);
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION d = Describe(bitmap);
    ASSERT_EQ(d.dsBm.bmWidthBytes, 12);
    const uint8_t* bits = static_cast<const uint8_t*>(d.dsBm.bmBits);
    // The bottom row, 1 to 9, comes first with each pixel turned to blue, green, red: 1, 2, 3
    // becomes 3, 2, 1. Nine bytes are padded to 12, and the padding is 255.
    const uint8_t expected[] = {3, 2, 1,   6, 5,   4, 9,   8, 7, 255, 255, 255,
                                0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
    EXPECT_EQ(std::memcmp(bits, expected, sizeof(expected)), 0);
    DeleteObject(bitmap);
}

TEST_F(BmpFileTest, SaveIntoAMissingFolderFailsAndCreatesNothing) {
    OwnedBlock source(2, 2, [](int, int) { return RGB(1, 2, 3); });
    EXPECT_EQ(WriteBmpFile(source.block, u"\\My Documents\\No Such Folder\\a.bmp"), 0);
    EXPECT_FALSE(std::filesystem::exists(HostPath(u"\\My Documents\\No Such Folder")));
    EXPECT_EQ(WriteBmpFile(source.block, u"\\My Documents"), 0);
}

TEST_F(BmpFileTest, FailedWriteLeavesTheOldFileByteForByte) {
    OwnedBlock before(4, 4, [](int x, int y) { return RGB(x, y, 9); });
    std::u16string path = DocumentPath(u"kept.bmp");
    ASSERT_EQ(WriteBmpFile(before.block, path.c_str()), 1);
    Bytes old = ReadBytes(path);
    // Listed after the first save, so kept.bmp is in it, and an extra entry later is a leftover of
    // a failed save.
    std::vector<std::string> entries = FolderEntries(u"\\My Documents");

    OwnedBlock after(64, 64, [](int x, int y) { return RGB(x, y, 200); });
    // The save must fail for each nth, and the old file must survive every time. The save after
    // the loop uses the same block and path with the fault cleared, which shows that the fault
    // caused the failures.
    for (int nth = 1; nth <= 3; ++nth) {
        platform::files::FailWriteFile(nth, 7);
        EXPECT_EQ(WriteBmpFile(after.block, path.c_str()), 0) << nth;
        platform::files::ClearWriteFault();
        EXPECT_EQ(ReadBytes(path), old) << nth;
        EXPECT_EQ(FolderEntries(u"\\My Documents"), entries) << nth;
    }
    ASSERT_EQ(WriteBmpFile(after.block, path.c_str()), 1);
    EXPECT_EQ(ReadBytes(path).size(), 54u + 64 * 192);
}

TEST_F(BmpFileTest, ReadOnlyTargetIsNotReplaced) {
    OwnedBlock source(2, 2, [](int, int) { return RGB(1, 2, 3); });
    std::u16string path = DocumentPath(u"locked.bmp");
    ASSERT_EQ(WriteBmpFile(source.block, path.c_str()), 1);
    Bytes old = ReadBytes(path);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    // Reading the attribute back tells whether it took effect. Without it the save could rightly
    // succeed, and the checks below would prove nothing.
    if ((GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY) == 0) {
        GTEST_SKIP() << "the store does not report the file read-only (running with every permission)";
    }
    OwnedBlock other(3, 3, [](int, int) { return RGB(9, 9, 9); });
    EXPECT_EQ(WriteBmpFile(other.block, path.c_str()), 0);
    EXPECT_EQ(ReadBytes(path), old);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace imagefile_test
