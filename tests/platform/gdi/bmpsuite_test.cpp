// Every file of the public BMP suite goes through CreateDIBSectionFromBlock
// as a BMP reader would hand it over; what is accepted must render like the
// suite's reference picture, and nothing may crash or leak.
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "dib_helpers.h"

namespace {

const std::filesystem::path kSuite = std::filesystem::path(TINTORA_TESTDATA_DIR) / "bmpsuite";

struct SuiteFile {
    std::string name;       // "g/pal1.bmp"
    std::string expected;   // CDS column: yes, no, unknown
    std::string reference;  // PNG in ref/, or empty
};

// GoogleTest finds this by its name and argument types and uses it to print the parameter, so a
// failure names the file.
void PrintTo(const SuiteFile& f, std::ostream* os) { *os << f.name; }

// Its pixels are only right after its embedded colour profile is applied;
// the drawing engine does no colour management.
bool NeedsColourProfile(const std::string& name) { return name == "q/rgb24prof2.bmp"; }

// The index's columns are set apart by two or more spaces.
std::vector<std::string> Columns(const std::string& line) {
    std::vector<std::string> fields;
    size_t i = 0;
    while (i < line.size()) {
        // A single space stays inside a field: "a b  c" gives "a b" and "c". The last field runs
        // to the end of the line, and spaces after it do not start another.
        size_t gap = line.find("  ", i);
        if (gap == std::string::npos) gap = line.size();
        fields.push_back(line.substr(i, gap - i));
        i = line.find_first_not_of(' ', gap);
        if (i == std::string::npos) break;
    }
    return fields;
}

// Joins two lists by file name: the map gives the reference picture and the index the expected
// outcome. If either file is missing its loop reads nothing and no error is raised; the count in
// the last test catches an empty index.
std::vector<SuiteFile> LoadIndex() {
    std::map<std::string, std::string> refs;
    std::ifstream map(kSuite / "ref" / "MAP.txt");
    for (std::string line; std::getline(map, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string file, png;
        if (words >> file >> png) refs[file] = png;
    }
    std::vector<SuiteFile> files;
    std::ifstream index(kSuite / "INDEX.txt");
    for (std::string line; std::getline(index, line);) {
        // Keeps the lines that begin with g/, q/ or b/, which leaves out headings and notes. The
        // length is checked first, so the two characters can be read.
        if (line.size() < 3 || line[1] != '/' || (line[0] != 'g' && line[0] != 'q' && line[0] != 'b')) continue;
        std::vector<std::string> fields = Columns(line);
        if (fields.size() < 8) continue;
        // Looked up with count first, so a file without a reference gets an empty string and the
        // map gains no entry.
        files.push_back({fields[0], fields[7], refs.count(fields[0]) ? refs[fields[0]] : ""});
    }
    return files;
}

struct Rgba {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // rows top first, four bytes a pixel
};

bool ReadPng(const std::filesystem::path& file, Rgba* out) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Declared before setjmp, because libpng reports an error by jumping back there, and a jump
    // must not skip the destructor of an object created later.
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // Whatever the PNG holds, these settings turn it into four bytes a pixel: 16-bit samples are
    // cut to 8, palettes and small greys expanded, grey spread over three channels and a missing
    // alpha filled with 0xFF. That filler matters, since the comparison skips pixels whose alpha
    // is 0. The settings take effect with png_read_update_info, so they must come before it.
    png_set_strip_16(png);
    png_set_packing(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    out->width = static_cast<int>(png_get_image_width(png, info));
    out->height = static_cast<int>(png_get_image_height(png, info));
    out->pixels.assign(size_t(out->width) * out->height * 4, 0);
    // Taken after the buffer has its final size, since growing it later would leave these row
    // pointers dangling.
    for (int y = 0; y < out->height; ++y) rows.push_back(out->pixels.data() + size_t(y) * out->width * 4);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class BmpSuite : public testing::TestWithParam<SuiteFile> {};

// Goes from the file's bytes to a header block, a DIB section, a 24-bit copy and the comparison
// with the reference. A file marked unknown may be accepted or refused; if it is accepted, it must
// still render correctly.
TEST_P(BmpSuite, AcceptedFilesRenderLikeTheReference) {
    const SuiteFile& c = GetParam();
    std::vector<uint8_t> file = ReadAll(kSuite / c.name);
    ASSERT_GE(file.size(), sizeof(BITMAPFILEHEADER));
    BITMAPFILEHEADER fh;
    std::memcpy(&fh, file.data(), sizeof fh);
    // The block is what lies between the 14-byte file header and the pixels. An offset of 54 gives
    // 40 bytes, one below 14 gives an empty block, and one past the end of the file gives all that
    // is left, so the range stays inside the file.
    size_t end = std::min<size_t>(std::max<size_t>(fh.bfOffBits, 14), file.size());
    std::vector<uint8_t> block(file.begin() + 14, file.begin() + end);

    int before = platform::gdi::LiveObjectCount();
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSectionFromBlock(nullptr, block.data(), block.size(), DIB_RGB_COLORS, &bits);
    if (c.expected == "yes") {
        EXPECT_NE(dib, nullptr) << "the header form is one the platform takes";
    } else if (c.expected == "no") {
        EXPECT_EQ(dib, nullptr);
    }
    if (!dib) {
        EXPECT_EQ(platform::gdi::LiveObjectCount(), before);
        return;
    }
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
    size_t storage = size_t(ds.dsBm.bmWidthBytes) * ds.dsBm.bmHeight;
    // A file may hold fewer pixel bytes than the bitmap needs, or more, so the copy stops at the
    // smaller of the two. With an offset beyond the end there is nothing to copy.
    if (fh.bfOffBits < file.size()) {
        std::memcpy(bits, file.data() + fh.bfOffBits, std::min<size_t>(storage, file.size() - fh.bfOffBits));
    }
    int width = ds.dsBm.bmWidth, height = ds.dsBm.bmHeight;
    {
        // The canvases go away at the end of this block, which has to happen before the live
        // objects are counted again.
        gdi_test::Canvas source(dib);
        gdi_test::Canvas rgb(gdi_test::MakeDib(gdi_test::Form(24), width, -height));
        ASSERT_TRUE(BitBlt(rgb.dc(), 0, 0, width, height, source.dc(), 0, 0, SRCCOPY));

        Rgba ref;
        if (!c.reference.empty() && !NeedsColourProfile(c.name)) {
            ASSERT_TRUE(ReadPng(kSuite / "ref" / c.reference, &ref)) << c.reference;
            // The reference of a file with non-square pixels shows them square.
            if (ref.width != width || ref.height != height) {
                EXPECT_EQ(c.name, "g/pal8nonsquare.bmp") << "reference of another size";
            } else {
                // Stops after five wrong pixels, so a picture that is wrong throughout does not
                // fill the log.
                int wrong = 0;
                for (int y = 0; y < height && wrong < 5; ++y) {
                    for (int x = 0; x < width && wrong < 5; ++x) {
                        const uint8_t* p = &ref.pixels[(size_t(y) * width + x) * 4];
                        if (p[3] == 0) continue;  // fully transparent: its colour carries no meaning
                        COLORREF got = platform::gdi::ReadPixel(rgb.bitmap(), x, y);
                        // Each channel may be off by one, since scaling a narrow channel up to 8
                        // bits can round either way: 131 passes for 132, and 130 does not.
                        bool close = std::abs(GetRValue(got) - p[0]) <= 1 && std::abs(GetGValue(got) - p[1]) <= 1 &&
                                     std::abs(GetBValue(got) - p[2]) <= 1;
                        if (!close) {
                            ++wrong;
                            ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got << ", reference "
                                          << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(platform::gdi::LiveObjectCount(), before);
}

INSTANTIATE_TEST_SUITE_P(Gdi, BmpSuite, testing::ValuesIn(LoadIndex()),
                         [](const testing::TestParamInfo<SuiteFile>& info) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores, so
                             // g/pal1.bmp becomes g_pal1_bmp.
                             for (char ch : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// Without this, a missing or misread index would leave the suite above with few cases or none, and
// nothing to compare would look like success.
TEST(BmpSuiteIndex, ListsEveryFolder) {
    std::vector<SuiteFile> files = LoadIndex();
    EXPECT_EQ(files.size(), 90u);
}

}  // namespace
