// Pictures far larger than the screen: an 8000 x 6000 JPEG and 24-bit BMP
// open and scroll in the real program; a header that claims 100000 x 100000
// pixels is refused before anything of that size is asked for.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "faults/fault_files.h"
#include "imagefile/bmp_file.h"
#include "imagefile/jpeg_file.h"
#include "platform/internal/files.h"
#include "support/platform/test_device.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;

constexpr int kWidth = 8000;
constexpr int kHeight = 6000;

// Bands of 100 pixels, so both readers' results can be told apart.
uint32_t Bands(int x, int y) { return static_cast<uint32_t>(((x / 100) * 3 & 0xFF) << 16 | ((y / 100) * 4 & 0xFF) << 8); }

class LargePicture : public testing::TestWithParam<const char*> {};

TEST_P(LargePicture, OpensAndScrollsToItsFarSide) {
    ProgramRun run;
    fs::path file = run.File(GetParam());
    if (file.extension() == ".jpg") {
        faults::WriteJpeg(file, kWidth, kHeight, Bands);
    } else {
        faults::WriteBmp(file, kWidth, kHeight, Bands);
    }
    // Held arrows with the pen down: the view scrolls as the cursor meets
    // its edge; then the same way back with the eraser.
    auto result = run.Run("key ENTER\nhold RIGHT 700\nhold DOWN 700\nkey ENTER\ndump " + run.File("far.json").string() +
                              "\nkey 3\nkey ENTER\nhold LEFT 700\nhold UP 700\nkey ENTER\ndump DUMP\n",
                          {file.string()});
    ASSERT_EQ(result.status, 0) << result.output;
    auto far = testing_support::Dump::Read(run.File("far.json"));
    EXPECT_EQ(far.Number("pictureWidth"), kWidth);
    EXPECT_EQ(far.Number("pictureHeight"), kHeight);
    EXPECT_GT(far.Number("scrollX"), 3000);
    EXPECT_GT(far.Number("scrollY"), 3000);
    EXPECT_LE(far.Number("scrollX") + far.Number("clientWidth"), kWidth);
    auto back = run.LastDump();
    EXPECT_LT(back.Number("scrollX"), far.Number("scrollX"));
    EXPECT_LT(back.Number("scrollY"), far.Number("scrollY"));
}

INSTANTIATE_TEST_SUITE_P(Files, LargePicture, testing::Values("large.jpg", "large.bmp"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return fs::path(info.param).extension().string().substr(1);
                         });

// The address space this process has mapped, from /proc.
long long MappedBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) return std::stoll(line.substr(7)) * 1024;
    }
    return 0;
}

// The JPEG seed with its frame header claiming another size.
faults::Bytes JpegClaiming(int width, int height) {
    faults::Bytes bytes = faults::ReadBytes(fs::path(TINTORA_SOURCE_DIR) / "fuzz/seeds/fuzz_jpeg_reader/rgb24.jpg");
    for (size_t i = 0; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = static_cast<uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<uint8_t>(height);
            bytes[i + 7] = static_cast<uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<uint8_t>(width);
            return bytes;
        }
    }
    return {};
}

faults::Bytes BmpClaiming(int32_t width, int32_t height, uint16_t bitsPerPixel) {
    faults::Bytes bytes(54 + 64, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = static_cast<uint8_t>(bitsPerPixel);
    bytes[29] = static_cast<uint8_t>(bitsPerPixel >> 8);
    return bytes;
}

// In a child whose address space may grow by only 64 MB beyond what it
// has: the reader must refuse the file without asking for its claimed size,
// and a claim below the readers' own limits, whose memory the child cannot
// have, must come back as none rather than as a crash. A small picture read
// under the same bound shows the bound leaves room for real work.
TEST(HugeClaims, AreRefusedWithoutTheirMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer maps far more address space than any limit this test could set";
#endif
    testing_support::TestDevice device;
    platform::files::PrepareDeviceRoot();
    const struct {
        const char* what;
        faults::Bytes bytes;
        bool jpeg;
        bool picture = false;
    } claims[] = {
        {"BMP 16 x 16, 24 bits", BmpClaiming(16, 16, 24), false, true},
        {"BMP 100000 x 100000, 24 bits", BmpClaiming(100000, 100000, 24), false},
        {"BMP 100000 x -100000, 32 bits", BmpClaiming(100000, -100000, 32), false},
        {"BMP 2147483647 x 2147483647, 65535 bits", BmpClaiming(2147483647, 2147483647, 65535), false},
        {"BMP 20000 x 20000, 8 bits", BmpClaiming(20000, 20000, 8), false},
        {"JPEG 65500 x 65500", JpegClaiming(65500, 65500), true},
        {"JPEG 60000 x 4000", JpegClaiming(60000, 4000), true},
    };
    for (const auto& claim : claims) {
        SCOPED_TRACE(claim.what);
        ASSERT_FALSE(claim.bytes.empty());
        fs::path host = *platform::files::DeviceToHost(u"\\claim.bin");
        faults::WriteBytes(host, claim.bytes);
        pid_t child = fork();
        if (child == 0) {
            rlim_t limit = static_cast<rlim_t>(MappedBytes() + (64 << 20));
            rlimit bound{limit, limit};
            setrlimit(RLIMIT_AS, &bound);
            HBITMAP bitmap = claim.jpeg ? ReadJpegFile(u"\\claim.bin") : ReadBmpFile(u"\\claim.bin");
            _exit(bitmap == nullptr ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the reader died of signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), claim.picture ? 1 : 0);
    }
}

}  // namespace
