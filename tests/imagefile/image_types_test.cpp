/*
 * Tests how a path is turned into an image type number and how that number is turned into a name.
 * Each PathCase pairs a path with its expected type and runs as a test of its own, with -1 for a
 * path of no known type.
 */
#include "imagefile/image_types.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PathCase {
    const char16_t* path;
    int type;
};

class ImageTypeFromPathTest : public ::testing::TestWithParam<PathCase> {};

// Case does not matter, as photo.JPEG and photo.Gif show. JPEG is also found from .jp and .jpx,
// yet .bmpx is not a bitmap. A dot in a folder name does not count: \Pictures.old\photo gives -1,
// while the bare word jpeg gives 2.
TEST_P(ImageTypeFromPathTest, TypeComesFromTheFirstFourCharactersOfTheExtension) {
    EXPECT_EQ(ImageTypeFromPath(CTextString(GetParam().path)), GetParam().type);
}

// A path a line, as a table.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Paths, ImageTypeFromPathTest,
                         ::testing::Values(PathCase{u"\\My Documents\\photo.jpg", 2},
                                           PathCase{u"\\My Documents\\photo.JPEG", 2},
                                           PathCase{u"\\My Documents\\photo.jp", 2},
                                           PathCase{u"\\My Documents\\photo.jpx", 2},
                                           PathCase{u"\\My Documents\\photo.jfif", -1},
                                           PathCase{u"\\My Documents\\photo.BMP", 1},
                                           PathCase{u"\\My Documents\\photo.bmpx", -1},
                                           PathCase{u"\\My Documents\\photo.png", 3},
                                           PathCase{u"\\My Documents\\photo.Gif", 4},
                                           PathCase{u"\\My Documents\\photo.tiff", -1},
                                           PathCase{u"\\My Documents\\photo.", -1},
                                           PathCase{u"\\My Documents\\photo", -1},
                                           PathCase{u"jpeg", 2},
                                           PathCase{u"\\Pictures.old\\photo", -1},
                                           PathCase{u"", -1},
                                           PathCase{u"\\Фото\\снимок.JPG", 2},
                                           PathCase{u"\\写真\\夏.bmp", 1}));
// clang-format on

TEST(ImageTypeNameTest, NamesTheFourTypesAndCallsEverythingElseUnknown) {
    EXPECT_EQ(std::u16string(ImageTypeName(IMAGE_TYPE_BMP)), u"Windows bitmap");
    EXPECT_EQ(std::u16string(ImageTypeName(IMAGE_TYPE_JPEG)), u"JPEG");
    EXPECT_EQ(std::u16string(ImageTypeName(IMAGE_TYPE_PNG)), u"PNG");
    EXPECT_EQ(std::u16string(ImageTypeName(IMAGE_TYPE_GIF)), u"GIF");
    // 0 and 5 lie just outside the types 1 to 4 of the table above, and -1 is the result for an
    // unknown path.
    for (int other : {0, 5, -1}) {
        EXPECT_EQ(std::u16string(ImageTypeName(other)), u"Unknown") << other;
    }
}

}  // namespace
