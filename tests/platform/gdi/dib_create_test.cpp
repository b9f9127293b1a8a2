/*
 * Builds bitmap headers in memory and checks which ones the DIB creation calls accept. Accepted
 * and Refused are table rows driving two parameterised tests: the first expects zeroed storage
 * with padded rows, the second a null handle, null bits and an unchanged live object count.
 * HeaderBlock lays out a block from a Form, and Edited or Cut can then spoil one aspect of it, so
 * that a refusal points to that aspect. Further tests read pixels back through core and V5 headers
 * and cover CreateDIBSection and CreateBitmap.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "dib_helpers.h"

using gdi_test::Form;
using gdi_test::HeaderBlock;
using gdi_test::MakeDib;

namespace {

// Spreads n greys evenly from black to white, rounding down: for n = 5 the levels are 0, 63, 127,
// 191 and 255. The max keeps n = 1 from dividing by zero.
std::vector<RGBQUAD> Grey(int n) {
    std::vector<RGBQUAD> colors;
    for (int i = 0; i < n; ++i) {
        BYTE v = static_cast<BYTE>(i * 255 / std::max(n - 1, 1));
        colors.push_back({v, v, v, 0});
    }
    return colors;
}

struct Accepted {
    const char* name;
    Form form;
    int width, height;
    // Bytes per row, rounded up to a multiple of four. Mono at 33 pixels needs 33 bits, so two
    // 32-bit words or 8 bytes; Rgb24 at 5 pixels needs 15 bytes, so 16.
    long stride;
};

class AcceptedForms : public testing::TestWithParam<Accepted> {};

TEST_P(AcceptedForms, MakeZeroedStorageWithPaddedRows) {
    const Accepted& c = GetParam();
    void* bits = nullptr;
    HBITMAP bitmap = MakeDib(c.form, c.width, c.height, &bits);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(bits, nullptr);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidth, c.width);
    // The BITMAP part drops the sign of the height, while dsBmih.biHeight keeps it, which is how a
    // caller tells top-down storage from bottom-up.
    EXPECT_EQ(ds.dsBm.bmHeight, std::abs(c.height));
    EXPECT_EQ(ds.dsBm.bmWidthBytes, c.stride);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, c.form.bpp);
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBmih.biHeight, c.height);
    const uint8_t* p = static_cast<const uint8_t*>(bits);
    size_t size = static_cast<size_t>(c.stride) * std::abs(c.height);
    // Stride times height takes in the padding as well as the pixels, so both have to start out as
    // zero.
    EXPECT_EQ(std::count(p, p + size, 0), static_cast<long>(size));
    EXPECT_TRUE(DeleteObject(bitmap));
}

// A form a line, as a table.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Dib, AcceptedForms,
    testing::Values(
        Accepted{"Mono", {1, BI_RGB, {}, Grey(2)}, 33, 2, 8},
        Accepted{"TwoBit", {2, BI_RGB, {}, Grey(4)}, 17, 3, 8},
        Accepted{"FourBitShortTable", {4, BI_RGB, {}, Grey(5)}, 9, 1, 8},
        Accepted{"EightBit", {8, BI_RGB, {}, Grey(256)}, 5, 2, 8},
        Accepted{"Rgb555", {16, BI_RGB}, 3, 2, 8},
        Accepted{"Bitfields565", {16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}}, 2, 2, 4},
        Accepted{"Rgb24", {24}, 5, 2, 16},
        Accepted{"Rgb24TopDown", {24}, 1, -3, 4},
        // Storage of a few megabytes comes straight from the kernel.
        Accepted{"Rgb24Large", {24}, 1001, 1000, 3004},
        Accepted{"Rgb32", {32}, 3, 1, 12},
        Accepted{"Bitfields32", {32, BI_BITFIELDS, {0xFF, 0xFF00, 0xFF0000}}, 2, 2, 8},
        Accepted{"AlphaBitfields32", {32, BI_ALPHABITFIELDS, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}}, 2, 2, 8}),
    [](const testing::TestParamInfo<Accepted>& info) { return info.param.name; });
// clang-format on

struct Refused {
    const char* name;
    std::vector<uint8_t> block;
};

// Changes header fields after the block is laid out, so the masks and table stay those of the
// given form. Rle8, for instance, keeps its 256 greys and differs only in biCompression.
std::vector<uint8_t> Edited(Form form, int width, int height, void (*edit)(BITMAPINFOHEADER&)) {
    std::vector<uint8_t> block = HeaderBlock(form, width, height);
    BITMAPINFOHEADER h;
    std::memcpy(&h, block.data(), sizeof h);
    edit(h);
    std::memcpy(block.data(), &h, sizeof h);
    return block;
}

// Drops the last `less` bytes, at most the whole block. MasksCut starts at 40 + 12 = 52 bytes and
// keeps 48, so the third mask is gone while the header still calls for it.
std::vector<uint8_t> Cut(const std::vector<uint8_t>& block, size_t less) {
    return {block.begin(), block.end() - static_cast<long>(std::min(less, block.size()))};
}

// A 12-byte core header of 2 x 1 pixels at 8 bits and `entries` 3-byte colours.
std::vector<uint8_t> CoreBlock(int entries) {
    // A core header has no colour count, so 8 bits call for 256 entries. CoreBlock(252) yields 12
    // + 756 = 768 bytes where 12 + 768 = 780 are needed.
    std::vector<uint8_t> block(12);
    BITMAPCOREHEADER ch{12, 2, 1, 1, 8};
    std::memcpy(block.data(), &ch, sizeof ch);
    for (int i = 0; i < entries; ++i)
        block.insert(block.end(), {static_cast<uint8_t>(i), 0, static_cast<uint8_t>(200 + i)});
    return block;
}

class RefusedForms : public testing::TestWithParam<Refused> {};

// Sizes near the integer limits test the arithmetic too: a row of INT32_MAX 32-bit pixels
// overflows a 32-bit byte count, and INT32_MIN has no positive int counterpart, so that height
// cannot simply be negated.
TEST_P(RefusedForms, AreRefusedWithoutAllocating) {
    const Refused& c = GetParam();
    int before = platform::gdi::LiveObjectCount();
    // A non-null start value shows that failure clears the caller's pointer rather than leaving it
    // untouched.
    void* bits = reinterpret_cast<void*>(1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CreateDIBSectionFromBlock(nullptr, c.block.data(), c.block.size(), DIB_RGB_COLORS, &bits), nullptr);
    // The time limit catches a path that allocates or clears memory before checking the size:
    // HugeImage would need about 30 GB, HugeMonoImage about 1.25 GB.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(platform::gdi::LiveObjectCount(), before);
}

// A form a line, as a table.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Dib, RefusedForms,
    testing::Values(
        Refused{"Rle8", Edited({8, BI_RGB, {}, Grey(256)}, 4, 4, [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; })},
        Refused{"Rle4", Edited({4, BI_RGB, {}, Grey(16)}, 4, 4, [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE4; })},
        Refused{"Jpeg", Edited({24}, 4, 4, [](BITMAPINFOHEADER& h) { h.biCompression = BI_JPEG; h.biBitCount = 0; })},
        Refused{"Png", Edited({24}, 4, 4, [](BITMAPINFOHEADER& h) { h.biCompression = BI_PNG; h.biBitCount = 0; })},
        Refused{"SixtyFourBits", Edited({32}, 4, 4, [](BITMAPINFOHEADER& h) { h.biBitCount = 64; })},
        Refused{"ThreeBits", Edited({32}, 4, 4, [](BITMAPINFOHEADER& h) { h.biBitCount = 3; })},
        Refused{"ZeroWidth", HeaderBlock({24}, 0, 4)}, Refused{"ZeroHeight", HeaderBlock({24}, 4, 0)},
        Refused{"NegativeWidth", HeaderBlock({24}, -4, 4)},
        Refused{"TwoPlanes", Edited({24}, 4, 4, [](BITMAPINFOHEADER& h) { h.biPlanes = 2; })},
        Refused{"UnknownHeaderSize", Edited({24}, 4, 4, [](BITMAPINFOHEADER& h) { h.biSize = 66; })},
        Refused{"OsTwoHeader", Edited({24}, 4, 4, [](BITMAPINFOHEADER& h) { h.biSize = 64; })},
        Refused{"HugeImage", HeaderBlock({24}, 100000, 100000)},
        Refused{"HugeMonoImage", HeaderBlock({1, BI_RGB, {}, Grey(2)}, 100000, 100000)},
        Refused{"WidestRow", HeaderBlock({32}, INT32_MAX, 1)},
        Refused{"TallestTopDown", HeaderBlock({24}, 1, INT32_MIN)},
        Refused{"BitfieldsAtEightBits", HeaderBlock({8, BI_BITFIELDS, {0xE0, 0x1C, 0x03}}, 4, 4)},
        Refused{"GappedMask", HeaderBlock({32, BI_BITFIELDS, {0xF0F000, 0xFF00, 0xFF}}, 4, 4)},
        Refused{"OverlappingMasks", HeaderBlock({16, BI_BITFIELDS, {0xFC00, 0x07E0, 0x001F}}, 4, 4)},
        Refused{"MaskBeyondSixteenBits", HeaderBlock({16, BI_BITFIELDS, {0x7C0000, 0x03E0, 0x001F}}, 4, 4)},
        Refused{"NoMasks", HeaderBlock({32, BI_BITFIELDS, {0, 0, 0}}, 4, 4)},
        Refused{"HeaderCut", Cut(HeaderBlock({24}, 4, 4), 1)},
        Refused{"MasksCut", Cut(HeaderBlock({32, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF}}, 4, 4), 4)},
        Refused{"TableCut", Cut(HeaderBlock({8, BI_RGB, {}, Grey(20)}, 4, 4), 4)},
        Refused{"FullTableMissing", Cut(HeaderBlock({8, BI_RGB, {}, Grey(256)}, 4, 4), 256 * 4)},
        Refused{"CoreTableShort", CoreBlock(252)},
        Refused{"Empty", {}}),
    [](const testing::TestParamInfo<Refused>& info) { return info.param.name; });
// clang-format on

TEST(DibCreate, ReadsMasksAndTablesOfEveryHeaderForm) {
    // Core header: 3-byte table entries, as many as the bit depth holds.
    std::vector<uint8_t> core = CoreBlock(256);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSectionFromBlock(nullptr, core.data(), core.size(), DIB_RGB_COLORS, &bits);
    ASSERT_NE(bitmap, nullptr);
    // The image is one row high, so byte 0 is pixel (0, 0). Index 2 picks the entry stored as blue
    // 2, green 0, red 202.
    static_cast<uint8_t*>(bits)[0] = 2;
    EXPECT_EQ(platform::gdi::ReadPixel(bitmap, 0, 0), RGB(202, 0, 2));
    DeleteObject(bitmap);

    // V5 header: masks inside the header, alpha too.
    std::vector<uint8_t> v5(124, 0);
    // A V5 header begins with the same 40 bytes as BITMAPINFOHEADER. The size field 124 announces
    // the longer form, whose four masks follow at offset 40.
    BITMAPINFOHEADER h{124, 1, 1, 1, 32, BI_BITFIELDS, 0, 0, 0, 0, 0};
    std::memcpy(v5.data(), &h, sizeof h);
    DWORD masks[4] = {0xFF, 0xFF00, 0xFF0000, 0xFF000000};
    std::memcpy(v5.data() + 40, masks, sizeof masks);
    bitmap = CreateDIBSectionFromBlock(nullptr, v5.data(), v5.size(), DIB_RGB_COLORS, &bits);
    ASSERT_NE(bitmap, nullptr);
    // Red is the low byte under these masks, so the value reads as 0x11, 0x22, 0x33. The alpha
    // 0x80 does not scale the colour read back.
    static_cast<uint32_t*>(bits)[0] = 0x80332211;
    EXPECT_EQ(platform::gdi::ReadPixel(bitmap, 0, 0), RGB(0x11, 0x22, 0x33));
    DeleteObject(bitmap);
}

TEST(DibCreate, ReportsTheFormItWasMadeWith) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 24, BI_RGB, 0, 2835, 2835, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBmih.biSize, sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(ds.dsBmih.biWidth, 3);
    EXPECT_EQ(ds.dsBmih.biHeight, 2);
    EXPECT_EQ(ds.dsBmih.biBitCount, 24);
    EXPECT_EQ(ds.dsBmih.biCompression, static_cast<DWORD>(BI_RGB));
    // The size went in as 0 and comes back computed: 3 pixels take 9 bytes, padded to 12, times 2
    // rows.
    EXPECT_EQ(ds.dsBmih.biSizeImage, 24u);
    EXPECT_EQ(ds.dsBmih.biXPelsPerMeter, 2835);
    EXPECT_EQ(ds.dsBmih.biYPelsPerMeter, 2835);
    BITMAP bm{};
    EXPECT_EQ(GetObjectW(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidthBytes, 12);
    // With a null buffer the call returns the size needed, which is that of BITMAP even for a DIB
    // section.
    EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), static_cast<int>(sizeof bm));
    DeleteObject(bitmap);
}

TEST(DibCreate, RefusesWhatItCannotHold) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_PAL_COLORS, &bits, nullptr, 0), nullptr);
    int section = 0;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, &section, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    // The same header with plain arguments succeeds, so the first two refusals come from the
    // palette usage and the section handle, not from the header.
    HBITMAP ok = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    EXPECT_NE(ok, nullptr);
    DeleteObject(ok);
}

TEST(DibCreate, CreateBitmapTakesWordAlignedRows) {
    // The high bit is the leftmost pixel and 1 reads as white: 0x80 sets (0, 0) and 0x40 sets (1,
    // 1). Were rows taken as four bytes wide, 0x40 would fall into the first row's padding.
    const uint8_t rows[] = {0x80, 0x00, 0x40, 0x00};  // 3 x 2 monochrome, rows of two bytes
    HBITMAP bitmap = CreateBitmap(3, 2, 1, 1, rows);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(platform::gdi::ReadPixel(bitmap, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(platform::gdi::ReadPixel(bitmap, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(platform::gdi::ReadPixel(bitmap, 1, 1), RGB(255, 255, 255));
    DeleteObject(bitmap);
    EXPECT_EQ(CreateBitmap(3, 2, 1, 7, nullptr), nullptr);
}

}  // namespace
