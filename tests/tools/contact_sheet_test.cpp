// The contact sheet of scripts/screens: every shot lands on the sheet pixel
// for pixel, under its column and beside its row, and a shot that is missing
// leaves a grey gap instead of stopping the sheet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/picture_files.h"
#include "support/platform/test_device.h"

namespace {

namespace fs = std::filesystem;

using testing_support::Image;

// A shot whose every pixel tells where it is and which shot it is.
Image Shot(int width, int height, uint8_t tag) {
    Image image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels.push_back((uint32_t{tag} << 16) | (uint32_t(x) << 8) | uint32_t(y));
    return image;
}

// Where `shot` stands whole in `sheet`, or (-1, -1).
std::pair<int, int> Find(const Image& sheet, const Image& shot) {
    for (int y = 0; y + shot.height <= sheet.height; ++y)
        for (int x = 0; x + shot.width <= sheet.width; ++x) {
            bool all = true;
            for (int v = 0; v < shot.height && all; ++v)
                for (int u = 0; u < shot.width && all; ++u) all = sheet.At(x + u, y + v) == shot.At(u, v);
            if (all) return {x, y};
        }
    return {-1, -1};
}

int Sheet(const std::string& arguments) {
    return std::system((std::string(TINTORA_CONTACT_SHEET) + " " + arguments + " >/dev/null 2>&1").c_str());
}

TEST(ContactSheet, PlacesEveryShotWholeInItsColumnAndRow) {
    fs::path dir = testing_support::MakeTempDir("tintora-sheet");
    // Two columns of different widths; the second lacks its lower shot.
    Image a1 = Shot(30, 40, 1), a2 = Shot(30, 20, 2), b1 = Shot(50, 40, 3);
    ASSERT_TRUE(testing_support::WritePng(dir / "a-one.png", a1));
    ASSERT_TRUE(testing_support::WritePng(dir / "a-two.png", a2));
    ASSERT_TRUE(testing_support::WritePng(dir / "b-one.png", b1));
    fs::path out = dir / "sheet.png";
    ASSERT_EQ(Sheet(out.string() + " " + dir.string() + " a,b one,two"), 0);
    Image sheet = testing_support::ReadPng(out);
    ASSERT_GT(sheet.width, 80);

    auto [a1x, a1y] = Find(sheet, a1);
    auto [a2x, a2y] = Find(sheet, a2);
    auto [b1x, b1y] = Find(sheet, b1);
    ASSERT_GE(a1x, 0);
    ASSERT_GE(a2x, 0);
    ASSERT_GE(b1x, 0);
    EXPECT_EQ(a2x, a1x);  // one column
    EXPECT_EQ(b1y, a1y);  // one row
    EXPECT_GT(b1x, a1x + a1.width);
    EXPECT_GT(a2y, a1y + a1.height);
    // The missing shot: a grey cell as wide as its column, as high as its row.
    uint32_t gap = sheet.At(b1x, a2y);
    EXPECT_EQ(gap, sheet.At(b1x + b1.width - 1, a2y + a2.height - 1));
    EXPECT_NE(gap, 0xFFFFFFu);
    EXPECT_NE(sheet.At(b1x + b1.width, a2y), gap);

    EXPECT_NE(Sheet(out.string() + " " + dir.string()), 0);  // no columns or rows named
    fs::remove_all(dir);
}

}  // namespace
