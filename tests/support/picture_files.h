// Picture files written straight to the host for the tests that run the
// program on them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace testing_support {

// The colour of a picture pixel as 0xRRGGBB, from its column and row.
using PixelFunction = std::function<uint32_t(int x, int y)>;

// A 24-bit bottom-up BMP with a 40-byte info header.
void WriteBmp(const std::filesystem::path& file, int width, int height, const PixelFunction& pixel);

}  // namespace testing_support
