// The image file readers and writers on a 4000 x 3000 photo-like picture,
// beside the same work done by the JPEG library's own command-line tools and
// by a plain file copy, so the figures of one run compare directly.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/run_tool.h"
#include "imagefile/bmp_file.h"
#include "imagefile/jpeg_file.h"
#include "imagefile/picture_file.h"
#include "platform/windows.h"

namespace {

// At 3 bytes a pixel a row takes 12000 bytes, already a multiple of 4, so BMP rows need no
// padding. The byte counts reported below rely on that; a width of 4001 would add padding they
// leave out.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

namespace fs = std::filesystem;

// The pixels as a binary PPM, the input of the library's compressor.
void WritePpm(const PixelBlock& block, const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << block.width << " " << block.height << "\n255\n";
    std::vector<char> row(static_cast<size_t>(block.width) * 3);
    for (int y = 0; y < block.height; ++y) {
        // The block keeps its bottom row first while a PPM starts at the top, so output row 0
        // comes from stored row 2999.
        const uint8_t* source = block.bits + static_cast<size_t>(block.height - 1 - y) * block.bytesPerRow;
        for (int x = 0; x < block.width; ++x) {
            // Stored pixels are blue, green, red; PPM wants red first, so the outer two bytes
            // trade places.
            row[3 * x] = static_cast<char>(source[3 * x + 2]);
            row[3 * x + 1] = static_cast<char>(source[3 * x + 1]);
            row[3 * x + 2] = static_cast<char>(source[3 * x]);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
}

// A device whose "\\Bench" folder holds the test pictures, made on first use
// and kept between runs: photo.jpg (quality 75), photo.bmp, photo.ppm,
// photo.png.
class FileBench {
public:
    FileBench() {
        if (!folder_.Holds({"photo.ppm", "photo.jpg", "photo.bmp", "photo.png"})) {
            PixelBlock photo = bench_support::PhotoBlock(kWidth, kHeight);
            WriteJpegFile(photo, u"\\Bench\\photo.jpg");
            WriteBmpFile(photo, u"\\Bench\\photo.bmp");
            WritePictureFile(photo, u"\\Bench\\photo.png", nullptr);
            WritePpm(photo, folder_.Host("photo.ppm"));
        }
    }
    fs::path Host(const char* name) const { return folder_.Host(name); }

private:
    bench_support::PictureFolder folder_{"imagefile-photo", u"\\Bench"};
};

// Gives the write benchmarks their pixels. The path belongs to the device of a FileBench, so one
// must be alive during the call.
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
    block.storage = std::make_unique<uint8_t[]>(size);
    block.bits = block.storage.get();
    // bmBits points into the bitmap's own memory, so the pixels are copied before DeleteObject;
    // the block then owns its copy through storage.
    std::memcpy(block.bits, description.bmBits, size);
    DeleteObject(bitmap);
    return block;
}

// Returns the number after a label in this process's status file, or -1 when no line starts with
// it. The label includes its colon: in "VmRSS:   51200 kB", atol skips the blanks, reads 51200 and
// stops at the unit.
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
    // Items are pixels, 12,000,000 an iteration; the 64-bit iteration count comes first so the
    // product is not computed in int.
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
// The work happens in a child process, whose CPU time is not counted in this one's, so the wall
// clock is used.
BENCHMARK(BM_ReadJpegFile_Reference_djpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peak resident memory of one load over the size of the decoded picture.
void BM_ReadJpegFile_PeakMemory(benchmark::State& state) {
    FileBench bench;
    double ratio = 0;
    for (auto _ : state) {
        // Writing 5 resets the kernel's peak mark to the current resident size; otherwise VmHWM
        // could still hold the peak of an earlier load. The temporary stream closes at the end of
        // the statement, so the reset comes before VmRSS is read.
        std::ofstream("/proc/self/clear_refs") << "5";
        long before = ResidentKilobytes("VmRSS:");
        HBITMAP bitmap = ReadJpegFile(u"\\Bench\\photo.jpg");
        long peak = ResidentKilobytes("VmHWM:");
        DeleteObject(bitmap);
        // Kilobytes become bytes over 36,000,000: growth of 70,313 kB gives about 2.0. Each pass
        // overwrites the ratio, so the counter shows the last one.
        ratio = (peak - before) * 1024.0 / (3.0 * kWidth * kHeight);
    }
    state.counters["peak_over_picture"] = ratio;
}
BENCHMARK(BM_ReadJpegFile_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteJpegFile(benchmark::State& state) {
    FileBench bench;
    // Loaded before the loop, which keeps reading the BMP out of the timing.
    PixelBlock block = LoadPhotoBlock();
    for (auto _ : state) {
        if (WriteJpegFile(block, u"\\Bench\\out.jpg") != 1) state.SkipWithError("the picture was not saved");
    }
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
    // The 54 bytes are the BMP's file header (14) and info header (40), making 36,000,054 a pass.
    state.SetBytesProcessed(state.iterations() * (static_cast<int64_t>(kWidth) * 3 * kHeight + 54));
}
BENCHMARK(BM_ReadBmpFile)->Unit(benchmark::kMillisecond);

void BM_WriteBmpFile(benchmark::State& state) {
    FileBench bench;
    PixelBlock block = LoadPhotoBlock();
    for (auto _ : state) {
        if (WriteBmpFile(block, u"\\Bench\\out.bmp") != 1) state.SkipWithError("the picture was not saved");
    }
    state.SetBytesProcessed(state.iterations() * (static_cast<int64_t>(kWidth) * 3 * kHeight + 54));
}
BENCHMARK(BM_WriteBmpFile)->Unit(benchmark::kMillisecond);

void BM_ReadPngFile(benchmark::State& state) {
    FileBench bench;
    for (auto _ : state) {
        HBITMAP bitmap = ReadPictureFile(u"\\Bench\\photo.png", nullptr);
        if (bitmap == nullptr) state.SkipWithError("the picture did not load");
        DeleteObject(bitmap);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ReadPngFile)->Unit(benchmark::kMillisecond);

// zlib's compression at its default level is most of it.
void BM_WritePngFile(benchmark::State& state) {
    FileBench bench;
    PixelBlock block = LoadPhotoBlock();
    for (auto _ : state) {
        if (WritePictureFile(block, u"\\Bench\\out.png", nullptr) != 1)
            state.SkipWithError("the picture was not saved");
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_WritePngFile)->Unit(benchmark::kMillisecond);

// A photo has far more than 256 colours: the quantiser and its dithered
// remapping are most of it.
void BM_WriteGifFileQuantised(benchmark::State& state) {
    FileBench bench;
    PixelBlock block = LoadPhotoBlock();
    for (auto _ : state) {
        if (WritePictureFile(block, u"\\Bench\\out.gif", nullptr) != 1)
            state.SkipWithError("the picture was not saved");
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_WriteGifFileQuantised)->Unit(benchmark::kMillisecond)->Iterations(2);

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
