// The document commands as a user drives them: the real program, headless,
// through the menu, the file pickers and the Save File As dialog; the files
// it writes are read back from the run's device folders.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <fstream>

#include "app/globals.h"
#include "dialogs/image_properties_dialog.h"
#include "imagefile/image_types.h"
#include "resources/module.h"
#include "support/offscreen_surface.h"
#include "support/picture_files.h"
#include "support/pillow.h"
#include "support/platform/picture_encoders.h"
#include "support/platform/test_device.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Dump;
using testing_support::Image;
using testing_support::ProgramRun;

// Menu paths: "Menu", then the item numbers of its popups.
const std::string kNew = "menu File New\n";
// Kept as std::string, so that a test can append further script lines with "+".
const std::string kOpen = "menu File Open\n";
// Menu items whose names contain a space stand in quotes in the script.
const std::string kSaveAs = "menu File \"Save As\"\n";
const std::string kProperties = "menu File Properties\n";
const std::string kCopyTo = "menu Edit \"Copy To\"\n";
const std::string kPasteFrom = "menu Edit \"Paste From\"\n";

// Ends in a separator, so a test appends just the file name to get a document path.
constexpr const char* kPictures = "\\My Documents\\My Pictures\\";
// Dumps list a message box as its caption, a colon and its text, so one string checks both.
constexpr const char* kOpenError = "Open File Error: Unable to open the file.";
constexpr const char* kSaveError = "Save File Error: Unable to save the file.";

// In Save File As, whose name field holds the suggested "Image": the name
// typed over it, then the type list moved `typeSteps` entries from the
// preselected one (Bitmap, Jpeg, Png, Gif).
std::string NameAndType(const std::string& name, int typeSteps = 0) {
    // Five BACKs erase exactly the five letters of "Image". A longer suggested name would leave
    // letters in front of the typed one.
    std::string keys = "key BACK 5\ntype " + name + "\n";
    // The focus goes from the name through the folder and location lists to the type list, hence
    // three DOWNs; RIGHT then moves the selection there. With no steps the focus stays in the name
    // field and the preselected type is kept.
    if (typeSteps > 0) keys += "key DOWN 3\nkey RIGHT " + std::to_string(typeSteps) + "\n";
    return keys;
}

// Tells the format from the first two bytes alone, never from the name, so a file with the wrong
// content behind its extension is noticed. Fewer than two bytes give an empty string, which
// matches no expected format.
std::string Magic(const fs::path& file) {
    testing_support::Bytes bytes = testing_support::ReadBytes(file);
    if (bytes.size() < 2) return "";
    if (bytes[0] == 'B' && bytes[1] == 'M') return "BMP";
    if (bytes[0] == 0xFF && bytes[1] == 0xD8) return "JPEG";
    if (bytes[0] == 0x89 && bytes[1] == 'P') return "PNG";
    if (bytes[0] == 'G' && bytes[1] == 'I') return "GIF";
    return "other";
}

// Creates the folder as well as naming it, so tests can put files there before the program's first
// start, and can list it afterwards even if the program wrote nothing.
fs::path PicturesFolder(const ProgramRun& run) {
    fs::path folder = run.DeviceFile("\\My Documents\\My Pictures");
    fs::create_directories(folder);
    return folder;
}

TEST(DocumentsRun, SaveOfANewPictureAsksForANameInThePicturesFolder) {
    struct Case {
        const char* what;
        std::string before;  // commands before the Save
        const char* path;
        long long type;
    };
    // The second case leaves old.jpg behind, which does not clash with the suggested Image.jpg, so
    // no overwrite question is expected in either case.
    const Case cases[] = {
        {"first start", "", "\\My Documents\\My Pictures\\Image.bmp", 1},
        // New keeps the last document's type, which Save As preselects.
        {"after a JPEG", std::string(kSaveAs) + NameAndType("old", 1) + "key SOFT1\n" + kNew + "key ENTER\n",
         "\\My Documents\\My Pictures\\Image.jpg", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        // The first SOFT1 is Save in the main window, which opens the dialog as the picture has no
        // path. The dump is taken while the dialog is open, and the second SOFT1 accepts it.
        auto result = run.Run(c.before + "key SOFT1\n" + run.DumpTo("dialog.json") + "key SOFT1\ndump DUMP\n");
        ASSERT_EQ(result.status, 0) << result.output;
        Dump dialog = run.ReadDump("dialog.json");
        EXPECT_EQ(dialog.Text("activeTitle"), "Save File As");
        EXPECT_EQ(dialog.Text("softKey1"), "Save");
        EXPECT_EQ(dialog.Text("softKey2"), "Cancel");
        // Accepted untouched, the fields give the suggested name, folder,
        // location and type.
        Dump after = run.LastDump();
        EXPECT_EQ(after.Text("documentPath"), c.path);
        EXPECT_EQ(after.Number("documentType"), c.type);
        EXPECT_TRUE(after.Texts("messageBoxes").empty());
        // Checks the content too: a file with the right name could still have been written by the
        // wrong encoder.
        EXPECT_EQ(Magic(run.DeviceFile(c.path)), c.type == 1 ? "BMP" : "JPEG");
    }
}

TEST(DocumentsRun, TheFileIsWrittenInTheFormatItsExtensionNames) {
    struct Case {
        const char* name;
        int typeSteps;
        const char* file;
        long long type;
        const char* format;
    };
    // The expected type is one more than the steps, because the dialog stores its list index plus
    // one in nFilterIndex. Two steps from Bitmap reach index 2, which adds ".png" and gives type
    // 3.
    const Case cases[] = {
        {"photo.jpg", 0, "photo.jpg.bmp", 1, "BMP"},  // the type's extension is always appended
        {"j", 1, "j.jpg", 2, "JPEG"},
        {"p", 2, "p.png", 3, "PNG"},
        {"g", 3, "g.gif", 4, "GIF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ProgramRun run;
        auto result = run.Run(std::string(kSaveAs) + NameAndType(c.name, c.typeSteps) + "key SOFT1\ndump DUMP\n");
        ASSERT_EQ(result.status, 0) << result.output;
        Dump dump = run.LastDump();
        EXPECT_EQ(dump.Text("documentPath"), std::string(kPictures) + c.file);
        EXPECT_EQ(dump.Number("documentType"), c.type);
        EXPECT_EQ(Magic(run.DeviceFile(std::string(kPictures) + c.file)), c.format);
    }
}

// The mean colour of each 4 x 4 square, which dithering keeps close.
int WorstSquareMeanDistance(const Image& a, const Image& b) {
    int worst = 0;
    // Only full squares are compared; up to three rows or columns left at the bottom or right edge
    // are ignored. The 64 x 48 picture used here divides evenly.
    for (int top = 0; top + 4 <= a.height; top += 4) {
        for (int left = 0; left + 4 <= a.width; left += 4) {
            // Takes blue, green and red in turn, so an error in one channel cannot be hidden by
            // another.
            for (int shift = 0; shift < 24; shift += 8) {
                int sum = 0;
                for (int y = top; y < top + 4; ++y)
                    for (int x = left; x < left + 4; ++x)
                        sum += static_cast<int>((a.At(x, y) >> shift & 0xFF)) -
                               static_cast<int>(b.At(x, y) >> shift & 0xFF);
                // The differences are summed with their signs, so dithering errors cancel: eight
                // pixels 12 too bright and eight 12 too dark sum to 0. The division drops the
                // remainder, so a sum of 143 still counts as 8 while 144 counts as 9.
                worst = std::max(worst, std::abs(sum) / 16);
            }
        }
    }
    return worst;
}

TEST(DocumentsRun, SavedPngAndGifFilesAreWhatAnotherDecoderReads) {
    Image few{18, 12, {}};
    Image many{64, 48, {}};
    for (Image* image : {&few, &many}) image->pixels.resize(static_cast<size_t>(image->width) * image->height);
    // Blocks of 6 x 4 pixels, three across and three down, give nine flat colours from 0x000040 to
    // 0xFEFE40. They fit a GIF palette, so the file can be expected to match exactly.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 18; ++x) few.pixels[y * 18 + x] = (x / 6) * 0x7F0000 + (y / 4) * 0x007F00 + 0x40;
    // Red follows the column (0 to 252) and green the row (0 to 235), so each of the 64 x 48 =
    // 3072 pixels has a colour of its own, far more than the 256 a GIF palette holds.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) many.pixels[y * 64 + x] = uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | 100;
    const struct {
        const char* what;
        const Image& source;
        int typeSteps;
        const char* file;
        const char* format;
        long long type;
        bool exact;
    } cases[] = {
        {"PNG, many colours", many, 2, "out.png", "PNG", 3, true},
        {"GIF, 27 colours", few, 3, "out.gif", "GIF", 4, true},
        {"GIF, 3072 colours", many, 3, "out.gif", "GIF", 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        fs::path source = run.File("source.bmp");
        testing_support::WriteBmp(source, c.source);
        // The source picture comes in through the command line. It is a BMP, so Bitmap is
        // preselected and the steps count from there.
        auto result = run.Run(std::string(kSaveAs) + NameAndType("out", c.typeSteps) + "key SOFT1\ndump DUMP\n",
                              {source.string()});
        ASSERT_EQ(result.status, 0) << result.output;
        Dump dump = run.LastDump();
        EXPECT_EQ(dump.Text("documentPath"), std::string(kPictures) + c.file);
        EXPECT_EQ(dump.Number("documentType"), c.type);
        std::string format;
        // The file is read by Pillow rather than by the program, so an encoder and decoder that
        // share a mistake cannot pass together.
        Image back = testing_support::ReadWithPillow(run.DeviceFile(std::string(kPictures) + c.file), &format);
        EXPECT_EQ(format, c.format);
        ASSERT_EQ(back.width, c.source.width);
        ASSERT_EQ(back.height, c.source.height);
        if (c.exact) {
            EXPECT_EQ(testing_support::DifferentPixels(back, c.source), 0);
        } else {
            // A picture with more colours than the palette cannot come back exactly. Instead it
            // must use at most 256 colours and stay close to the source in each square.
            std::vector<uint32_t> colours = back.pixels;
            std::sort(colours.begin(), colours.end());
            // std::unique drops only neighbouring repeats, so the sort before it is what makes
            // this a count of distinct colours.
            EXPECT_LE(std::unique(colours.begin(), colours.end()) - colours.begin(), 256);
            EXPECT_LE(WorstSquareMeanDistance(back, c.source), 8);
        }
    }
}

// A PNG and a GIF as libpng and giflib write them, opened from each way in:
// the command line, the Open picker, Paste From and a hand-over; the
// program's picture is the grid Pillow reads from the same file.
TEST(DocumentsRun, PngAndGifFilesOpenFromEveryWayIn) {
    // The factors make neighbouring pixels and the three channels differ, so a swapped channel or
    // a shifted row shows up as different pixels. The remainder keeps each sample within 8 bits.
    auto sample = [](int x, int y, int c) -> uint16_t {
        return static_cast<uint16_t>((x * 23 + y * 41 + c * 80) % 256);
    };
    // The indices run through 0, 1 and 2 along the diagonals, matching the three palette entries
    // given to EncodeGif below.
    testing_support::GifFrame frame{0, 0, 13, 7, [](int x, int y) { return (x + y) % 3; }, {}};
    const struct {
        const char* name;
        testing_support::Bytes bytes;
        long long type;
    } files[] = {
        {"p.png", testing_support::EncodePng(13, 7, {PNG_COLOR_TYPE_RGB, 8, true, {}, {}}, sample), 3},
        {"g.gif", testing_support::EncodeGif(13, 7, {0xFF8000, 0x0080FF, 0x202020}, {frame}), 4},
    };
    // In both pickers ENTER alone is enough, because the folder holds just the one file under
    // test. NAME in the hand-over script is a placeholder that the loop replaces with the file's
    // name.
    const struct {
        const char* way;
        std::string script;
        bool commandLine;
        bool paste;
    } ways[] = {
        {"command line", "", true, false},
        {"Open", kOpen + "key ENTER\n", false, false},
        {"Paste From", kPasteFrom + "key ENTER\n", false, true},
        {"hand-over", "open \\My Documents\\My Pictures\\NAME\n", false, false},
    };
    for (const auto& file : files) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(file.name) + " by " + way.way);
            ProgramRun run;
            fs::path path = PicturesFolder(run) / file.name;
            testing_support::WriteBytes(path, file.bytes);
            std::string script = way.script;
            if (size_t at = script.find("NAME"); at != std::string::npos) script.replace(at, 4, file.name);
            // The picture is written out after the file has come in, by whichever way, so one
            // comparison serves all but the paste.
            auto result =
                run.Run(script + "picture " + run.File("picture.bmp").string() + "\ndump DUMP\n",
                        way.commandLine ? std::vector<std::string>{path.string()} : std::vector<std::string>{});
            ASSERT_EQ(result.status, 0) << result.output;
            Dump dump = run.LastDump();
            EXPECT_TRUE(dump.Texts("messageBoxes").empty());
            std::string format;
            Image expected = testing_support::ReadWithPillow(path, &format);
            // Stops here if the reference picture is not the expected one, before the program's
            // result is measured against it.
            ASSERT_EQ(expected.width, 13);
            // A paste floats above the picture instead of replacing it, so the picture on disk is
            // not the file's grid and the document type does not follow the file. Only the
            // floating size is compared.
            if (way.paste) {
                EXPECT_EQ(dump.Number("pasteWidth"), 13);
                EXPECT_EQ(dump.Number("pasteHeight"), 7);
                continue;
            }
            EXPECT_EQ(dump.Number("documentType"), file.type);
            EXPECT_EQ(testing_support::DifferentPixels(testing_support::ReadBmp(run.File("picture.bmp")), expected), 0);
        }
    }
}

TEST(DocumentsRun, SaveOfAJpegDocumentWritesJpegToTheSamePathWithoutAsking) {
    ProgramRun run;
    // Save As j.jpg on the white picture, then a stroke and Save.
    auto result = run.Run(std::string(kSaveAs) + NameAndType("j", 1) + "key SOFT1\n" + run.DumpTo("start.json") +
                          "key ENTER\nkey RIGHT 8\nkey ENTER\nkey SOFT1\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    Dump dump = run.LastDump();
    EXPECT_EQ(dump.Text("activeTitle"), "Tintora");
    EXPECT_EQ(dump.Text("documentPath"), "\\My Documents\\My Pictures\\j.jpg");
    EXPECT_EQ(dump.Number("documentType"), 2);
    EXPECT_TRUE(dump.Texts("messageBoxes").empty());
    fs::path file = run.DeviceFile("\\My Documents\\My Pictures\\j.jpg");
    ASSERT_EQ(Magic(file), "JPEG");
    // Exactly one file means that the second save went over j.jpg and did not leave another file
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);

    // The saved file holds the stroke: read back through the program.
    Dump start = run.ReadDump("start.json");
    // A second run with its own folders opens the saved file, so the picture can only come from
    // the file and not from anything the first run kept.
    ProgramRun reader;
    auto read = reader.Run(reader.PictureTo("back.bmp") + "dump DUMP\n", {file.string()});
    ASSERT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(reader.LastDump().Number("documentType"), 2);
    Image back = testing_support::ReadBmp(reader.File("back.bmp"));
    ASSERT_EQ(back.width, start.Number("pictureWidth"));
    // The position was dumped after Save As but before the stroke, so it is the stroke's left end.
    // Eight steps right draw x to x + 7, and x + 4 lies well inside that.
    int x = static_cast<int>(start.Number("cursorX")), y = static_cast<int>(start.Number("cursorY"));
    auto luma = [](uint32_t c) { return ((c >> 16) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3; };
    // JPEG does not keep exact colours, so the stroke only has to be clearly dark, and a point six
    // rows below it, off the stroke, clearly light.
    EXPECT_LT(luma(back.At(x + 4, y)), 128u) << std::hex << back.At(x + 4, y);
    EXPECT_GT(luma(back.At(x + 4, y + 6)), 200u) << std::hex << back.At(x + 4, y + 6);
}

TEST(DocumentsRun, OpenTriesBmpFirstWhateverTheName) {
    // A JPEG file as the program writes it.
    ProgramRun maker;
    // Made by the program itself, so the test needs no JPEG file of its own. The picture is the
    // untouched one of a first start, 240 pixels wide.
    auto made = maker.Run(std::string(kSaveAs) + NameAndType("j", 1) + "key SOFT1\n");
    ASSERT_EQ(made.status, 0) << made.output;
    fs::path jpeg = maker.DeviceFile("\\My Documents\\My Pictures\\j.jpg");
    ASSERT_EQ(Magic(jpeg), "JPEG");

    struct Case {
        const char* what;
        const char* name;
        long long type;
        int width;
    };
    // The content decides the type and the name does not: the BMP data gives type 1 under ".jpg",
    // and the JPEG data gives type 2 under ".bmp". The differing widths, 7 and 240, prove which
    // data was read.
    const Case cases[] = {
        {"BMP data named .jpg", "photo.jpg", 1, 7},
        {"JPEG data named .bmp", "photo.bmp", 2, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        if (c.type == 1) {
            testing_support::WriteBmp(PicturesFolder(run) / c.name, testing_support::Filled(7, 5, 0x00FF00));
        } else {
            fs::copy_file(jpeg, PicturesFolder(run) / c.name);
        }
        auto result = run.Run(std::string(kOpen) + run.DumpTo("picker.json") + "key ENTER\ndump DUMP\n");
        ASSERT_EQ(result.status, 0) << result.output;
        EXPECT_EQ(run.ReadDump("picker.json").Text("softKey1"), "Open");
        Dump dump = run.LastDump();
        EXPECT_EQ(dump.Number("pictureWidth"), c.width);
        EXPECT_EQ(dump.Number("documentType"), c.type);
        // The name is kept as it is on disk, even where its extension disagrees with the type
        // found.
        EXPECT_EQ(dump.Text("documentPath"), std::string(kPictures) + c.name);
        EXPECT_EQ(dump.Number("scrollX"), 0);
        // The cursor goes to the middle of the view, not of the picture, which at 7 pixels can be
        // far narrower than that.
        EXPECT_EQ(dump.Number("cursorX"), dump.Number("clientWidth") / 2);
        EXPECT_TRUE(dump.Texts("messageBoxes").empty());
    }
}

TEST(DocumentsRun, APictureHandedInIsNotSavedOverTheDocumentItReplaced) {
    ProgramRun run;
    fs::path pictures = PicturesFolder(run);
    testing_support::WriteBmp(pictures / "a.bmp", testing_support::Filled(7, 5, 0x00FF00));
    testing_support::WriteBmp(pictures / "b.bmp", testing_support::Filled(9, 6, 0x0000FF));
    // Taken before the program starts, so the comparison at the end covers the whole run.
    std::vector<uint8_t> before = testing_support::ReadBytes(pictures / "a.bmp");
    // ENTER in the picker takes a.bmp, as the first dump confirms; then b.bmp is handed over and
    // Save is pressed. With a path still held from a.bmp, that Save would write over it without
    // asking. SOFT2 cancels the dialog that has to appear instead.
    auto result = run.Run(std::string(kOpen) + "key ENTER\n" + run.DumpTo("opened.json") + "open " + kPictures +
                          "b.bmp\nkey SOFT1\n" + run.DumpTo("save.json") + "key SOFT2\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(run.ReadDump("opened.json").Text("documentPath"), std::string(kPictures) + "a.bmp");
    EXPECT_EQ(run.ReadDump("save.json").Text("activeTitle"), "Save File As");
    Dump dump = run.LastDump();
    // The width of b.bmp shows that the hand-over did replace the picture, so the path was dropped
    // for that reason.
    EXPECT_EQ(dump.Number("pictureWidth"), 9);
    EXPECT_EQ(dump.Text("documentPath"), "null");
    EXPECT_EQ(testing_support::ReadBytes(pictures / "a.bmp"), before);
}

TEST(DocumentsRun, AFailedWriteShowsTheSaveErrorAndKeepsThePath) {
    ProgramRun run;
    // A name the file system refuses, under the Jpeg type.
    auto result = run.Run(std::string(kSaveAs) + NameAndType("a<b", 1) + "key SOFT1\n" + run.DumpTo("box.json") +
                          "key ENTER\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(run.ReadDump("box.json").Text("activeTitle"), "Save File Error");
    Dump dump = run.LastDump();
    EXPECT_EQ(dump.Texts("messageBoxes"), std::vector<std::string>{kSaveError});
    // The path is taken only after a successful write. Here there was none before, so it stays
    // null, and a later Save would ask for a name again.
    EXPECT_EQ(dump.Text("documentPath"), "null");
    EXPECT_EQ(dump.Number("documentType"), 2);  // the type entry is taken before the write
    // A refused name must not leave a partial or differently named file behind.
    EXPECT_TRUE(fs::is_empty(PicturesFolder(run)));
}

TEST(DocumentsRun, NewPictureSmallerThanTheViewPutsTheCursorBelowIt) {
    ProgramRun run;
    // Four BACKs clear any suggested number of up to four digits, and DOWN goes from the width
    // field to the height field.
    auto result = run.Run(std::string(kNew) + "key BACK 4\ntype 200\nkey DOWN\nkey BACK 4\ntype 50\nkey ENTER\n" +
                          run.DumpTo("new.json") + "key RIGHT\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    Dump made = run.ReadDump("new.json");
    EXPECT_EQ(made.Number("pictureWidth"), 200);
    EXPECT_EQ(made.Number("pictureHeight"), 50);
    EXPECT_EQ(made.Number("cursorX"), 100);
    // Row 100 lies beneath a picture of 50 rows, so the cursor starts outside it. The first step
    // right moves the column to 101 and also brings the row back inside the picture.
    EXPECT_EQ(made.Number("cursorY"), 100);
    EXPECT_EQ(made.Text("documentPath"), "null");
    Dump moved = run.LastDump();
    EXPECT_EQ(moved.Number("cursorX"), 101);
    EXPECT_LT(moved.Number("cursorY"), 50);
}

TEST(DocumentsRun, NewImageDialogTakesUpTo1024x768AndRefusesTheRest) {
    ProgramRun run;
    // width, height as typed over the suggested values; each is refused.
    const std::pair<const char*, const char*> refused[] = {{"1025", "768"}, {"1024", "769"}, {"", "768"}, {"0", "1"}};
    std::string script = kNew;
    for (const auto& [w, h] : refused) {
        // UP returns from the height field, where the round before ended, to the width field. An
        // empty width sends no "type" line at all, so the field simply stays cleared. The last
        // ENTER closes the message box.
        script += std::string("key UP\nkey BACK 4\n") + (*w ? "type " + std::string(w) + "\n" : "") +
                  "key DOWN\nkey BACK 4\ntype " + h + "\nkey ENTER\n" +
                  run.DumpTo(std::string("box") + w + "x" + h + ".json") + "key ENTER\n";
    }
    script += run.DumpTo("still.json");
    // Letters cannot be typed: "1a0b2c4" is 1024.
    script += "key UP\nkey BACK 4\ntype 1a0b2c4\nkey DOWN\nkey BACK 4\ntype 7x6y8\nkey ENTER\ndump DUMP\n";
    auto result = run.Run(script);
    ASSERT_EQ(result.status, 0) << result.output;
    for (const auto& [w, h] : refused) {
        SCOPED_TRACE(std::string(w) + " x " + h);
        EXPECT_EQ(Dump::Read(run.File(std::string("box") + w + "x" + h + ".json")).Text("activeTitle"),
                  "Incorrect value");
    }
    Dump still = run.ReadDump("still.json");
    EXPECT_EQ(still.Text("activeTitle"), "New Image");
    // One identical message for each refused pair, and nothing more: the dialog stays open after
    // each of them.
    EXPECT_EQ(still.Texts("messageBoxes"),
              std::vector<std::string>(std::size(refused),
                                       "Incorrect value: The image cannot be larger than 1024x768 pixels."));
    // A new picture fills the view, so equal widths show that none of the refused sizes replaced
    // the first picture.
    EXPECT_EQ(still.Number("pictureWidth"), still.Number("clientWidth"));
    Dump dump = run.LastDump();
    EXPECT_EQ(dump.Text("activeTitle"), "Tintora");
    EXPECT_EQ(dump.Number("pictureWidth"), 1024);
    EXPECT_EQ(dump.Number("pictureHeight"), 768);
}

TEST(DocumentsRun, CopyToWritesExactlyTheSelectionAndBecomesTheDocument) {
    ProgramRun run;
    // A stroke of four pixels from the start (four steps: a one-pixel line
    // leaves out its last point); a 3 x 2 selection whose first two pixels
    // are on its last two; then a 1 x 1 one on its last pixel.
    auto result =
        run.Run(run.DumpTo("start.json") + "key ENTER\nkey RIGHT 4\nkey ENTER\n" +
                "key 1\nkey LEFT 2\nkey ENTER\nkey RIGHT 2\nkey DOWN\n" + kCopyTo + run.DumpTo("dropped.json") +
                NameAndType("sel") + "key SOFT1\n" + "key UP\nkey LEFT\nkey ENTER\n" + kCopyTo + NameAndType("dot") +
                "key SOFT1\n" + run.DumpTo("copied.json") + "key SOFT1\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    // Dumped while Save File As is open, which shows that the selection is dropped before the name
    // is asked for and not after the file is written.
    EXPECT_FALSE(run.ReadDump("dropped.json").Flag("active"));

    Image sel = testing_support::ReadBmp(run.DeviceFile("\\My Documents\\My Pictures\\sel.bmp"));
    ASSERT_EQ(sel.width, 3);
    ASSERT_EQ(sel.height, 2);
    // With the stroke starting at column s, it covers s to s + 3 and leaves the cursor at s + 4.
    // LEFT 2 puts the anchor on s + 2, so the first row holds s + 2 and s + 3 in black and s + 4
    // in white; the second row lies under the stroke and is white.
    EXPECT_EQ(sel.pixels, (std::vector<uint32_t>{0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));

    Dump copied = run.ReadDump("copied.json");
    // The second copy replaces the first as the document, so the path is that of the last file
    // written.
    EXPECT_EQ(copied.Text("documentPath"), "\\My Documents\\My Pictures\\dot.bmp");
    EXPECT_EQ(copied.Number("documentType"), 1);
    EXPECT_TRUE(copied.Texts("messageBoxes").empty());

    // Save wrote the whole picture over the 1 x 1 file, without asking.
    Dump dump = run.LastDump();
    EXPECT_EQ(dump.Text("activeTitle"), "Tintora");
    EXPECT_EQ(dump.Text("documentPath"), "\\My Documents\\My Pictures\\dot.bmp");
    Image whole = testing_support::ReadBmp(run.DeviceFile("\\My Documents\\My Pictures\\dot.bmp"));
    EXPECT_EQ(whole.width, dump.Number("pictureWidth"));
    EXPECT_EQ(whole.height, dump.Number("pictureHeight"));
    Dump start = run.ReadDump("start.json");
    // Column s + 3 is the last pixel of the stroke, the same one that was the 1 x 1 copy, now
    // found at its place in the whole picture.
    EXPECT_EQ(whole.At(static_cast<int>(start.Number("cursorX")) + 3, static_cast<int>(start.Number("cursorY"))), 0u);
}

TEST(DocumentsRun, CopyToOfASinglePixelWritesA1x1Picture) {
    ProgramRun run;
    // The first two ENTERs put the pen down and up without a step and leave a dot. The third sets
    // the anchor, and as the cursor does not move, anchor and cursor are the same pixel.
    auto result = run.Run("key ENTER\nkey ENTER\nkey 1\nkey ENTER\n" + std::string(kCopyTo) + NameAndType("one") +
                          "key SOFT1\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    Image one = testing_support::ReadBmp(run.DeviceFile("\\My Documents\\My Pictures\\one.bmp"));
    ASSERT_EQ(one.width, 1);
    ASSERT_EQ(one.height, 1);
    EXPECT_EQ(one.At(0, 0), 0u);  // the pen's dot under the cursor
}

TEST(DocumentsRun, CopyToOfASelectionMadeWhileScrollingIsThePictureThere) {
    ProgramRun run;
    // A 1024 x 768 picture with a stroke beyond the first view; a selection
    // started there and stretched while the view scrolls on.
    auto result =
        run.Run(std::string(kNew) + "key BACK 4\ntype 1024\nkey DOWN\nkey BACK 4\ntype 768\nkey ENTER\n" +
                "hold RIGHT 60\nkey ENTER\nhold RIGHT 30\nkey DOWN 3\nkey ENTER\n" +
                "key 1\nkey LEFT 40\nkey UP 5\nkey ENTER\nhold RIGHT 50\nhold DOWN 10\n" + run.DumpTo("held.json") +
                kCopyTo + NameAndType("sel") + "key SOFT1\n" + run.PictureTo("whole.bmp"));
    ASSERT_EQ(result.status, 0) << result.output;
    Dump held = run.ReadDump("held.json");
    // Without scrolling, view and picture positions would be equal and the test would prove
    // nothing.
    ASSERT_GT(held.Number("scrollX"), 0);
    // Anchor and cursor are dumped relative to the view, so the scroll offset is added to get a
    // place in the picture. The smaller of the two is the left edge, whichever way the selection
    // was stretched.
    int left = static_cast<int>(held.Number("scrollX") + std::min(held.Number("anchorX"), held.Number("cursorX")));
    int top = static_cast<int>(held.Number("scrollY") + std::min(held.Number("anchorY"), held.Number("cursorY")));
    // Both ends belong to the selection, hence the extra one: an anchor at 10 and a cursor at 12
    // make a width of 3.
    int width = static_cast<int>(std::abs(held.Number("anchorX") - held.Number("cursorX")) + 1);
    int height = static_cast<int>(std::abs(held.Number("anchorY") - held.Number("cursorY")) + 1);
    Image whole = testing_support::ReadBmp(run.File("whole.bmp"));
    Image sel = testing_support::ReadBmp(run.DeviceFile("\\My Documents\\My Pictures\\sel.bmp"));
    ASSERT_EQ(sel.width, width);
    ASSERT_EQ(sel.height, height);
    Image there = testing_support::Crop(whole, left, top, width, height);
    // Makes sure the area holds part of the stroke, as two blank areas would match even if the
    // copy came from the wrong place.
    EXPECT_GT(std::count(there.pixels.begin(), there.pixels.end(), 0u), 10);  // the stroke runs through it
    EXPECT_EQ(testing_support::DifferentPixels(sel, there), 0);
}

TEST(DocumentsRun, CopyToWithoutAHeldSelectionShowsTheSaveError) {
    // No selection tool; the tool chosen but no anchor set; and a selection already finished by a
    // second ENTER. None of them is a selection being held, which is what Copy To needs.
    for (const char* before : {"", "key 1\n", "key 1\nkey ENTER\nkey RIGHT\nkey ENTER\n"}) {
        SCOPED_TRACE(before);
        ProgramRun run;
        auto result = run.Run(std::string(before) + kCopyTo + run.DumpTo("box.json") + "key ENTER\ndump DUMP\n");
        ASSERT_EQ(result.status, 0) << result.output;
        // The error comes at once, in place of the Save File As dialog, so the user is not asked
        // for a name in vain.
        EXPECT_EQ(run.ReadDump("box.json").Text("activeTitle"), "Save File Error");
        Dump dump = run.LastDump();
        EXPECT_EQ(dump.Texts("messageBoxes"), std::vector<std::string>{kSaveError});
        EXPECT_EQ(dump.Text("activeTitle"), "Tintora");
        EXPECT_EQ(dump.Text("documentPath"), "null");
    }
}

TEST(DocumentsRun, PasteFromFloatsTheFileAndMakesItTheDocument) {
    ProgramRun run;
    testing_support::WriteBmp(PicturesFolder(run) / "a.bmp", testing_support::Filled(7, 5, 0x0000FF));
    auto result = run.Run(std::string(kPasteFrom) + "key ENTER\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    Dump dump = run.LastDump();
    EXPECT_TRUE(dump.Flag("pasteMode"));
    // The pasted file ends up in tool 0, with the size of the file and not of the picture.
    EXPECT_EQ(dump.Number("tool"), 0);
    EXPECT_EQ(dump.Number("pasteWidth"), 7);
    EXPECT_EQ(dump.Number("pasteHeight"), 5);
    EXPECT_EQ(dump.Text("documentPath"), "\\My Documents\\My Pictures\\a.bmp");
    EXPECT_EQ(dump.Number("documentType"), -1);  // the picture's type is not the pasted file's
    // The picture beneath still has the width of the view, so the 7 x 5 file floats over it and
    // has not replaced it.
    EXPECT_EQ(dump.Number("pictureWidth"), dump.Number("clientWidth"));
}

TEST(DocumentsRun, AnUnreadableFileShowsTheOpenErrorAndChangesNothing) {
    for (const std::string& command : {kOpen, kPasteFrom}) {
        SCOPED_TRACE(command);
        ProgramRun run;
        // The stream is a temporary that is closed at the end of this statement, so the text is on
        // disk before the program starts.
        std::ofstream(PicturesFolder(run) / "bad.bmp") << "not a picture";
        auto result = run.Run(run.DumpTo("before.json") + command + "key ENTER\n" + run.DumpTo("box.json") +
                              "key ENTER\ndump DUMP\n");
        ASSERT_EQ(result.status, 0) << result.output;
        EXPECT_EQ(run.ReadDump("box.json").Text("activeTitle"), "Open File Error");
        Dump before = run.ReadDump("before.json");
        Dump dump = run.LastDump();
        EXPECT_EQ(dump.Texts("messageBoxes"), std::vector<std::string>{kOpenError});
        EXPECT_FALSE(dump.Flag("pasteMode"));
        // Compared with a dump of the same run rather than with fixed numbers, so the test does
        // not depend on the size of the view or on what a first start sets.
        for (const char* key : {"tool", "pictureWidth", "pictureHeight", "pasteWidth", "pasteHeight", "cursorX",
                                "cursorY", "documentType"}) {
            EXPECT_EQ(dump.Number(key), before.Number(key)) << key;
        }
        EXPECT_EQ(dump.Text("documentPath"), "null");
    }
}

TEST(DocumentsRun, CancellingTheBrowserShowsNothingAndChangesNothing) {
    // "Save" belongs here because a picture without a path opens the same dialog as Save As. In
    // the Open picker, Back has to act like Cancel.
    const std::pair<const char*, std::string> cases[] = {
        {"Open", std::string(kOpen) + "key SOFT2\n"},
        {"Open, Back", std::string(kOpen) + "key BACK\n"},
        {"Save As", std::string(kSaveAs) + "key SOFT2\n"},
        {"Save", "key SOFT1\nkey SOFT2\n"},
        {"Paste From", std::string(kPasteFrom) + "key SOFT2\n"},
    };
    for (const auto& [what, keys] : cases) {
        SCOPED_TRACE(what);
        ProgramRun run;
        fs::path pictures = PicturesFolder(run);
        testing_support::WriteBmp(pictures / "a.bmp", testing_support::Filled(7, 5, 0x0000FF));
        auto result = run.Run(run.DumpTo("before.json") + keys + "dump DUMP\n");
        ASSERT_EQ(result.status, 0) << result.output;
        Dump before = run.ReadDump("before.json");
        Dump dump = run.LastDump();
        EXPECT_EQ(dump.Text("activeTitle"), "Tintora");
        EXPECT_TRUE(dump.Texts("messageBoxes").empty());
        EXPECT_FALSE(dump.Flag("pasteMode"));
        for (const char* key : {"tool", "pictureWidth", "pictureHeight", "pasteWidth", "pasteHeight", "documentType"}) {
            EXPECT_EQ(dump.Number(key), before.Number(key)) << key;
        }
        EXPECT_EQ(dump.Text("documentPath"), "null");
        // Only a.bmp may be in the folder: a cancelled save writes nothing, not even an empty
        // file.
        EXPECT_EQ(std::distance(fs::directory_iterator(pictures), fs::directory_iterator()), 1);
    }
}

TEST(DocumentsRun, CancellingCopyToLeavesTheSelectionDropped) {
    ProgramRun run;
    // ENTER and two steps right hold a selection three pixels wide when Copy To is chosen. It is
    // dropped before the dialog opens, and cancelling does not bring it back.
    auto result = run.Run("key 1\nkey ENTER\nkey RIGHT 2\n" + std::string(kCopyTo) + "key SOFT2\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    Dump dump = run.LastDump();
    EXPECT_FALSE(dump.Flag("active"));
    EXPECT_EQ(dump.Number("tool"), 0);
    EXPECT_TRUE(dump.Texts("messageBoxes").empty());
    EXPECT_EQ(dump.Text("documentPath"), "null");
    EXPECT_TRUE(fs::is_empty(PicturesFolder(run)));
}

TEST(DocumentsRun, AnsweringNoToAQuestionKeepsSaveFileAsOpen) {
    struct Case {
        const char* what;
        std::string keys;  // in Save File As, before Save
        const char* question;
    };
    // For the first case Image.bmp already exists under the suggested name. For the second, DOWN 2
    // reaches the location list and RIGHT selects the card, where neither the file nor the folders
    // exist, so only the folder question comes up.
    const Case cases[] = {
        {"overwrite", "", "Save As: The file already exists. Would you like to overwrite the current file?"},
        {"missing folder", "key DOWN 2\nkey RIGHT\n",
         "Save As: The folder does not exist. Would you like to create the folder?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        fs::path card = run.File("card");
        fs::create_directories(card);
        std::ofstream(PicturesFolder(run) / "Image.bmp") << "old";
        // SOFT1 opens the dialog, and after the case's keys a second one confirms it. The first
        // SOFT2 answers No, and the last one cancels the dialog that must still be open.
        auto result = run.Run("key SOFT1\n" + c.keys + "key SOFT1\n" + run.DumpTo("question.json") + "key SOFT2\n" +
                                  run.DumpTo("answered.json") + "key SOFT2\ndump DUMP\n",
                              {"--mount", "\\Storage Card=" + card.string()});
        ASSERT_EQ(result.status, 0) << result.output;
        // The question has the caption "Save As" and the dialog the title "Save File As", which is
        // how the dumps tell the two windows apart.
        EXPECT_EQ(run.ReadDump("question.json").Text("activeTitle"), "Save As");
        Dump answered = run.ReadDump("answered.json");
        EXPECT_EQ(answered.Text("activeTitle"), "Save File As");
        EXPECT_EQ(answered.Texts("messageBoxes"), std::vector<std::string>{c.question});
        Dump dump = run.LastDump();
        EXPECT_EQ(dump.Text("documentPath"), "null");
        // Three bytes are the "old" written above, so the file was not touched.
        EXPECT_EQ(testing_support::ReadBytes(PicturesFolder(run) / "Image.bmp").size(), 3u);
        EXPECT_TRUE(fs::is_empty(card));
    }
}

TEST(DocumentsRun, SaveOnAStorageCardWritesIntoItsHostFolder) {
    ProgramRun run;
    fs::path card = run.File("card");
    fs::create_directories(card);
    // Location: the card; Save; Yes to creating its folders.
    auto result = run.Run("key SOFT1\nkey DOWN 2\nkey RIGHT\nkey SOFT1\nkey ENTER\ndump DUMP\n",
                          {"--mount", "\\Storage Card=" + card.string()});
    ASSERT_EQ(result.status, 0) << result.output;
    Dump dump = run.LastDump();
    EXPECT_EQ(dump.Text("documentPath"), "\\Storage Card\\My Documents\\My Pictures\\Image.bmp");
    // Read from the host side of the mount, so the file must really be on the card and not in the
    // device's own documents folder.
    Image saved = testing_support::ReadBmp(card / "My Documents" / "My Pictures" / "Image.bmp");
    EXPECT_EQ(saved.width, dump.Number("pictureWidth"));
    EXPECT_EQ(saved.height, dump.Number("pictureHeight"));
}

TEST(DocumentsRun, PropertiesShowTheDocumentsNamePathSizeAndType) {
    const struct {
        int typeSteps;
        const char16_t* path;
        int type;
    } cases[] = {
        {1, u"\\My Documents\\photo.jpg", IMAGE_TYPE_JPEG},
        {2, u"\\My Documents\\photo.png", IMAGE_TYPE_PNG},
        {3, u"\\My Documents\\photo.gif", IMAGE_TYPE_GIF},
    };
    for (const auto& c : cases) {
        // Copies each UTF-16 unit into one char, which works because these paths are plain ASCII.
        std::string narrow(c.path, c.path + std::char_traits<char16_t>::length(c.path));
        SCOPED_TRACE(narrow);
        ProgramRun run;
        // A new 640 x 480 picture saved as \My Documents\photo with the type
        // (folder "None"), then Properties.
        auto result =
            run.Run(std::string(kNew) + "key BACK 4\ntype 640\nkey DOWN\nkey BACK 4\ntype 480\nkey ENTER\n" + kSaveAs +
                    "key BACK 5\ntype photo\nkey DOWN\nkey LEFT\nkey DOWN 2\nkey RIGHT " + std::to_string(c.typeSteps) +
                    "\nkey SOFT1\n" + kProperties + run.DumpTo("properties.json") + run.ScreenshotTo("properties.png") +
                    "key SOFT1\ndump DUMP\n");
        ASSERT_EQ(result.status, 0) << result.output;
        Dump open = run.ReadDump("properties.json");
        EXPECT_EQ(open.Text("activeTitle"), "Image Properties");
        EXPECT_EQ(open.Text("softKey1"), "Done");
        EXPECT_EQ(open.Text("documentPath"), narrow);
        EXPECT_EQ(open.Number("documentType"), c.type);
        EXPECT_EQ(run.LastDump().Text("activeTitle"), "Tintora");

        // What the user sees is the dialog's text for exactly these values.
        Image screen = testing_support::ReadPng(run.File("properties.png"));
        ASSERT_GT(screen.width, 0);
        // The position and size of the client area come from the dump, so the crop leaves out the
        // title and the soft keys and the drawing below gets the same size.
        int left = static_cast<int>(open.Number("clientLeft")), top = static_cast<int>(open.Number("clientTop"));
        int width = static_cast<int>(open.Number("clientWidth"));
        int height = static_cast<int>(open.Number("clientHeight"));
        testing_support::TestDevice device;
        // The dialog is drawn inside the test process here, and it loads its texts through
        // g_instance, which normally start-up sets. It must be set before the dialog is drawn.
        g_instance = platform::RegisterModule(tintora::kModule);
        CTextString path(c.path);
        // Gets the name and path of the saved file and the size typed into New, so a wrong value
        // on the screen shows as different pixels.
        CImagePropertiesDialog dialog(nullptr, path.SplitAtLast('\\', false), path, 640, 480, c.type);
        Image expected =
            testing_support::Drawn(width, height, [&](HDC dc, const RECT& client) { dialog.Draw(dc, client); });
        EXPECT_EQ(testing_support::DifferentPixels(testing_support::Crop(screen, left, top, width, height), expected),
                  0);
    }
}

}  // namespace
