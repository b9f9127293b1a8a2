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
#include "imagefile/picture_file.h"
#include "platform/internal/files.h"
#include "platform/pickers/thumbnail.h"
#include "support/platform/test_device.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;

constexpr int kWidth = 8000;
constexpr int kHeight = 6000;

// Bands of 100 pixels, so both readers' results can be told apart.
uint32_t Bands(int x, int y) {
    return static_cast<uint32_t>(((x / 100) * 3 & 0xFF) << 16 | ((y / 100) * 4 & 0xFF) << 8);
}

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
    auto result = run.Run("key ENTER\nhold RIGHT 700\nhold DOWN 700\nkey ENTER\n" + run.DumpTo("far.json") +
                              "key 3\nkey ENTER\nhold LEFT 700\nhold UP 700\nkey ENTER\ndump DUMP\n",
                          {file.string()});
    ASSERT_EQ(result.status, 0) << result.output;
    auto far = run.ReadDump("far.json");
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

// What the child below reports in its exit status.
constexpr int kPictureRead = 1;
constexpr int kThumbnailMade = 2;

// In a child whose address space may grow by only 64 MB beyond what it
// has: the reader and the picker's thumbnail decoder must refuse the file
// without asking for its claimed size, and a claim below their limits,
// whose memory the child cannot have, must come back as none rather than as
// a crash. A small picture read under the same bound shows the bound leaves
// room for real work.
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
        const char16_t* path = nullptr;
    } claims[] = {
        {"BMP 16 x 16, 24 bits", faults::BmpClaiming(16, 16, 24), false, true},
        {"BMP 100000 x 100000, 24 bits", faults::BmpClaiming(100000, 100000, 24), false},
        {"BMP 100000 x -100000, 32 bits", faults::BmpClaiming(100000, -100000, 32), false},
        {"BMP 2147483647 x 2147483647, 65535 bits", faults::BmpClaiming(2147483647, 2147483647, 65535), false},
        {"BMP 20000 x 20000, 8 bits", faults::BmpClaiming(20000, 20000, 8), false},
        // Its own storage is small; its 24-bit form could not be edited.
        {"BMP 9568383 x 64, 1 bit", faults::BmpClaiming(9568383, 64, 1), false},
        {"BMP 16000 x 16000, 1 bit", faults::BmpClaiming(16000, 16000, 1), false},
        {"JPEG 16 x 16", faults::JpegClaiming(16, 16), true, true},
        {"JPEG 65500 x 65500", faults::JpegClaiming(65500, 65500), true},
        {"JPEG 65500 x 65500, progressive", faults::JpegClaiming(65500, 65500, true), true},
        {"JPEG 60000 x 4000", faults::JpegClaiming(60000, 4000), true},
        {"JPEG 13000 x 13000, progressive", faults::JpegClaiming(13000, 13000, true), true},
        // Small, but more scans than any real file holds.
        {"JPEG 1000 x 1000, 2000 empty scans", faults::JpegScanFlood(1000, 1000, 2000), true},
        {"PNG 16 x 16", faults::PngZlibFlood(16, 16), false, true, u"\\claim.png"},
        {"PNG 30000 x 30000", faults::PngClaiming(30000, 30000), false, false, u"\\claim.png"},
        {"PNG 2147483647 x 1", faults::PngClaiming(2147483647, 1), false, false, u"\\claim.png"},
        // A quarter of a gigabyte of zeros in 250 KB.
        {"PNG 16000 x 16000, a zlib flood", faults::PngZlibFlood(16000, 16000), false, false, u"\\claim.png"},
        {"GIF screen 65535 x 65535", faults::GifClaiming(65535, 65535, false), false, false, u"\\claim.gif"},
        {"GIF frame 65535 x 65535", faults::GifClaiming(65535, 65535, true), false, false, u"\\claim.gif"},
    };
    for (const auto& claim : claims) {
        SCOPED_TRACE(claim.what);
        ASSERT_FALSE(claim.bytes.empty());
        std::u16string path = claim.path ? claim.path : claim.jpeg ? u"\\claim.jpg" : u"\\claim.bmp";
        faults::WriteBytes(*platform::files::DeviceToHost(path), claim.bytes);
        pid_t child = fork();
        if (child == 0) {
            rlim_t limit = static_cast<rlim_t>(MappedBytes() + (64 << 20));
            rlimit bound{limit, limit};
            setrlimit(RLIMIT_AS, &bound);
            HBITMAP picture = ReadPictureFile(path.c_str(), nullptr);
            HBITMAP thumbnail = platform::pickers::MakeThumbnail(path, 64, 64);
            _exit((picture ? kPictureRead : 0) | (thumbnail ? kThumbnailMade : 0));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the decoders died of signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), claim.picture ? kPictureRead | kThumbnailMade : 0);
    }
}

}  // namespace
