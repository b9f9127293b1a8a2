/*
 * Decodes a picture by running a short Python script with Pillow, which prints the format, the
 * size and the RGB bytes as hex on one line; that line is parsed back into an Image.
 */
#include "support/pillow.h"

#include <cstdio>
#include <memory>
#include <sstream>

namespace testing_support {

namespace {

// Returns what the script prints, or an empty string when it prints nothing. The shell gets script
// and path in single quotes, so neither may contain one.
std::string RunPython(const std::string& script, const std::filesystem::path& file) {
    // Debian's own interpreter, which python3-pil installs for.
    std::string command = "/usr/bin/python3 -c '" + script + "' '" + file.string() + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    if (!pipe) return out;
    char buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
    return out;
}

}  // namespace

Image ReadWithPillow(const std::filesystem::path& file, std::string* format) {
    std::istringstream out(RunPython(
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nf = im.format\nim = im.convert(\"RGB\")\n"
        "print(f, im.width, im.height, im.tobytes().hex())",
        file));
    Image image;
    std::string hex;
    // Three bytes a pixel make six hex digits, so a 2 by 1 picture needs 12. Empty output fails at
    // the first extraction.
    if (!(out >> *format >> image.width >> image.height >> hex) ||
        hex.size() != static_cast<size_t>(image.width) * image.height * 6) {
        return {};
    }
    // Each six digits are one pixel, red first: "ff8000" becomes 0xFF8000.
    for (size_t i = 0; i < hex.size(); i += 6) image.pixels.push_back(std::stoul(hex.substr(i, 6), nullptr, 16));
    return image;
}

}  // namespace testing_support
