// Shared by the image file tests: a device per test, device paths of files
// under its "\My Documents", raw file bytes, and pixel blocks and bitmaps to
// compare.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "editor/image_surface.h"
#include "platform/internal/files.h"
#include "platform/windows.h"
#include "support/platform/test_device.h"

namespace imagefile_test {

using Bytes = std::vector<uint8_t>;

inline std::u16string DocumentPath(const std::u16string& name) { return u"\\My Documents\\" + name; }

inline std::filesystem::path HostPath(const std::u16string& devicePath) {
    auto host = platform::files::DeviceToHost(devicePath);
    EXPECT_TRUE(host.has_value());
    return host.value_or(std::filesystem::path());
}

inline void WriteBytes(const std::u16string& devicePath, const Bytes& bytes) {
    std::ofstream out(HostPath(devicePath), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::filesystem::path& host) {
    std::ifstream in(host, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline Bytes ReadBytes(const std::u16string& devicePath) { return ReadBytes(HostPath(devicePath)); }

// Names of the entries of a device folder, to see that no temporary file
// is left behind.
inline std::vector<std::string> FolderEntries(const std::u16string& deviceFolder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(HostPath(deviceFolder))) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// A 24-bit block whose storage the caller owns; pixel(x, y) with y counted
// from the top gives blue, green, red. Padding bytes are 0xEE.
struct OwnedBlock {
    PixelBlock block{};
    OwnedBlock(int width, int height, const std::function<COLORREF(int, int)>& pixel) {
        block.width = width;
        block.height = height;
        block.bytesPerRow = (24 * width + 31) / 32 * 4;
        block.bitsPerPixel = 24;
        block.bits = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(block.bytesPerRow) * height));
        std::fill(block.bits, block.bits + static_cast<size_t>(block.bytesPerRow) * height, 0xEE);
        for (int y = 0; y < height; ++y) {
            uint8_t* row = block.bits + static_cast<size_t>(height - 1 - y) * block.bytesPerRow;
            for (int x = 0; x < width; ++x) {
                COLORREF c = pixel(x, y);
                row[3 * x] = static_cast<uint8_t>(c >> 16);
                row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
                row[3 * x + 2] = static_cast<uint8_t>(c);
            }
        }
    }
    ~OwnedBlock() { std::free(block.bits); }
    OwnedBlock(const OwnedBlock&) = delete;
    OwnedBlock& operator=(const OwnedBlock&) = delete;
    // The colour 0x00BBGGRR at (x, y), y from the top.
    COLORREF At(int x, int y) const {
        const uint8_t* p = block.bits + static_cast<size_t>(block.height - 1 - y) * block.bytesPerRow + 3 * x;
        return static_cast<COLORREF>(p[2]) | (static_cast<COLORREF>(p[1]) << 8) | (static_cast<COLORREF>(p[0]) << 16);
    }
};

// What the platform says about a bitmap.
inline DIBSECTION Describe(HBITMAP bitmap) {
    DIBSECTION section{};
    EXPECT_NE(GetObjectW(bitmap, sizeof(section), &section), 0);
    return section;
}

// The colour 0x00BBGGRR at (x, y) of a bottom-up 24-bit bitmap.
inline COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
    DIBSECTION d = Describe(bitmap);
    const uint8_t* bits = static_cast<const uint8_t*>(d.dsBm.bmBits);
    const uint8_t* p = bits + static_cast<size_t>(d.dsBm.bmHeight - 1 - y) * d.dsBm.bmWidthBytes + 3 * x;
    return static_cast<COLORREF>(p[2]) | (static_cast<COLORREF>(p[1]) << 8) | (static_cast<COLORREF>(p[0]) << 16);
}

inline int ChannelDistance(COLORREF a, COLORREF b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        worst = std::max(worst, d);
    }
    return worst;
}

// Open descriptors of the process, to see that a reader closed its file.
inline int OpenDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

class ImageFileTest : public ::testing::Test {
protected:
    testing_support::TestDevice device;
};

}  // namespace imagefile_test
