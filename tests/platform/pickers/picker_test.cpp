// The shell's pickers on a device folder of small pictures: the thumbnail
// picker found by name in the system library, its order and keys, its
// thumbnails; the Pocket PC save dialog with its overwrite question.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/internal/dialogs.h"
#include "platform/internal/files.h"
#include "platform/kernel.h"
#include "platform/pickers/thumbnail.h"
#include "platform/shell.h"
#include "support/platform/picture_encoders.h"
#include "support/platform/test_device.h"

namespace {

const std::u16string kPictures = u"\\My Documents\\My Pictures";

// A bottom-up 24-bit BMP of one colour.
std::vector<uint8_t> Bmp(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16,
    // while a width of 40 needs exactly 120.
    int stride = (width * 3 + 3) & ~3;
    // The pixels start at 54, after the 14-byte file header and the 40-byte info header.
    std::vector<uint8_t> data(54 + static_cast<size_t>(stride) * height);
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(data.size()), 0, 0, 54};
    BITMAPINFOHEADER info{40, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(data.data(), &file, sizeof(file));
    std::memcpy(data.data() + 14, &info, sizeof(info));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = data.data() + 54 + y * stride + x * 3;
            // A 24-bit BMP stores blue first, then green, then red.
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    return data;
}

// A baseline JPEG of one colour.
std::vector<uint8_t> Jpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    const uint32_t colour = uint32_t{r} << 16 | uint32_t{g} << 8 | b;
    return testing_support::EncodeJpeg(width, height, [colour](int, int) { return colour; });
}

// ASSERT_NE needs a function returning void, and on failure it leaves only this helper, not the
// calling test.
void Write(const std::u16string& path, const std::vector<uint8_t>& data) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    CloseHandle(f);
}

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Folders are made from the top down because CreateDirectoryW makes only the last part of
        // a path.
        CreateDirectoryW(u"\\My Documents", nullptr);
        CreateDirectoryW(kPictures.c_str(), nullptr);
        CreateDirectoryW((kPictures + u"\\Album").c_str(), nullptr);
        // The mixed case of names and extensions is deliberate test data: A.bmp has to sort before
        // b.BMP, and both have to count as pictures.
        Write(kPictures + u"\\b.BMP", Bmp(8, 8, 0, 0, 255));
        Write(kPictures + u"\\A.bmp", Bmp(40, 20, 255, 0, 0));
        Write(kPictures + u"\\c.jpg", {0xFF, 0xD8, 0x00});  // cut short: listed, no thumbnail
        Write(kPictures + u"\\notes.txt", {1, 2, 3});
        Write(kPictures + u"\\Album\\x.bmp", Bmp(4, 4, 0, 255, 0));
    }

    // Looks the function up at run time, as a program would. If it is missing, the test records a
    // failure and gets FALSE instead of calling a null pointer.
    BOOL Pick(OPENFILENAMEEX& request) {
        HMODULE core = LoadLibraryW(u"coredll.dll");
        auto pick = reinterpret_cast<GETOPENFILENAMEEX>(
            reinterpret_cast<void (*)()>(GetProcAddressW(core, u"GetOpenFileNameEx")));
        EXPECT_TRUE(pick);
        return pick ? pick(&request) : FALSE;
    }

    // No initial folder is set, so the picker has to start in the pictures folder by itself. The
    // result goes to the fixture's buffer, which outlives the request.
    OPENFILENAMEEX Request() {
        OPENFILENAMEEX r{};
        r.ofn.lStructSize = sizeof(OPENFILENAMEW);
        r.ofn.lpstrFile = file;
        r.ofn.nMaxFile = MAX_PATH;
        r.ExFlags = OFN_EXFLAG_THUMBNAILVIEW;
        return r;
    }

    // Built before SetUp runs, so the file calls there already work on this test's own device.
    testing_support::TestDevice device;
    char16_t file[MAX_PATH] = {};
};

TEST_F(PickerTest, PicksAPictureFromThePicturesFolderInNameOrder) {
    OPENFILENAMEEX r = Request();
    // Keys are queued before the call because Pick returns only when the picker has closed. Album
    // is chosen at the start, so two steps right reach b.BMP.
    device.input().QueueKey(VK_RIGHT, 2);  // Album, A.bmp, b.BMP, c.jpg
    device.input().QueueKey(VK_RETURN);
    EXPECT_TRUE(Pick(r));
    EXPECT_EQ(std::u16string(file), kPictures + u"\\b.BMP");
}

TEST_F(PickerTest, EntersAFolderAndBackLeavesItThenCancels) {
    OPENFILENAMEEX r = Request();
    device.input().QueueKey(VK_RETURN);  // into Album
    device.input().QueueKey(VK_TBACK);   // back out, Album still chosen
    device.input().QueueKey(VK_RETURN);  // into Album again
    device.input().QueueKey(VK_RETURN);  // x.bmp
    EXPECT_TRUE(Pick(r));
    EXPECT_EQ(std::u16string(file), kPictures + u"\\Album\\x.bmp");

    OPENFILENAMEEX again = Request();
    // In the starting folder there is nothing to go back to, so the key cancels. Inside Album it
    // would only have gone up.
    device.input().QueueKey(VK_TBACK);
    EXPECT_FALSE(Pick(again));
}

TEST_F(PickerTest, StartsInTheRequestedFolderAndKeepsToTheBuffer) {
    OPENFILENAMEEX r = Request();
    r.ofn.lpstrInitialDir = u"\\My Documents\\My Pictures\\Album";
    r.ofn.nMaxFile = 10;                 // too small for the path
    device.input().QueueKey(VK_RETURN);  // refused with a message
    device.input().QueueKey(VK_RETURN);  // the message's OK
    EXPECT_FALSE(Pick(r));
    // A path that does not fit leaves the buffer untouched, with no shortened path in it.
    EXPECT_EQ(std::u16string(file), u"");
    ASSERT_EQ(platform::controls::MessageBoxHistory().size(), 1u);
}

TEST(PickerLibraryTest, OfferedOnlyFromVersionFive) {
    // Does not use the fixture, which would bring a device with the default profile.
    testing_support::TestDevice older("smartphone-2003");
    EXPECT_FALSE(GetProcAddressW(LoadLibraryW(u"coredll.dll"), u"GetOpenFileNameEx"));
}

TEST_F(PickerTest, ThumbnailsKeepTheProportionsAndTheColours) {
    // A.bmp is 40 by 20, so fitting it into 20 by 20 halves both sides and gives 20 by 10.
    HBITMAP thumb = platform::pickers::MakeThumbnail(kPictures + u"\\A.bmp", 20, 20);
    ASSERT_TRUE(thumb);
    BITMAP bm{};
    GetObjectW(thumb, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 20);
    // The height may be negative, which marks a bitmap stored from the top down.
    EXPECT_EQ(std::abs(bm.bmHeight), 10);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, thumb);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(thumb);
    EXPECT_FALSE(platform::pickers::MakeThumbnail(kPictures + u"\\c.jpg", 20, 20));
    EXPECT_FALSE(platform::pickers::MakeThumbnail(kPictures + u"\\missing.bmp", 20, 20));
}

SIZE ThumbnailSize(HBITMAP thumb) {
    BITMAP bm{};
    GetObjectW(thumb, sizeof(bm), &bm);
    return {bm.bmWidth, std::abs(bm.bmHeight)};
}

COLORREF Centre(HBITMAP thumb) {
    SIZE size = ThumbnailSize(thumb);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, thumb);
    COLORREF colour = GetPixel(dc, size.cx / 2, size.cy / 2);
    SelectObject(dc, old);
    DeleteDC(dc);
    return colour;
}

// Whatever the name says, a thumbnail shows what the file holds; a JPEG is
// decoded at a scale that still fills the cell, so a small one is not
// shrunk to a dot.
TEST_F(PickerTest, ThumbnailsShowWhatEachFileHoldsAtTheCellsSize) {
    using testing_support::EncodeGif;
    using testing_support::EncodePng;
    // Opaque red beside a clear column, which shows white.
    std::vector<uint8_t> png =
        EncodePng(8, 6, {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {}}, [](int x, int, int c) -> uint16_t {
            if (c == 3) return x < 4 ? 255 : 0;
            return c == 0 ? 255 : 0;
        });
    // Black at half alpha over white is mid grey, as Open lays it.
    std::vector<uint8_t> half = EncodePng(8, 6, {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}, {}},
                                          [](int, int, int c) -> uint16_t { return c == 1 ? 128 : 0; });
    // Mid grey at 16 bits is mid grey, as Open reads it.
    std::vector<uint8_t> grey16 =
        EncodePng(8, 6, {PNG_COLOR_TYPE_GRAY, 16, false, {}, {}}, [](int, int, int) -> uint16_t { return 0x8080; });
    // A file's gamma changes neither a colour nor a blend, as Open reads it.
    std::vector<uint8_t> linear = EncodePng(8, 6, {PNG_COLOR_TYPE_RGB, 8, false, {}, {}, 1.0},
                                            [](int, int, int c) -> uint16_t { return c == 2 ? 0xC0 : 0x40; });
    std::vector<uint8_t> halfGamma = EncodePng(8, 6, {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}, {}, 1 / 2.2},
                                               [](int, int, int c) -> uint16_t { return c == 1 ? 128 : 0; });
    // The centre lies on an odd row, which only the last pass fills.
    std::vector<uint8_t> interlaced = EncodePng(8, 6, {PNG_COLOR_TYPE_RGB, 8, true, {}, {}},
                                                [](int, int, int c) -> uint16_t { return c == 2 ? 0xC0 : 0x40; });
    std::vector<uint8_t> gif = EncodeGif(30, 20, {0x00FF00, 0x000000},
                                         {testing_support::GifFrame{0, 0, 30, 20, [](int, int) { return 0; }, {}}});
    const struct {
        const char16_t* name;
        std::vector<uint8_t> bytes;
        SIZE cell;
        SIZE size;
        COLORREF centre;
    } cases[] = {
        {u"small.jpg", Jpeg(40, 30, 0, 0, 255), {64, 48}, {40, 30}, RGB(0, 0, 255)},
        {u"large.jpg", Jpeg(400, 300, 0, 0, 255), {64, 48}, {64, 48}, RGB(0, 0, 255)},
        {u"tall.jpeg", Jpeg(30, 300, 0, 0, 255), {64, 48}, {5, 48}, RGB(0, 0, 255)},
        {u"bitmap.JPEG", Bmp(20, 10, 255, 0, 0), {64, 48}, {20, 10}, RGB(255, 0, 0)},
        {u"picture.png", png, {64, 48}, {8, 6}, RGB(255, 255, 255)},
        {u"picture.gif", gif, {15, 15}, {15, 10}, RGB(0, 255, 0)},
        {u"png.bmp", png, {64, 48}, {8, 6}, RGB(255, 255, 255)},
        {u"grey16.png", grey16, {64, 48}, {8, 6}, RGB(128, 128, 128)},
        {u"half.png", half, {64, 48}, {8, 6}, RGB(127, 127, 127)},
        {u"linear.png", linear, {64, 48}, {8, 6}, RGB(0x40, 0x40, 0xC0)},
        {u"half-gamma.png", halfGamma, {64, 48}, {8, 6}, RGB(127, 127, 127)},
        {u"interlaced.png", interlaced, {64, 48}, {8, 6}, RGB(0x40, 0x40, 0xC0)},
    };
    for (const auto& c : cases) {
        std::u16string path = kPictures + u"\\" + c.name;
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        EXPECT_TRUE(platform::pickers::IsPictureName(c.name));
        Write(path, c.bytes);
        HBITMAP thumb = platform::pickers::MakeThumbnail(path, c.cell.cx, c.cell.cy);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(ThumbnailSize(thumb).cx, c.size.cx);
        EXPECT_EQ(ThumbnailSize(thumb).cy, c.size.cy);
        EXPECT_LE(std::abs(GetRValue(Centre(thumb)) - GetRValue(c.centre)), 2);
        EXPECT_LE(std::abs(GetGValue(Centre(thumb)) - GetGValue(c.centre)), 2);
        EXPECT_LE(std::abs(GetBValue(Centre(thumb)) - GetBValue(c.centre)), 2);
        DeleteObject(thumb);
    }
}

// Bytes this process has read through read(2) so far, from /proc.
long long BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// Forty bytes of GIF whose screen is 81 million pixels, inside the picture
// limit: Open takes it, but a thumbnail would hold 243 MB for it.
TEST_F(PickerTest, APngOrGifPastTheWholeDecodeBudgetGetsNoThumbnail) {
    testing_support::GifFrame dot{0, 0, 1, 1, [](int, int) { return 0; }, {}};
    std::u16string path = kPictures + u"\\vast.gif";
    Write(path, testing_support::EncodeGif(9000, 9000, {0x000000, 0xFFFFFF}, {dot}));
    EXPECT_FALSE(platform::pickers::MakeThumbnail(path, 64, 48));
}

TEST_F(PickerTest, AThumbnailReadsNoMoreThanItsCapOfAHugeFile) {
    std::u16string path = kPictures + u"\\zeros.jpg";
    Write(path, {0xFF, 0xD8});
    // Three gigabytes of zeros after a start-of-image marker, none of them
    // on the disk.
    std::filesystem::resize_file(*platform::files::DeviceToHost(path), 3LL << 30);
    long long before = BytesRead();
    ASSERT_GE(before, 0);
    EXPECT_FALSE(platform::pickers::MakeThumbnail(path, 64, 48));
    EXPECT_LT(BytesRead() - before, 64LL << 20);
}

TEST_F(PickerTest, SaveDialogAsksBeforeReplacingAndAddsTheTypeExtension) {
    std::u16string suggested = kPictures + u"\\A";
    // copy adds no NUL; the zeroed buffer supplies it.
    suggested.copy(file, suggested.size());
    OPENFILENAMEW r{};
    r.lStructSize = sizeof(r);
    // Names and patterns alternate, each ended by a NUL. The literal's own NUL after the last one
    // closes the list.
    r.lpstrFilter = u"Bitmap Image\0*.bmp\0Jpeg Image\0*.jpg\0";
    r.nFilterIndex = 1;
    r.lpstrFile = file;
    r.nMaxFile = MAX_PATH;
    r.Flags = OFN_OVERWRITEPROMPT;
    r.lpstrDefExt = u"bmp";
    // The suggested name is plain A, so the question appears only if the extension is added before
    // the check for an existing file. Answering No must keep the dialog open for the second Enter.
    device.input().QueueKey(VK_RETURN);  // Save: A.bmp exists
    device.input().QueueKey(VK_TSOFT2);  // No: stay
    device.input().QueueKey(VK_RETURN);
    device.input().QueueKey(VK_TSOFT1);  // Yes
    EXPECT_TRUE(GetSaveFileNameW(&r));
    EXPECT_EQ(std::u16string(file), kPictures + u"\\A.bmp");
    EXPECT_EQ(r.nFilterIndex, 1u);
    auto boxes = platform::controls::MessageBoxHistory();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].result, IDNO);
    EXPECT_EQ(boxes[1].result, IDYES);
}

TEST_F(PickerTest, OpenDialogListsTheChosenTypeAndPicksAFile) {
    OPENFILENAMEW r{};
    r.lStructSize = sizeof(r);
    // The pattern leaves c.jpg and notes.txt out of the list, but b.BMP stays, so case must not
    // matter.
    r.lpstrFilter = u"Pictures\0*.bmp\0";
    r.lpstrInitialDir = kPictures.c_str();
    r.lpstrFile = file;
    r.nMaxFile = MAX_PATH;
    r.Flags = OFN_FILEMUSTEXIST;
    // Focus: name field, then the list: "..", "Album\", "A.bmp", "b.BMP".
    device.input().QueueKey(VK_DOWN, 2);
    device.input().QueueKey(VK_DOWN, 3);
    device.input().QueueKey(VK_RETURN);
    EXPECT_TRUE(GetOpenFileNameW(&r));
    EXPECT_EQ(std::u16string(file), kPictures + u"\\A.bmp");
}

}  // namespace
