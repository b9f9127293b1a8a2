// Files and stores for the fault tests: pictures written straight to the
// host, and small tmpfs stores that can be filled or made read-only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/picture_files.h"
#include "support/run_program.h"

namespace faults {

using testing_support::Bytes;
using testing_support::PixelFunction;
using testing_support::ReadBytes;
using testing_support::WriteBmp;
using testing_support::WriteBytes;

// A baseline colour JPEG through the system's JPEG library.
void WriteJpeg(const std::filesystem::path& file, int width, int height, const PixelFunction& pixel);

// Hostile pictures of a few hundred bytes. A JPEG of a small picture whose
// frame header claims width x height:
Bytes JpegClaiming(int width, int height, bool progressive = false);
// A progressive JPEG's headers claiming width x height, then `scans` empty
// scans of all three components.
Bytes JpegScanFlood(int width, int height, int scans);
// A progressive JPEG coded arithmetically with a restart every MCU, of
// `components` components (each at full resolution), claiming width x
// height: a scan of all components' DC, then `scans` - 1 empty scans of one
// component's AC coefficients in turn. Each block of each scan costs a
// restart, as the markers are missing.
Bytes JpegArithmeticScanBomb(int width, int height, int components, int scans);
// A BMP header block claiming width x height at the depth, then 64 bytes
// of pixels and, below 16 bits a pixel, no more than a two-colour table.
Bytes BmpClaiming(int32_t width, int32_t height, uint16_t bitsPerPixel);
// A PNG whose header claims width x height (8-bit grey) over one short
// pixel chunk.
Bytes PngClaiming(uint32_t width, uint32_t height);
// A real 8-bit grey PNG of width x height zeros: a few hundred kilobytes
// that inflate to width x height bytes.
Bytes PngZlibFlood(uint32_t width, uint32_t height);
// A GIF of one pixel whose screen, or else whose frame, claims width x
// height.
Bytes GifClaiming(uint16_t width, uint16_t height, bool frame);

// Runs the script; should the program block on opening the FIFO (for
// reading or for writing), the test fails, and then opens the FIFO's other
// end again and again until the program gets past it.
testing_support::RunResult RunBesideFifo(testing_support::ProgramRun& run, const std::string& script,
                                         const std::vector<std::string>& args, const std::filesystem::path& fifo);

// A tmpfs of `kilobytes` mounted on the folder (made when missing) for the
// object's life. Mounting needs root; Mounted() tells whether it worked.
class TmpfsMount {
public:
    TmpfsMount(std::filesystem::path folder, int kilobytes);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool Mounted() const { return mounted_; }
    std::string Error() const { return error_; }
    // Fills the store with one file until a write fails for want of space.
    void Fill();
    // Remounts the store read-only: no write reaches it, not even root's.
    bool MakeReadOnly();

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string error_;
};

}  // namespace faults
