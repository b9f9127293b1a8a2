// The image file readers and writers on a 4000 x 3000 photo-like picture,
// beside the same work done by the JPEG library's own command-line tools and
// by a plain file copy, so the figures of one run compare directly.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/image_surface.h"
#include "imagefile/bmp_file.h"
#include "imagefile/jpeg_file.h"
#include "platform/device.h"
#include "bench/run_tool.h"
#include "support/platform/test_device.h"
#include "platform/windows.h"

extern char** environ;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

namespace fs = std::filesystem;

// Pixels with the mix of smooth areas, edges and grain of a photograph.
PixelBlock MakePhoto() {
    PixelBlock block{};
    block.width = kWidth;
    block.height = kHeight;
    block.bytesPerRow = (24 * kWidth + 31) / 32 * 4;
    block.bitsPerPixel = 24;
    block.bits = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(block.bytesPerRow) * kHeight));
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = block.bits + static_cast<size_t>(kHeight - 1 - y) * block.bytesPerRow;
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            int grain = static_cast<int>(seed >> 28) - 8;
            double sky = 0.5 + 0.5 * std::sin(x * 0.0021 + std::cos(y * 0.0017) * 3.0);
            double hills = y > 1200 + 300 * std::sin(x * 0.003) ? 1.0 : 0.0;
            double leaves = 0.5 + 0.5 * std::sin(x * 0.05) * std::cos(y * 0.045);
            int r = static_cast<int>(60 + 150 * sky * (1 - hills) + 70 * hills * leaves) + grain;
            int g = static_cast<int>(90 + 110 * sky * (1 - hills) + 120 * hills * leaves) + grain;
            int b = static_cast<int>(140 + 110 * sky * (1 - hills) + 30 * hills) + grain;
            row[3 * x] = static_cast<uint8_t>(std::clamp(b, 0, 255));
            row[3 * x + 1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
            row[3 * x + 2] = static_cast<uint8_t>(std::clamp(r, 0, 255));
        }
    }
    return block;
}

// The pixels as a binary PPM, the input of the library's compressor.
void WritePpm(const PixelBlock& block, const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << block.width << " " << block.height << "\n255\n";
    std::vector<char> row(static_cast<size_t>(block.width) * 3);
    for (int y = 0; y < block.height; ++y) {
        const uint8_t* source = block.bits + static_cast<size_t>(block.height - 1 - y) * block.bytesPerRow;
        for (int x = 0; x < block.width; ++x) {
            row[3 * x] = static_cast<char>(source[3 * x + 2]);
            row[3 * x + 1] = static_cast<char>(source[3 * x + 1]);
            row[3 * x + 2] = static_cast<char>(source[3 * x]);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
}

// A device whose "\Bench" folder holds the test pictures, made on first use
// and kept between runs: photo.jpg (quality 75), photo.bmp, photo.ppm.
class FileBench {
public:
    FileBench() {
        folder_ = fs::temp_directory_path() / ("tintora-imagefile-bench-" + std::to_string(getuid()));
        fs::create_directories(folder_);
        device_ = std::make_unique<testing_support::TestDevice>(
            "smartphone", std::vector<platform::Mount>{{u"\\Bench", folder_}});
        if (!fs::exists(folder_ / "photo.ppm") || !fs::exists(folder_ / "photo.jpg") ||
            !fs::exists(folder_ / "photo.bmp")) {
            PixelBlock photo = MakePhoto();
            WriteJpegFile(photo, u"\\Bench\\photo.jpg");
            WriteBmpFile(photo, u"\\Bench\\photo.bmp");
            WritePpm(photo, folder_ / "photo.ppm");
            std::free(photo.bits);
        }
    }
    ~FileBench() {
        device_.reset();
    }
    fs::path Host(const char* name) const { return folder_ / name; }

private:
    fs::path folder_;
    std::unique_ptr<testing_support::TestDevice> device_;
};

PixelBlock LoadPhotoBlock() {
    HBITMAP bitmap = ReadBmpFile(u"\\Bench\\photo.bmp");
    BITMAP description{};
    GetObjectW(bitmap, sizeof(description), &description);
    PixelBlock block{};
    block.width = description.bmWidth;
    block.height = description.bmHeight;
    block.bytesPerRow = description.bmWidthBytes;
    block.bitsPerPixel = description.bmBitsPixel;
    size_t size = static_cast<size_t>(block.bytesPerRow) * block.height;
    block.bits = static_cast<uint8_t*>(std::malloc(size));
    std::memcpy(block.bits, description.bmBits, size);
    DeleteObject(bitmap);
    return block;
}

long ResidentKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    }
    return -1;
}

void BM_ReadJpegFile(benchmark::State& state) {
    FileBench bench;
    for (auto _ : state) {
        HBITMAP bitmap = ReadJpegFile(u"\\Bench\\photo.jpg");
        if (bitmap == nullptr) state.SkipWithError("the picture did not load");
        DeleteObject(bitmap);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ReadJpegFile)->Unit(benchmark::kMillisecond);

// The library's decompressor writing the same picture as a PPM.
void BM_ReadJpegFile_Reference_djpeg(benchmark::State& state) {
    FileBench bench;
    for (auto _ : state) {
        if (!RunTool({"/usr/bin/djpeg", bench.Host("photo.jpg").string()}, bench.Host("djpeg-out.ppm")))
            state.SkipWithError("djpeg failed");
    }
}
BENCHMARK(BM_ReadJpegFile_Reference_djpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peak resident memory of one load over the size of the decoded picture.
void BM_ReadJpegFile_PeakMemory(benchmark::State& state) {
    FileBench bench;
    double ratio = 0;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";
        long before = ResidentKilobytes("VmRSS:");
        HBITMAP bitmap = ReadJpegFile(u"\\Bench\\photo.jpg");
        long peak = ResidentKilobytes("VmHWM:");
        DeleteObject(bitmap);
        ratio = (peak - before) * 1024.0 / (3.0 * kWidth * kHeight);
    }
    state.counters["peak_over_picture"] = ratio;
}
BENCHMARK(BM_ReadJpegFile_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteJpegFile(benchmark::State& state) {
    FileBench bench;
    PixelBlock block = LoadPhotoBlock();
    for (auto _ : state) {
        if (WriteJpegFile(block, u"\\Bench\\out.jpg") != 1) state.SkipWithError("the picture was not saved");
    }
    std::free(block.bits);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_WriteJpegFile)->Unit(benchmark::kMillisecond);

// The library's compressor at quality 75 on the same pixels.
void BM_WriteJpegFile_Reference_cjpeg(benchmark::State& state) {
    FileBench bench;
    for (auto _ : state) {
        if (!RunTool({"/usr/bin/cjpeg", "-quality", "75", bench.Host("photo.ppm").string()},
                     bench.Host("cjpeg-out.jpg")))
            state.SkipWithError("cjpeg failed");
    }
}
BENCHMARK(BM_WriteJpegFile_Reference_cjpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBmpFile(benchmark::State& state) {
    FileBench bench;
    for (auto _ : state) {
        HBITMAP bitmap = ReadBmpFile(u"\\Bench\\photo.bmp");
        if (bitmap == nullptr) state.SkipWithError("the picture did not load");
        DeleteObject(bitmap);
    }
    state.SetBytesProcessed(state.iterations() * (static_cast<int64_t>(kWidth) * 3 * kHeight + 54));
}
BENCHMARK(BM_ReadBmpFile)->Unit(benchmark::kMillisecond);

void BM_WriteBmpFile(benchmark::State& state) {
    FileBench bench;
    PixelBlock block = LoadPhotoBlock();
    for (auto _ : state) {
        if (WriteBmpFile(block, u"\\Bench\\out.bmp") != 1) state.SkipWithError("the picture was not saved");
    }
    std::free(block.bits);
    state.SetBytesProcessed(state.iterations() * (static_cast<int64_t>(kWidth) * 3 * kHeight + 54));
}
BENCHMARK(BM_WriteBmpFile)->Unit(benchmark::kMillisecond);

// A plain copy of the same file, which reads and writes every byte once.
void BM_BmpFile_Reference_cat(benchmark::State& state) {
    FileBench bench;
    for (auto _ : state) {
        if (!RunTool({"/bin/cat", bench.Host("photo.bmp").string()}, bench.Host("cat-out.bmp")))
            state.SkipWithError("cat failed");
    }
}
BENCHMARK(BM_BmpFile_Reference_cat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
