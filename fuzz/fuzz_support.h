// A device for a fuzzer run: one home for the whole process, and a device
// file the reader under test opens.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/headless.h"
#include "platform/internal/files.h"

namespace fuzz_support {

// Each run writes its input to a file of the device: in a folder held in
// memory (/dev/shm, where the machine has it) that costs a fifth of what it
// costs on a disk, and the run rate follows.
inline std::filesystem::path FuzzHomeParent() {
    std::filesystem::path memory = "/dev/shm";
    return access(memory.c_str(), W_OK) == 0 ? memory : std::filesystem::temp_directory_path();
}

inline platform::Device& FuzzDevice() {
    static std::string home;
    static std::unique_ptr<platform::Device> device = [] {
        home = (FuzzHomeParent() / "tintora-fuzz-XXXXXX").string();
        if (!mkdtemp(home.data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(home, ec);
        });
        platform::DeviceOptions options;
        options.profile = *platform::FindProfile("smartphone");
        options.home = home;
        auto made = std::make_unique<platform::Device>(options);
        made->SetBackend(std::make_unique<platform::HeadlessBackend>());
        platform::files::PrepareDeviceRoot();
        return made;
    }();
    return *device;
}

// Writes the bytes to a file of the device ("\fuzz.bin" unless named) and
// returns its path.
inline const char16_t* WriteDeviceFile(const uint8_t* data, size_t size, const char16_t* path = u"\\fuzz.bin") {
    FuzzDevice();
    std::filesystem::path host = *platform::files::DeviceToHost(path);
    std::ofstream(host, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    return path;
}

// The fuzzers stay on small pictures: each input then takes a fraction of a
// millisecond, where a claim of millions of pixels, which the readers fill
// in where the data leaves off, takes a second. The size limits themselves
// are tested on their own.
inline constexpr uint64_t kMaxFuzzedPixels = uint64_t{1} << 16;

// Whether a JPEG frame header in the bytes claims more than that.
inline bool JpegClaimsALargePicture(const uint8_t* data, size_t size) {
    for (size_t i = 0; i + 8 < size; ++i) {
        uint8_t marker = data[i + 1];
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (data[i] != 0xFF || !frame) continue;
        uint32_t height = uint32_t(data[i + 5]) << 8 | data[i + 6];
        uint32_t width = uint32_t(data[i + 7]) << 8 | data[i + 8];
        if (uint64_t(width) * height > kMaxFuzzedPixels) return true;
    }
    return false;
}

// Whether a BMP's header block claims more than that.
inline bool BmpClaimsALargePicture(const uint8_t* data, size_t size) {
    constexpr size_t kInfo = 14;
    if (size < kInfo + 12) return false;
    auto read = [&](size_t at, int bytes) {
        uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | data[at + i];
        return v;
    };
    bool core = read(kInfo, 4) == 12;
    int64_t width = core ? read(kInfo + 4, 2) : static_cast<int32_t>(read(kInfo + 4, 4));
    int64_t height = core ? read(kInfo + 6, 2) : static_cast<int32_t>(read(kInfo + 8, 4));
    return static_cast<uint64_t>(std::llabs(width)) * static_cast<uint64_t>(std::llabs(height)) > kMaxFuzzedPixels;
}

// Whether a PNG's header chunk claims more than that.
inline bool PngClaimsALargePicture(const uint8_t* data, size_t size) {
    constexpr size_t kWidthAt = 16;
    if (size < kWidthAt + 8) return false;
    auto read = [&](size_t at) {
        return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3];
    };
    return uint64_t(read(kWidthAt)) * read(kWidthAt + 4) > kMaxFuzzedPixels;
}

// Whether a GIF's screen, or anything that may be a frame's descriptor,
// claims more than that.
inline bool GifClaimsALargePicture(const uint8_t* data, size_t size) {
    auto read = [&](size_t at) { return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8; };
    if (size >= 10 && uint64_t(read(6)) * read(8) > kMaxFuzzedPixels) return true;
    for (size_t i = 0; i + 8 < size; ++i) {
        if (data[i] == 0x2C && uint64_t(read(i + 5)) * read(i + 7) > kMaxFuzzedPixels) return true;
    }
    return false;
}

}  // namespace fuzz_support
