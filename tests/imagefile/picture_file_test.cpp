// PNG and GIF files of every form, made by libpng and giflib themselves,
// read by the program's readers from a file and from bytes; the writers'
// round trips; and files that are not what their names say.
#include <gif_lib.h>
#include <png.h>

#include <set>

#include "image_file_test_support.h"
#include "imagefile/image_types.h"
#include "imagefile/picture_file.h"
#include "support/platform/picture_encoders.h"

namespace {

using namespace imagefile_test;
using testing_support::EncodeGif;
using testing_support::EncodePng;
using testing_support::GifFrame;
using testing_support::PngForm;

// Odd sides, so every pass of an interlaced file and every partial byte of
// a small depth is met.
constexpr int kWidth = 11;
// With 11 pixels a row takes two bytes at 1 bit, three at 2 bits and six at 4 bits, and the last
// byte is partly unused in all three.
constexpr int kHeight = 9;

// The whole grid of a bitmap against the expected colour of each pixel.
void ExpectPixels(HBITMAP bitmap, int width, int height, const std::function<COLORREF(int, int)>& expected) {
    // A failed ASSERT returns from this helper alone, so the caller goes on and still reaches its
    // own clean-up.
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION d = Describe(bitmap);
    ASSERT_EQ(d.dsBm.bmWidth, width);
    ASSERT_EQ(d.dsBm.bmHeight, height);
    ASSERT_EQ(d.dsBm.bmBitsPixel, 24);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The counter goes up only on a mismatch, since && skips its right side otherwise. The
            // first three wrong pixels are reported with their colours and the rest are just
            // counted.
            if (PixelOf(bitmap, x, y) != expected(x, y) && wrong++ < 3) {
                ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << PixelOf(bitmap, x, y) << " for "
                              << expected(x, y);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A sample of channel c at the depth: every value of the small depths
// shows up; 16 bits spread over the whole range.
uint16_t Sample(int x, int y, int c, int depth) {
    // At depth 2 there are 4 levels, so (3, 1) in channel 0 gives 6 % 4 = 2. At depth 8 the sum
    // stays at 44 or less and does not wrap, while the 16-bit products reach 103464 and do.
    int levels = 1 << depth;
    return static_cast<uint16_t>((depth == 16 ? (x * 5711 + y * 3301 + c * 9973) : (x + 3 * y + 5 * c)) % levels);
}

// Sixteen bits are rounded to the nearest: 128 gives 0, 129 gives 1 and 65535 gives 255. The small
// depths need no rounding, as 255 divides evenly by 1, 3 and 15, so the steps are 255, 85 and 17.
uint8_t To8(uint16_t v, int depth) {
    return static_cast<uint8_t>(depth == 16 ? (v + 128) / 257 : v * 255 / ((1 << depth) - 1));
}

// Over white: the alpha is opaque, clear or half in turn.
uint16_t Alpha(int x, int y, int depth) {
    // At 16 bits the third turn is opaque again instead of half, because OverWhite works out just
    // the clear and the opaque case at that depth.
    int max = (1 << depth) - 1;
    int turn = (x + y) % 3;
    return static_cast<uint16_t>(turn == 0 ? max : turn == 1 ? 0 : depth == 16 ? max : 128);
}

// Adding 127 before the division rounds to the nearest. For value 64 and alpha 128 the sum is 8192
// + 32385 + 127 = 40704, and dividing by 255 gives 159.
uint8_t OverWhite(uint8_t value, uint16_t alpha, int depth) {
    if (depth == 16) return alpha == 0 ? 255 : value;
    return static_cast<uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

struct PngCase {
    // Becomes the end of the test's name, so it has to be unique in the suite and made of letters,
    // digits or underscores.
    const char* name;
    int colorType;
    int depth;
    bool interlaced;
    bool transparentColour;  // a tRNS colour (grey or RGB): the sample of pixel (1, 0)
};

// Written as 0xRRGGBB, the reverse of a COLORREF's byte order, so entries are taken apart before
// they are compared with pixels. Sixteen entries fill a 4-bit palette; the 8-bit case uses the
// same sixteen.
const std::vector<uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0xFFFF00, 0x00FFFF, 0x123456, 0x654321,
                                        0x000000, 0xFFFFFF, 0x7F007F, 0x3C3C3C, 0x010203, 0xA0B0C0, 0xFEDCBA, 0x0F0F0F};

class PngKinds : public ImageFileTest, public testing::WithParamInterface<PngCase> {};

TEST_P(PngKinds, ReadAsTheirColoursOverWhite) {
    const PngCase& c = GetParam();
    // The palette type has the colour bit set as well, so it does not count as grey below.
    bool palette = c.colorType == PNG_COLOR_TYPE_PALETTE;
    bool alpha = (c.colorType & PNG_COLOR_MASK_ALPHA) != 0;
    bool grey = (c.colorType & PNG_COLOR_MASK_COLOR) == 0;
    // Depths 1 and 2 give 2 and 4 colours, depth 4 gives 16, and depth 8 is held at 16 by the
    // table's size.
    int colours = palette ? std::min<int>(1 << c.depth, static_cast<int>(kPalette.size())) : 0;
    // The encoder and the expected colours both draw on this one function, so they cannot drift
    // apart. Alpha is the last channel: number 1 after grey and number 3 after RGB.
    auto sample = [&](int x, int y, int channel) -> uint16_t {
        if (palette) return static_cast<uint16_t>((x + 3 * y) % colours);
        int channels = (grey ? 1 : 3) + (alpha ? 1 : 0);
        if (alpha && channel == channels - 1) return Alpha(x, y, c.depth);
        return Sample(x, y, channel, c.depth);
    };
    PngForm form{c.colorType, c.depth, c.interlaced, {}, {}};
    if (palette) {
        form.palette.assign(kPalette.begin(), kPalette.begin() + colours);
        // Entry 1 clear, entry 2 half: tRNS alphas of the palette.
        form.transparent = {255, 0, 128};
        // A palette may not have more alphas than colours, so the 1-bit case keeps just {255, 0}.
        form.transparent.resize(std::min<size_t>(form.transparent.size(), colours));
    } else if (c.transparentColour) {
        // Taking the colour from pixel (1, 0) makes sure that at least one pixel of the picture
        // matches it.
        for (int channel = 0; channel < (grey ? 1 : 3); ++channel) form.transparent.push_back(sample(1, 0, channel));
    }
    auto expected = [&](int x, int y) -> COLORREF {
        if (palette) {
            int index = sample(x, y, 0);
            uint32_t rgb = kPalette[index];
            // Entries past the listed alphas are opaque, which is the PNG rule for a short tRNS
            // chunk.
            uint16_t a = index == 1 ? 0 : index == 2 ? 128 : 255;
            return RGB(OverWhite(rgb >> 16 & 0xFF, a, 8), OverWhite(rgb >> 8 & 0xFF, a, 8),
                       OverWhite(rgb & 0xFF, a, 8));
        }
        bool clear = false;
        if (c.transparentColour) {
            // A pixel is clear only if all its channels match. The comparison is on the full
            // samples, before To8, because at 16 bits two different samples can shrink to the same
            // byte.
            clear = true;
            for (int channel = 0; channel < (grey ? 1 : 3); ++channel)
                clear = clear && sample(x, y, channel) == sample(1, 0, channel);
        }
        uint8_t rgb[3];
        for (int channel = 0; channel < 3; ++channel) {
            uint8_t v = To8(sample(x, y, grey ? 0 : channel), c.depth);
            // A clear pixel shows the white behind it. Otherwise the sample is blended by its
            // alpha channel, or kept as it is when the form has none.
            rgb[channel] = clear ? 255 : alpha ? OverWhite(v, sample(x, y, grey ? 1 : 3), c.depth) : v;
        }
        return RGB(rgb[0], rgb[1], rgb[2]);
    };
    Bytes bytes = EncodePng(kWidth, kHeight, form, sample);
    ASSERT_FALSE(bytes.empty());
    std::u16string path = DocumentPath(u"kind.bmp");  // what it holds decides, not its name
    WriteBytes(path, bytes);
    int type = 0;
    HBITMAP fromFile = ReadPictureFile(path.c_str(), &type);
    EXPECT_EQ(type, IMAGE_TYPE_PNG);
    ExpectPixels(fromFile, kWidth, kHeight, expected);
    // The same bytes go through the in-memory reader, which has to give the same pixels as the
    // file did.
    HBITMAP fromBytes = ReadPictureBytes(bytes.data(), bytes.size(), &type);
    ExpectPixels(fromBytes, kWidth, kHeight, expected);
    DeleteObject(fromFile);
    DeleteObject(fromBytes);
}

// All fifteen pairs of colour type and depth that PNG allows are here, with 8-bit RGB twice, once
// plain and once with a transparent colour. Interlacing is spread over the types instead of being
// crossed with each form.
INSTANTIATE_TEST_SUITE_P(Forms, PngKinds,
                         testing::Values(PngCase{"Grey1", PNG_COLOR_TYPE_GRAY, 1, false, false},
                                         PngCase{"Grey2Interlaced", PNG_COLOR_TYPE_GRAY, 2, true, false},
                                         PngCase{"Grey4TransparentGrey", PNG_COLOR_TYPE_GRAY, 4, false, true},
                                         PngCase{"Grey8", PNG_COLOR_TYPE_GRAY, 8, false, false},
                                         PngCase{"Grey16Interlaced", PNG_COLOR_TYPE_GRAY, 16, true, false},
                                         PngCase{"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
                                         PngCase{"GreyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
                                         PngCase{"Rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},
                                         PngCase{"Rgb8TransparentColour", PNG_COLOR_TYPE_RGB, 8, false, true},
                                         PngCase{"Rgb16TransparentColourInterlaced", PNG_COLOR_TYPE_RGB, 16, true,
                                                 true},
                                         PngCase{"Rgba8Interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
                                         PngCase{"Rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
                                         PngCase{"Palette1", PNG_COLOR_TYPE_PALETTE, 1, false, false},
                                         PngCase{"Palette2", PNG_COLOR_TYPE_PALETTE, 2, false, false},
                                         PngCase{"Palette4Interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, false},
                                         PngCase{"Palette8", PNG_COLOR_TYPE_PALETTE, 8, false, false}),
                         [](const testing::TestParamInfo<PngCase>& info) { return info.param.name; });

// The samples stand as the file holds them, whatever gamma it names: a
// colour keeps its value, and a blend over white is made on the samples,
// as the picker's thumbnail and a browser make it.
TEST_F(ImageFileTest, APngsGammaChangesNeitherItsColoursNorItsBlend) {
    // The opaque cases show whether a gamma changes the colours themselves, and the half-clear
    // ones whether it changes the blend. The blended colour is RGB(159, 191, 223) for both gammas.
    const struct {
        double gamma;
        uint16_t alpha;
        COLORREF expected;
    } cases[] = {
        {1 / 2.2, 255, RGB(0x40, 0x80, 0xC0)},
        {1.0, 255, RGB(0x40, 0x80, 0xC0)},
        {1 / 2.2, 128, RGB(OverWhite(0x40, 128, 8), OverWhite(0x80, 128, 8), OverWhite(0xC0, 128, 8))},
        {1.0, 128, RGB(OverWhite(0x40, 128, 8), OverWhite(0x80, 128, 8), OverWhite(0xC0, 128, 8))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "gamma " << c.gamma << ", alpha " << c.alpha);
        Bytes bytes = EncodePng(kWidth, kHeight, {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {}, c.gamma},
                                [&](int, int, int channel) -> uint16_t {
                                    const uint16_t rgba[] = {0x40, 0x80, 0xC0, c.alpha};
                                    return rgba[channel];
                                });
        HBITMAP picture = ReadPictureBytes(bytes.data(), bytes.size(), nullptr);
        ExpectPixels(picture, kWidth, kHeight, [&](int, int) { return c.expected; });
        DeleteObject(picture);
    }
}

// Four entries, because a GIF map's size is a power of two. The two maps have no colour in common,
// so using the wrong one shows at once.
const std::vector<uint32_t> kGifColours = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
const std::vector<uint32_t> kLocalColours = {0x112233, 0x445566, 0x778899, 0xAABBCC};

// Turns 0xRRGGBB into a COLORREF, which keeps red in the low byte: 0x112233 becomes 0x332211.
COLORREF Colour(uint32_t rgb) { return RGB(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF); }

// Row 0 starts 0, 1, 2, 3 and row 1 starts 2, 3, 0, 1, so neighbouring rows differ, and a row put
// one place too high or low by the interlacing is noticed.
int GifIndex(int x, int y) { return (x + 2 * y) % 4; }

TEST_F(ImageFileTest, GifFirstFramesAreReadWithTransparencyOverWhite) {
    const COLORREF white = RGB(255, 255, 255);
    GifFrame whole{0, 0, kWidth, kHeight, GifIndex, {}};
    GifFrame interlaced = whole;
    interlaced.interlaced = true;
    GifFrame clear = whole;
    // Index 2 is blue in the shared map, so a reader that ignores the transparency leaves blue
    // where white is expected.
    clear.transparent = 2;
    // On a larger screen, at an offset, with its own map.
    GifFrame placed{3, 2, 5, 4, GifIndex, kLocalColours};
    GifFrame second = whole;
    // All index 3, which is black, so drawing the second frame over the first would be plain to
    // see.
    second.index = [](int, int) { return 3; };
    const struct {
        const char* what;
        Bytes bytes;
        // The size the bitmap should have, which is not always the screen's: the 11 x 9 frame on a
        // 4 x 3 screen gives a bitmap of 11 x 9.
        int width, height;
        std::function<COLORREF(int, int)> expected;
    } cases[] = {
        {"87a", EncodeGif(kWidth, kHeight, kGifColours, {whole}), kWidth, kHeight,
         [](int x, int y) { return Colour(kGifColours[GifIndex(x, y)]); }},
        {"interlaced", EncodeGif(kWidth, kHeight, kGifColours, {interlaced}), kWidth, kHeight,
         [](int x, int y) { return Colour(kGifColours[GifIndex(x, y)]); }},
        {"transparent index", EncodeGif(kWidth, kHeight, kGifColours, {clear}), kWidth, kHeight,
         [&](int x, int y) { return GifIndex(x, y) == 2 ? white : Colour(kGifColours[GifIndex(x, y)]); }},
        {"frame on a larger screen", EncodeGif(12, 10, {}, {placed}), 12, 10,
         [&](int x, int y) {
             // Indexes are counted from the frame's own corner, so its offset is taken off before
             // the lookup; the screen around the frame is white.
             bool inside = x >= 3 && x < 8 && y >= 2 && y < 6;
             return inside ? Colour(kLocalColours[GifIndex(x - 3, y - 2)]) : white;
         }},
        {"frame past the screen", EncodeGif(4, 3, kGifColours, {whole}), kWidth, kHeight,
         [](int x, int y) { return Colour(kGifColours[GifIndex(x, y)]); }},
        {"two frames", EncodeGif(kWidth, kHeight, kGifColours, {whole, second}), kWidth, kHeight,
         [](int x, int y) { return Colour(kGifColours[GifIndex(x, y)]); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int type = 0;
        HBITMAP picture = ReadPictureBytes(c.bytes.data(), c.bytes.size(), &type);
        EXPECT_EQ(type, IMAGE_TYPE_GIF);
        ExpectPixels(picture, c.width, c.height, c.expected);
        DeleteObject(picture);
    }
}

TEST_F(ImageFileTest, BrokenPngAndGifFilesAreRefused) {
    Bytes png =
        EncodePng(kWidth, kHeight, {PNG_COLOR_TYPE_RGB, 8, false, {}, {}}, [](int x, int, int) { return x * 20; });
    Bytes badCrc = png;
    // The signature takes 8 bytes, the chunk's length and type 4 each and its data 13, so the CRC
    // starts at byte 29.
    badCrc[29] ^= 0xFF;  // inside the header chunk's CRC
    Bytes gif = EncodeGif(kWidth, kHeight, kGifColours, {GifFrame{0, 0, kWidth, kHeight, GifIndex, {}}});
    // Taking 20 bytes off the PNG removes the 12-byte end chunk, the CRC before it and the last 4
    // bytes of the pixel data. The GIF's signature is its first 6 bytes.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"nothing", {}},
        {"the PNG signature alone", Bytes(png.begin(), png.begin() + 8)},
        {"a PNG cut inside its pixels", Bytes(png.begin(), png.end() - 20)},
        {"a PNG header with a wrong CRC", badCrc},
        {"a GIF screen without a frame", EncodeGif(kWidth, kHeight, kGifColours, {})},
        {"a GIF frame without a map", EncodeGif(kWidth, kHeight, {}, {GifFrame{0, 0, kWidth, kHeight, GifIndex, {}}})},
        {"the GIF signature alone", Bytes(gif.begin(), gif.begin() + 6)},
        {"a PNG signature on GIF data",
         [&] {
             Bytes mixed = gif;
             // Writes over the first 8 bytes without changing the length, so the signature says
             // PNG and what follows is still GIF.
             std::copy(png.begin(), png.begin() + 8, mixed.begin());
             return mixed;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A value chosen to show whether a failed read touches the type; it has to come back
        // unchanged.
        int type = -7;
        EXPECT_EQ(ReadPictureBytes(c.bytes.data(), c.bytes.size(), &type), nullptr);
        EXPECT_EQ(type, -7);
        std::u16string path = DocumentPath(u"broken.png");
        WriteBytes(path, c.bytes);
        EXPECT_EQ(ReadPictureFile(path.c_str(), &type), nullptr);
    }
}

// In a dithered picture one pixel may be far off while its surroundings average out, so the test
// compares means over squares of 16 pixels and allows them a much smaller distance than a single
// pixel.
constexpr int kSquare = 4;
constexpr int kMeanDistance = 8;

// The mean colour of the square of kSquare pixels a side at (x, y).
template <typename Picture>
COLORREF SquareMean(const Picture& picture, int left, int top) {
    int sum[3] = {};
    for (int y = top; y < top + kSquare; ++y) {
        for (int x = left; x < left + kSquare; ++x) {
            COLORREF c;
            // The branch has to be settled at compile time: a bitmap handle has no At, so the
            // other branch would not compile for it.
            if constexpr (std::is_same_v<Picture, HBITMAP>) {
                c = PixelOf(picture, x, y);
            } else {
                c = picture.At(x, y);
            }
            // Shifts of 0, 8 and 16 pick out red, green and blue, in the order RGB takes them back
            // below.
            for (int i = 0; i < 3; ++i) sum[i] += (c >> (8 * i)) & 0xFF;
        }
    }
    // Half of the 16 pixels is added before dividing so the mean rounds to the nearest: a sum of
    // 40 gives 48 / 16 = 3.
    int n = kSquare * kSquare;
    return RGB((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n);
}

TEST_F(ImageFileTest, PngAndGifWritersGiveBackTheirPictures) {
    auto few = [](int x, int y) -> COLORREF { return RGB(x * 40, y * 30, (x + y) % 2 * 255); };
    auto many = [](int x, int y) -> COLORREF { return RGB(x * 4, y * 4, 128 + x - y); };
    // 11 x 9 is 99 pixels, so there cannot be more than 99 colours. They fit a GIF map of 256, and
    // the picture must come back exactly in both formats.
    OwnedBlock small(kWidth, kHeight, few);
    // No channel wraps at this size, so each pixel has a colour of its own. A GIF has to bring the
    // 3840 down to 256, which is why that case alone allows a distance.
    OwnedBlock large(64, 60, many);  // 3840 colours
    const struct {
        const char16_t* name;
        const OwnedBlock& source;
        int type;
        int worstChannel;  // 0: exact
    } cases[] = {
        {u"few.png", small, IMAGE_TYPE_PNG, 0},
        {u"many.png", large, IMAGE_TYPE_PNG, 0},
        {u"few.gif", small, IMAGE_TYPE_GIF, 0},
        {u"many.GIF", large, IMAGE_TYPE_GIF, 64},
    };
    for (const auto& c : cases) {
        // Copies the 16-bit characters one by one into a narrow string, which keeps them right
        // because the names are plain ASCII.
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        std::u16string path = DocumentPath(c.name);
        int written = 0;
        ASSERT_EQ(WritePictureFile(c.source.block, path.c_str(), &written), 1);
        EXPECT_EQ(written, c.type);
        int read = 0;
        HBITMAP back = ReadPictureFile(path.c_str(), &read);
        EXPECT_EQ(read, c.type);
        ASSERT_NE(back, nullptr);
        int width = c.source.block.width, height = c.source.block.height;
        std::set<COLORREF> colours;
        int worst = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                colours.insert(PixelOf(back, x, y));
                worst = std::max(worst, ChannelDistance(PixelOf(back, x, y), c.source.At(x, y)));
            }
        }
        EXPECT_LE(worst, c.worstChannel);
        EXPECT_TRUE(c.type != IMAGE_TYPE_GIF || colours.size() <= 256u) << colours.size();
        // Dithering keeps each small square's mean colour close.
        for (int y = 0; y + kSquare <= height; y += kSquare) {
            for (int x = 0; x + kSquare <= width; x += kSquare) {
                EXPECT_LE(ChannelDistance(SquareMean(back, x, y), SquareMean(c.source, x, y)), kMeanDistance)
                    << x << "," << y;
            }
        }
        DeleteObject(back);
    }
    // Checked after all the saves: no entry with ".~" in its name may remain beside the finished
    // pictures.
    for (const std::string& name : FolderEntries(u"\\My Documents")) EXPECT_EQ(name.find(".~"), std::string::npos);
}

TEST_F(ImageFileTest, WritersRefuseWhatTheyCannotWriteAndKeepTheFileThere) {
    OwnedBlock source(kWidth, kHeight, [](int, int) { return RGB(1, 2, 3); });
    for (const char16_t* name : {u"kept.png", u"kept.gif"}) {
        std::u16string path = DocumentPath(name);
        // Three bytes that are no picture, so any write to the file would be noticed.
        WriteBytes(path, {'o', 'l', 'd'});
        PixelBlock empty{};
        // The last argument may be null when the caller does not want the type.
        EXPECT_EQ(WritePictureFile(empty, path.c_str(), nullptr), 0);
        EXPECT_EQ(ReadBytes(path), (Bytes{'o', 'l', 'd'}));
        std::u16string missing = u"\\My Documents\\No Such Folder\\" + std::u16string(name);
        EXPECT_EQ(WritePictureFile(source.block, missing.c_str(), nullptr), 0);
    }
    // GIF's sides are 16 bits.
    PixelBlock wide{65536, 1, 65536 * 3, 24, source.block.bits};
    // 65536 is one more than 16 bits can hold. The block borrows the bits of a picture of 11 x 9,
    // so the refusal has to come from the sides, before any pixel is read.
    EXPECT_EQ(WritePictureFile(wide, DocumentPath(u"wide.gif").c_str(), nullptr), 0);
}

}  // namespace
