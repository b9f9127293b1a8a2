// Pictures made to freeze or mislead the program, opened through Open's
// thumbnail picker of the real program: each is listed (its thumbnail is
// tried), picked, and refused with the open error, and the program goes on.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>

#include "faults/fault_files.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Dump;
using testing_support::ProgramRun;

constexpr const char* kOpenError = "Open File Error: Unable to open the file.";
// Menu, File, Open: the picker lists My Pictures; Enter picks the first.
const std::string kOpenFirstPicture = "menu File Open\nkey ENTER\ndump DUMP\nkey ENTER\n";

fs::path PicturesFolder(const ProgramRun& run) {
    fs::path folder = run.DeviceFile("\\My Documents\\My Pictures");
    fs::create_directories(folder);
    return folder;
}

void ExpectOpenRefused(const ProgramRun& run) {
    Dump dump = run.LastDump();
    EXPECT_EQ(dump.Text("activeTitle"), "Open File Error");
    EXPECT_EQ(dump.Texts("messageBoxes"), std::vector<std::string>{kOpenError});
    EXPECT_EQ(dump.Number("pictureWidth"), dump.Number("clientWidth"));
    EXPECT_EQ(dump.Text("documentPath"), "null");
}

struct HostilePicture {
    const char* name;
    const char* file;
    std::function<faults::Bytes()> bytes;
};

void PrintTo(const HostilePicture& picture, std::ostream* out) { *out << picture.name; }

class Hostile : public testing::TestWithParam<HostilePicture> {};

TEST_P(Hostile, IsListedPickedAndRefused) {
    ProgramRun run;
    faults::WriteBytes(PicturesFolder(run) / GetParam().file, GetParam().bytes());
    auto result = run.Run(kOpenFirstPicture);
    ASSERT_EQ(result.status, 0) << result.output;
    ExpectOpenRefused(run);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Hostile,
    testing::Values(
        // Each empty scan costs a pass over 12 million pixels.
        HostilePicture{"ThousandEmptyScans", "scans.jpg", [] { return faults::JpegScanFlood(4000, 3000, 1000); }},
        // Within the scan limit, near the size limit, each block a restart:
        // 3 KB that took 47 s to decode.
        HostilePicture{"ArithmeticScansOfOneComponent", "grey.jpg",
                       [] { return faults::JpegArithmeticScanBomb(13000, 13000, 1, 300); }},
        HostilePicture{"ArithmeticScansOfThreeComponents", "colour.jpg",
                       [] { return faults::JpegArithmeticScanBomb(7500, 7500, 3, 300); }},
        // Its coefficients alone would take a gigabyte.
        HostilePicture{"ArithmeticScansPastTheCoefficientMemory", "huge.jpg",
                       [] { return faults::JpegArithmeticScanBomb(10000, 10000, 3, 300); }},
        // A small 1-bit file whose 24-bit form is past the bitmap limit:
        // it would open, and then could be neither edited nor saved.
        HostilePicture{"OneBitTooWideForTwentyFourBits", "wide.bmp",
                       [] { return faults::BmpClaiming(9568383, 64, 1); }},
        HostilePicture{"PngClaimingThirtyThousandSquare", "claim.png",
                       [] { return faults::PngClaiming(30000, 30000); }},
        // A quarter of a gigabyte of zeros in 250 KB.
        HostilePicture{"PngZlibFlood", "flood.png", [] { return faults::PngZlibFlood(16000, 16000); }},
        HostilePicture{"GifFrameClaimingTheLargestSides", "frame.gif",
                       [] { return faults::GifClaiming(65535, 65535, true); }}),
    [](const testing::TestParamInfo<HostilePicture>& info) { return info.param.name; });

TEST(Fifo, NamedLikeAPictureIsRefusedWithoutBlocking) {
    ProgramRun run;
    fs::path fifo = PicturesFolder(run) / "waiting.bmp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        SCOPED_TRACE("in the picker");
        auto result = faults::RunBesideFifo(run, kOpenFirstPicture, {}, fifo);
        ASSERT_EQ(result.status, 0) << result.output;
        ExpectOpenRefused(run);
    }
    {
        SCOPED_TRACE("on the command line");
        auto result = faults::RunBesideFifo(run, "dump DUMP\n", {fifo.string()}, fifo);
        ASSERT_EQ(result.status, 0) << result.output;
        Dump dump = run.LastDump();
        EXPECT_EQ(dump.Number("pictureWidth"), dump.Number("clientWidth"));
        EXPECT_EQ(dump.Text("documentPath"), "null");
    }
}

}  // namespace
