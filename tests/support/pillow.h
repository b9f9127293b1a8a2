// The one decoder of the tests that shares nothing with the program:
// Pillow, which reads back what the program wrote.
#pragma once

#include <filesystem>
#include <string>

#include "support/picture_files.h"

namespace testing_support {

// The picture as Pillow reads it (a GIF's first frame), and the format it
// names ("PNG", "GIF", "BMP", "JPEG"); an empty Image when Pillow cannot
// read it.
Image ReadWithPillow(const std::filesystem::path& file, std::string* format);

}  // namespace testing_support
