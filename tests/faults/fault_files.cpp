#include "faults/fault_files.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <stdexcept>

#include "support/platform/picture_encoders.h"

namespace faults {

constexpr int kWrittenJpegQuality = 85;

void WriteJpeg(const std::filesystem::path& file, int width, int height, const PixelFunction& pixel) {
    WriteBytes(file, testing_support::EncodeJpeg(width, height, pixel, kWrittenJpegQuality));
}

namespace {

// A 16 x 16 grey JPEG in memory, in three components.
Bytes SmallJpeg(bool progressive) {
    return testing_support::EncodeJpeg(
        16, 16, [](int, int) { return 0x808080u; }, testing_support::kDefaultJpegQuality, progressive);
}

// Where the first marker of the kind starts; the end when there is none.
size_t FindMarker(const Bytes& bytes, uint8_t kind) {
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == kind) return i;
    }
    return bytes.size();
}

void ClaimSize(Bytes& bytes, int width, int height) {
    // 0xC0 marks a baseline frame, 0xC2 a progressive one. A missing kind yields the end of the
    // bytes, so the smaller offset is the one present, and the check below also catches the case
    // of neither.
    size_t frame = std::min(FindMarker(bytes, 0xC0), FindMarker(bytes, 0xC2));
    if (frame + 9 > bytes.size()) throw std::runtime_error("no frame header");
    // Height comes before width, each as 16 bits with the high byte first: 65500 is 0xFFDC, stored
    // as FF, DC.
    bytes[frame + 5] = static_cast<uint8_t>(height >> 8);
    bytes[frame + 6] = static_cast<uint8_t>(height);
    bytes[frame + 7] = static_cast<uint8_t>(width >> 8);
    bytes[frame + 8] = static_cast<uint8_t>(width);
}

}  // namespace

Bytes JpegClaiming(int width, int height, bool progressive) {
    Bytes bytes = SmallJpeg(progressive);
    ClaimSize(bytes, width, height);
    return bytes;
}

// Cutting at the first scan header keeps the frame header and the tables written before it. Each
// empty scan adds 14 bytes, so 1000 of them take only 14,000.
Bytes JpegScanFlood(int width, int height, int scans) {
    Bytes bytes = SmallJpeg(true);
    bytes.resize(FindMarker(bytes, 0xDA));
    ClaimSize(bytes, width, height);
    // The first scan of the small picture's progression (DC of all three
    // components, tables 0, 1, 1) without its data.
    const uint8_t scan[] = {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x00, 0x00};
    for (int i = 0; i < scans; ++i) bytes.insert(bytes.end(), std::begin(scan), std::end(scan));
    bytes.push_back(0xFF);
    bytes.push_back(0xD9);
    return bytes;
}

Bytes JpegArithmeticScanBomb(int width, int height, int components, int scans) {
    Bytes bytes = {0xFF, 0xD8};
    auto segment = [&](uint8_t marker, const Bytes& payload) {
        const size_t length = payload.size() + 2;
        bytes.insert(bytes.end(), {0xFF, marker, uint8_t(length >> 8), uint8_t(length)});
        bytes.insert(bytes.end(), payload.begin(), payload.end());
    };
    Bytes table(65, 1);
    table[0] = 0;  // 8-bit table 0
    segment(0xDB, table);
    // Progressive, arithmetic: SOF10.
    Bytes frame = {8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width), uint8_t(components)};
    for (int c = 1; c <= components; ++c) frame.insert(frame.end(), {uint8_t(c), 0x11, 0});
    segment(0xCA, frame);
    segment(0xDD, {0, 1});  // a restart interval of one MCU
    Bytes dc = {uint8_t(components)};
    for (int c = 1; c <= components; ++c) dc.insert(dc.end(), {uint8_t(c), 0});
    dc.insert(dc.end(), {0, 0, 0});
    segment(0xDA, dc);
    for (int i = 1; i < scans; ++i) segment(0xDA, {1, uint8_t(1 + i % components), 0, 1, 63, 0});
    bytes.insert(bytes.end(), {0xFF, 0xD9});
    return bytes;
}

namespace {

void PutBig32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(Bytes& out, const char* type, const Bytes& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

Bytes PngOf(uint32_t width, uint32_t height, const Bytes& pixels) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBig32(header, width);
    PutBig32(header, height);
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, not interlaced
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", pixels);
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace

Bytes PngClaiming(uint32_t width, uint32_t height) {
    Bytes row(64, 0);
    Bytes pixels(compressBound(static_cast<uLong>(row.size())));
    uLongf length = static_cast<uLongf>(pixels.size());
    compress(pixels.data(), &length, row.data(), static_cast<uLong>(row.size()));
    pixels.resize(length);
    return PngOf(width, height, pixels);
}

Bytes PngZlibFlood(uint32_t width, uint32_t height) {
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    // Each row is its filter byte and its samples, all zero.
    Bytes zeros(static_cast<size_t>(width) + 1, 0);
    Bytes pixels;
    std::vector<uint8_t> buffer(1 << 16);
    for (uint32_t y = 0; y <= height; ++y) {
        stream.next_in = zeros.data();
        stream.avail_in = y < height ? static_cast<uInt>(zeros.size()) : 0;
        int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
        do {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, flush);
            pixels.insert(pixels.end(), buffer.data(), buffer.data() + (buffer.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return PngOf(width, height, pixels);
}

Bytes GifClaiming(uint16_t width, uint16_t height, bool frame) {
    testing_support::GifFrame one{0, 0, 1, 1, [](int, int) { return 0; }, {}};
    Bytes out = testing_support::EncodeGif(frame ? 1 : width, frame ? 1 : height, {0x000000, 0xFFFFFF}, {one});
    if (frame) {
        // The frame's descriptor follows the 13-byte header and the two-entry
        // map; its width and height are its fifth to eighth bytes.
        constexpr size_t kDescriptor = 13 + 6;
        out[kDescriptor + 5] = static_cast<uint8_t>(width);
        out[kDescriptor + 6] = static_cast<uint8_t>(width >> 8);
        out[kDescriptor + 7] = static_cast<uint8_t>(height);
        out[kDescriptor + 8] = static_cast<uint8_t>(height >> 8);
    }
    return out;
}

Bytes BmpClaiming(int32_t width, int32_t height, uint16_t bitsPerPixel) {
    // The two headers take 14 + 40 bytes. At 1 bit two four-byte colours follow, so the pixels
    // start at 62 and the file has 126 bytes; at 24 bits they start at 54 and it has 118.
    size_t table = bitsPerPixel < 16 ? 8 : 0;
    Bytes bytes(54 + table + 64, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, static_cast<uint32_t>(54 + table));
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = static_cast<uint8_t>(bitsPerPixel);
    bytes[29] = static_cast<uint8_t>(bitsPerPixel >> 8);
    if (table) {
        put32(46, 2);
        put32(58, 0xFFFFFF);
    }
    return bytes;
}

// How long a run may take before the test takes it to hang on a FIFO.
constexpr auto kFifoPatience = std::chrono::seconds(10);

testing_support::RunResult RunBesideFifo(testing_support::ProgramRun& run, const std::string& script,
                                         const std::vector<std::string>& args, const std::filesystem::path& fifo) {
    auto program = std::async(std::launch::async, [&] { return run.Run(script, args); });
    if (program.wait_for(kFifoPatience) != std::future_status::ready) {
        ADD_FAILURE() << "the program blocked on the FIFO " << fifo;
        // The program may open the FIFO more than once, so a single release might not be enough.
        while (program.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            // Both ends at once: whichever the program waits for.
            int end = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
            if (end >= 0) close(end);
        }
    }
    return program.get();
}

// A refused mount is only recorded in error_, while a folder that cannot be created throws.
TmpfsMount::TmpfsMount(std::filesystem::path folder, int kilobytes) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
    if (mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
        mounted_ = true;
    } else {
        error_ = std::strerror(errno);
    }
}

TmpfsMount::~TmpfsMount() {
    // MNT_DETACH lets the unmount go through even while a file there is still open.
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
}

// Call it only on a mounted store: mounted_ is not consulted here, and in a plain folder the
// writes would go to the disk beneath.
void TmpfsMount::Fill() {
    int fd = open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    char block[4096] = {};
    while (write(fd, block, sizeof(block)) > 0) {}
    // The last partial block too, so not a byte is left.
    while (write(fd, block, 1) > 0) {}
    close(fd);
}

// A remount replaces the mount's flags, so nosuid and nodev are given again to keep them.
bool TmpfsMount::MakeReadOnly() {
    return mounted_ &&
           mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

}  // namespace faults
