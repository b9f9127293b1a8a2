/*
 * Checks the picture's properties dialog by the text it builds, the way it closes and what it
 * draws. The text tests open no window: Lines splits what FormatText writes, and the result is
 * compared line by line. The closing test queues a script and then calls DoModal, which plays it
 * while the dialog waits, so the script has to come first. Drawing goes to an offscreen surface,
 * and the font test makes a device of its own for each resolution in place of the fixture's.
 */
#include "dialogs/image_properties_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dialog_test.h"
#include "imagefile/image_types.h"
#include "support/platform/test_device.h"

namespace {

class ImagePropertiesDialogTest : public DialogTest {};

// Splits the dialog's text at its newlines. The list starts with one empty line, so an empty text
// gives one line and a newline at the end gives an empty last one.
std::vector<std::u16string> Lines(CImagePropertiesDialog& dialog) {
    WCHAR text[CImagePropertiesDialog::kTextCapacity];
    dialog.FormatText(text, CImagePropertiesDialog::kTextCapacity);
    std::vector<std::u16string> lines(1);
    for (const WCHAR* p = text; *p; ++p) {
        if (*p == u'\n') {
            lines.emplace_back();
        } else {
            lines.back() += *p;
        }
    }
    return lines;
}

TEST_F(ImagePropertiesDialogTest, TextShowsNamePathSizeAndType) {
    CTextString path(u"\\My Documents\\photo.jpg");
    CImagePropertiesDialog dialog(nullptr, path.SplitAtLast('\\', false), path, 640, 480, IMAGE_TYPE_JPEG);
    // Labels and values alternate, with a tab before each value. The ampersand in the label is
    // doubled because text drawing takes a single one as a shortcut prefix.
    const std::vector<std::u16string> expected = {
        u"File name:",       u"\tphoto.jpg", u"Path:",       u"\t\\My Documents\\photo.jpg",
        u"Width && height:", u"\t640 x 480", u"Image type:", u"\tJPEG",
    };
    EXPECT_EQ(Lines(dialog), expected);
}

TEST_F(ImagePropertiesDialogTest, TypeNamesAndAPictureWithoutAFile) {
    CTextString none;
    CImagePropertiesDialog unsaved(nullptr, none.SplitAtLast('\\', false), none, 240, 268, IMAGE_TYPE_UNKNOWN);
    const std::vector<std::u16string> expected = {
        u"File name:",       u"\t",          u"Path:",       u"\t",  // no file: no name, no path
        u"Width && height:", u"\t240 x 268", u"Image type:", u"\tUnknown",
    };
    EXPECT_EQ(Lines(unsaved), expected);

    CTextString bmp(u"\\a.bmp");
    CImagePropertiesDialog bitmap(nullptr, bmp, bmp, 1, 1, IMAGE_TYPE_BMP);
    EXPECT_EQ(Lines(bitmap)[7], u"\tWindows bitmap");
}

TEST_F(ImagePropertiesDialogTest, AmpersandsInNamesShowAsThemselves) {
    CTextString path(u"\\Tom & Jerry.jpg");
    CImagePropertiesDialog dialog(nullptr, path.SplitAtLast('\\', false), path, 1, 1, IMAGE_TYPE_JPEG);
    EXPECT_EQ(Lines(dialog)[1], u"\tTom && Jerry.jpg");
}

TEST_F(ImagePropertiesDialogTest, DoneClosesWithZero) {
    CTextString path(u"\\My Documents\\photo.jpg");
    CImagePropertiesDialog dialog(nullptr, path.SplitAtLast('\\', false), path, 640, 480, IMAGE_TYPE_JPEG);
    platform::ScreenFacts facts;
    // The check writes to a local by reference, so facts has to outlive the DoModal call that runs
    // it.
    OnDump("facts", [&] { facts = platform::CurrentScreenFacts(); });
    Script("dump facts\nkey SOFT1\n");
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(facts.title, u"Image Properties");
    EXPECT_EQ(facts.softKey1, u"Done");

    // The same object is opened a second time, so closing must leave it fit for another DoModal.
    Script("key ENTER\n");
    EXPECT_EQ(dialog.DoModal(), 0);
}

TEST_F(ImagePropertiesDialogTest, TextIsDrawnInsideTheMargins) {
    CTextString path(u"\\My Documents\\photo.jpg");
    CImagePropertiesDialog dialog(nullptr, path.SplitAtLast('\\', false), path, 640, 480, IMAGE_TYPE_JPEG);
    OffscreenSurface surface(240, 268);
    dialog.Draw(surface.dc(), {0, 0, 240, 268});
    int inked = 0, outside = 0;
    for (int y = 0; y < 268; ++y) {
        for (int x = 0; x < 240; ++x) {
            if (surface.At(x, y) == RGB(255, 255, 255)) continue;
            ++inked;
            // The comparison adds 1 or 0. The margins are 4 pixels at the left and right and 2 at
            // the top; the bottom is not checked.
            outside += x < 4 || x >= 236 || y < 2;
        }
    }
    // Without this a dialog that drew nothing would pass the margin check.
    EXPECT_GT(inked, 100);
    EXPECT_EQ(outside, 0);
}

TEST(ImagePropertiesFont, TwelvePointsAtTheDevicesResolution) {
    struct Case {
        int dpi;
        int height;
    };
    // The height is -(12 * dpi / 72) in whole numbers: 96 gives -16, and 131 gives 1572 / 72 =
    // 21.8, cut to -21 and not rounded to -22.
    for (Case c : {Case{96, -16}, Case{192, -32}, Case{131, -21}}) {
        platform::DeviceOptions options;
        options.profile = *platform::FindProfile("smartphone");
        options.profile.dpi = c.dpi;
        options.home = testing_support::MakeTempDir("tintora-properties");
        {
            // The inner scope ends the dialog first and then its device, before the home directory
            // is removed and the next case makes another device.
            platform::Device device(options);
            device.SetBackend(std::make_unique<platform::HeadlessBackend>());
            CTextString path(u"\\a.jpg");
            CImagePropertiesDialog dialog(nullptr, path, path, 1, 1, IMAGE_TYPE_JPEG);
            LOGFONTW font = {};
            ASSERT_TRUE(GetObjectW(dialog.font, sizeof(font), &font));
            EXPECT_EQ(font.lfHeight, c.height) << c.dpi;
            EXPECT_EQ(font.lfWeight, FW_NORMAL);
            EXPECT_EQ(font.lfPitchAndFamily, FF_SWISS);
            EXPECT_EQ(std::u16string(font.lfFaceName), u"Nina");
        }
        std::filesystem::remove_all(options.home);
    }
}

}  // namespace
