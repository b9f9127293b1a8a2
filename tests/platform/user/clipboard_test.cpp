// The clipboard between the program and the backend: a packed bitmap set
// as CF_DIB reaches the backend as the picture it shows, in either row
// order and at 24 or 32 bits, and nothing else does; another program's
// pictures appear as formats named by their MIME types, read only when
// asked for, with the error that tells a picture too large to take.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "platform/kernel.h"
#include "platform/user.h"
#include "support/platform/test_device.h"

namespace {

// The other side of the clipboard: what the program offered, and what
// another program offers.
class ClipboardBackend final : public platform::Backend {
public:
    void Present(const platform::ScreenImage&) override {}
    bool NextEvent(platform::InputEvent&, int) override { return false; }
    void OfferClipboardPicture(std::shared_ptr<const platform::ClipboardPicture> picture) override {
        offered.push_back(std::move(picture));
    }
    std::vector<std::string> ClipboardPictureTypes() override {
        std::vector<std::string> types;
        for (const auto& [type, bytes] : others) types.push_back(type);
        return types;
    }
    platform::ClipboardBytes ReadClipboard(const std::string& type, size_t limit) override {
        ++reads;
        lastLimit = limit;
        platform::ClipboardBytes out;
        auto it = others.find(type);
        if (it == others.end()) return out;
        out.result =
            type == largeType ? platform::ClipboardBytes::Result::TooLarge : platform::ClipboardBytes::Result::Read;
        if (type != largeType) out.bytes = it->second;
        return out;
    }

    std::vector<std::shared_ptr<const platform::ClipboardPicture>> offered;
    std::map<std::string, std::vector<uint8_t>> others;
    std::string largeType;  // one of them that comes back past the limit
    int reads = 0;
    size_t lastLimit = 0;
};

class Clipboard : public ::testing::Test {
protected:
    Clipboard() {
        auto owned = std::make_unique<ClipboardBackend>();
        backend = owned.get();
        device.device().SetBackend(std::move(owned));
    }

    // Sets the DIB as CF_DIB and closes the clipboard.
    void SetDib(const std::vector<uint8_t>& dib) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        ASSERT_TRUE(EmptyClipboard());
        HLOCAL block = LocalAlloc(LMEM_FIXED, dib.size());
        std::memcpy(block, dib.data(), dib.size());
        ASSERT_EQ(SetClipboardData(CF_DIB, block), block);
        ASSERT_TRUE(CloseClipboard());
    }

    std::string FormatName(UINT format) {
        WCHAR name[64] = {};
        GetClipboardFormatNameW(format, name, 64);
        return platform::WideToUtf8(name);
    }

    testing_support::TestDevice device;
    ClipboardBackend* backend = nullptr;
};

// A 2 x 2 packed bitmap: red, green on the top row, blue, white below.
std::vector<uint8_t> Dib(int bitsPerPixel, bool topDown, int32_t width = 2, int pixelRows = 2) {
    const int bytes = bitsPerPixel / 8;
    const size_t stride = (size_t(width) * bytes + 3) / 4 * 4;
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + stride * pixelRows, 0);
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = topDown ? -2 : 2;
    header.biPlanes = 1;
    header.biBitCount = WORD(bitsPerPixel);
    std::memcpy(dib.data(), &header, sizeof header);
    const uint32_t top[] = {0xFF0000, 0x00FF00}, bottom[] = {0x0000FF, 0xFFFFFF};
    for (int row = 0; row < pixelRows && row < 2; ++row) {
        const uint32_t* colours = (row == 0) == topDown ? top : bottom;
        uint8_t* at = dib.data() + sizeof header + row * stride;
        for (int x = 0; x < 2 && x < width; ++x, at += bytes) {
            at[0] = uint8_t(colours[x]);
            at[1] = uint8_t(colours[x] >> 8);
            at[2] = uint8_t(colours[x] >> 16);
        }
    }
    return dib;
}

TEST_F(Clipboard, ABitmapReachesTheBackendAsThePictureItShows) {
    for (auto [bits, topDown] : {std::pair{24, false}, {24, true}, {32, false}, {32, true}}) {
        SCOPED_TRACE(std::to_string(bits) + (topDown ? " bits, top-down" : " bits, bottom-up"));
        backend->offered.clear();
        SetDib(Dib(bits, topDown));
        ASSERT_EQ(backend->offered.size(), 1u);
        const platform::ClipboardPicture& picture = *backend->offered[0];
        EXPECT_EQ(picture.width, 2);
        EXPECT_EQ(picture.height, 2);
        EXPECT_EQ(picture.pixels, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
    }
}

TEST_F(Clipboard, ABitmapItCannotShowStaysTheProgramsOwn) {
    std::vector<uint8_t> shortRows = Dib(24, false, 2, 1);
    std::vector<uint8_t> eightBits = Dib(24, false);
    eightBits[14] = 8;
    std::vector<uint8_t> noWidth = Dib(24, false, 0);
    std::vector<uint8_t> headerOnly(sizeof(BITMAPINFOHEADER) - 1, 0);
    for (const auto& dib : {shortRows, eightBits, noWidth, headerOnly}) SetDib(dib);
    EXPECT_TRUE(backend->offered.empty());
    // The program still reads back what it set.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE own = GetClipboardData(CF_DIB);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(LocalSize(own), headerOnly.size());
    CloseClipboard();
}

TEST_F(Clipboard, AnotherProgramsPicturesAreFormatsNamedByTypeReadWhenAskedFor) {
    backend->others["image/gif"] = {'G', 'I', 'F', '8'};
    backend->others["image/png"] = {};
    backend->largeType = "image/png";
    // Closed, the clipboard answers nothing.
    EXPECT_EQ(EnumClipboardFormats(0), 0u);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));
    std::vector<std::string> names;
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format))
        names.push_back(FormatName(format));
    EXPECT_EQ(names, (std::vector<std::string>{"image/gif", "image/png"}));
    EXPECT_EQ(backend->reads, 0);

    HANDLE data = GetClipboardData(RegisterClipboardFormatW(u"image/gif"));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(LocalSize(data), 4u);
    EXPECT_EQ(std::memcmp(data, "GIF8", 4), 0);
    // Asked again in the same open: the same data, without another read.
    EXPECT_EQ(GetClipboardData(RegisterClipboardFormatW(u"image/gif")), data);
    EXPECT_EQ(backend->reads, 1);
    EXPECT_EQ(backend->lastLimit, kMaxClipboardBytes);

    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetClipboardData(RegisterClipboardFormatW(u"image/png")), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_TOO_LARGE));
    // A type nobody offers is never asked of the backend.
    EXPECT_EQ(GetClipboardData(RegisterClipboardFormatW(u"image/jpeg")), nullptr);
    EXPECT_EQ(backend->reads, 2);
    EXPECT_TRUE(CloseClipboard());
}

}  // namespace
