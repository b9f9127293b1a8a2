// Help and About as a user reaches them: the real program, headless, with
// the program starts it asks for read back from its dumps, and the About
// screen's pages compared with screenshots.
#include <gtest/gtest.h>

#include <fstream>

#include "app/globals.h"
#include "platform/internal/files.h"
#include "resources/module.h"
#include "resources/resource_ids.h"
#include "shared/about_screen.h"
#include "shared/dialog_helpers.h"
#include "shared/help.h"
#include "support/offscreen_surface.h"
#include "support/picture_files.h"
#include "support/platform/test_device.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Dump;
using testing_support::Image;
using testing_support::ProgramRun;

// Script fragments that the tests join with further commands. Each ends in a newline so that the
// next command starts on its own line.
const std::string kHelp = "menu Help\n";
const std::string kAbout = "menu Options About\n";

// The screen between the title strip and the soft-key bar, where the main
// window's client area and a full-screen dialog's lie.
Image Client(const ProgramRun& run, const std::string& shot, const Dump& dump) {
    Image screen = testing_support::ReadPng(run.File(shot));
    // An image of zero width is handed back uncropped, so callers assert a width above zero before
    // comparing pixels.
    if (screen.width == 0) return screen;
    // The rectangle comes from the dump, not from the picture, so shots cropped with the same dump
    // have the same size and can be compared pixel by pixel.
    return testing_support::Crop(
        screen, static_cast<int>(dump.Number("clientLeft")), static_cast<int>(dump.Number("clientTop")),
        static_cast<int>(dump.Number("clientWidth")), static_cast<int>(dump.Number("clientHeight")));
}

TEST(HelpRun, HelpOpensThePageBesideTheProgramElseTheOneInWindows) {
    struct Case {
        const char* what;
        bool besideTheProgram;
        const char* launch;
    };
    const Case cases[] = {
        {"beside", true, "\\Windows\\iexplore.exe \\Program Files\\Tintora\\Tintora.htm#main"},
        // "\Program Files" on an empty host folder: the launcher cannot put
        // the page beside the program there.
        {"in Windows", false, "\\Windows\\iexplore.exe \\Windows\\Tintora.htm#main"},
    };
    // Each case gets a new ProgramRun, so its launch list holds just its own request. A failed
    // ASSERT leaves the whole test, not just the current case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        fs::path programs = run.File("programs");
        fs::create_directories(programs);
        std::vector<std::string> args;
        // The device path and the host folder travel as one argument, so the space in "\Program
        // Files" does not split it.
        if (!c.besideTheProgram) args = {"--mount", "\\Program Files=" + programs.string()};
        auto result = run.Run(kHelp + "dump DUMP\n", args);
        ASSERT_EQ(result.status, 0) << result.output;
        Dump dump = run.LastDump();
        // The whole list is compared, so a second launch would fail the test as well as a wrong
        // one.
        EXPECT_EQ(dump.Texts("launches"), std::vector<std::string>{c.launch});
        EXPECT_EQ(dump.Text("activeTitle"), "Tintora");
        EXPECT_FALSE(dump.Flag("menuOpen"));
        EXPECT_TRUE(dump.Texts("messageBoxes").empty());
    }
}

TEST(HelpRun, APocketPcMenuHasNoHelp) {
    ProgramRun run;
    auto result = run.Run(kHelp, {"--profile", "pocketpc"});
    EXPECT_EQ(result.status, 1);
    // The message is checked along with the status, since a script that failed for some other
    // reason could also end with 1.
    EXPECT_NE(result.output.find("menu: no item 'Help' on the open menu"), std::string::npos) << result.output;
}

// A Pocket PC shows help in its viewer, which is given only the page's name;
// a script cannot reach it there (no Help item, and no key sends the help
// request), so the launcher is called directly.
TEST(HelpLauncher, APocketPcViewerGetsThePageNameWhereverThePageLies) {
    for (bool besideTheProgram : {false, true}) {
        SCOPED_TRACE(besideTheProgram);
        testing_support::TestDevice device("pocketpc");
        g_instance = platform::RegisterModule(tintora::kModule);
        if (besideTheProgram) {
            // The stream is a temporary that closes at the end of this statement, so the page is
            // written out before ShowHelp runs.
            std::ofstream(*platform::files::DeviceToHost(u"\\Program Files\\Tintora\\Tintora.htm")) << "<html>";
        }
        ShowHelp(nullptr, kHelpTopicString);
        ShowHelp(nullptr, kAboutHelpTopicString);
        EXPECT_EQ(device.device().launches(), (std::vector<std::u16string>{u"peghelp.exe file:Tintora.htm#main",
                                                                           u"peghelp.exe file:Tintora.htm#about"}));
    }
    // This global outlives the device, so it is reset for tests that run later in the same
    // process. The loop uses EXPECT, so a mismatch there still reaches this line.
    g_isPocketPC = false;
}

TEST(AboutRun, PagesWrapAndTheLeftSoftKeyBecomesDone) {
    ProgramRun run;
    // The dump and the screenshot follow each other with no key between them, so both describe the
    // same page.
    std::string script = kAbout + run.DumpTo("page0.json") + run.ScreenshotTo("page0.png");
    // There are three pages, so three presses go 0, 1, 2 and back to 0; page3 is the first page
    // seen again.
    for (int page = 1; page <= 3; ++page) {
        script += "key RIGHT\n" + run.DumpTo("page" + std::to_string(page) + ".json") +
                  run.ScreenshotTo("page" + std::to_string(page) + ".png");
    }
    // After the third press the left soft key reads "Done", so SOFT1 closes the screen here
    // instead of turning the page. The later dumps go to named files, which leaves this one for
    // LastDump.
    script += "key SOFT1\ndump DUMP\n";
    // Again, Left from the first page: the last one, and still "Next".
    script += kAbout + "key LEFT\n" + run.DumpTo("left.json") + run.ScreenshotTo("left.png") + "key BACK\n" +
              run.DumpTo("closed.json");
    auto result = run.Run(script);
    ASSERT_EQ(result.status, 0) << result.output;

    Dump first = run.ReadDump("page0.json");
    EXPECT_EQ(first.Text("activeTitle"), "About");
    EXPECT_EQ(first.Text("softKey1"), "Next");
    EXPECT_EQ(first.Text("softKey2"), "Menu");
    std::vector<Image> pages;
    for (int page = 0; page <= 3; ++page) {
        Dump dump = run.ReadDump("page" + std::to_string(page) + ".json");
        // The label depends on how the page was reached: page0 and page3 show the same content,
        // but the key says "Next" on the first and "Done" after the wrap.
        EXPECT_EQ(dump.Text("softKey1"), page == 3 ? "Done" : "Next") << page;
        // Every page is cropped with the first page's rectangle. The crop leaves out the soft-key
        // bar, so the changed label cannot make page3 differ from page0.
        pages.push_back(Client(run, "page" + std::to_string(page) + ".png", first));
        ASSERT_GT(pages.back().width, 0);
    }
    // The three pairs together show that pages 0, 1 and 2 are all different; the check after them
    // shows that the fourth shot equals the first.
    EXPECT_GT(testing_support::DifferentPixels(pages[0], pages[1]), 0);
    EXPECT_GT(testing_support::DifferentPixels(pages[1], pages[2]), 0);
    EXPECT_GT(testing_support::DifferentPixels(pages[2], pages[0]), 0);
    EXPECT_EQ(testing_support::DifferentPixels(pages[3], pages[0]), 0);
    EXPECT_EQ(run.LastDump().Text("activeTitle"), "Tintora");  // Done closed it

    Dump left = run.ReadDump("left.json");
    EXPECT_EQ(left.Text("softKey1"), "Next");
    // Left from page 0 lands on index 2, so the shot must match the page that two Right presses
    // reached.
    EXPECT_EQ(testing_support::DifferentPixels(Client(run, "left.png", first), pages[2]), 0);
    EXPECT_EQ(run.ReadDump("closed.json").Text("activeTitle"), "Tintora");
}

TEST(AboutRun, TheFirstPageShowsTheProductsVersionHeader) {
    ProgramRun run;
    auto result = run.Run(kAbout + run.DumpTo("about.json") + run.ScreenshotTo("about.png"));
    ASSERT_EQ(result.status, 0) << result.output;
    Dump dump = run.ReadDump("about.json");
    EXPECT_TRUE(dump.Texts("messageBoxes").empty());
    Image shown = Client(run, "about.png", dump);
    ASSERT_GT(shown.width, 0);

    // From here the test draws the same screen in its own process, using the program's version
    // texts and drawing routine, to get a picture to compare with the screenshot.
    testing_support::TestDevice device;
    g_instance = platform::RegisterModule(tintora::kModule);
    AboutInfo info = {};
    LoadVersionTexts(g_instance, &info);
    EXPECT_EQ(std::u16string(info.header), u"Tintora, by Brivok\r\nFor Windows Mobile\r\nVersion 2.0.0\r\n\r\n");
    // The surface takes the size of the cropped screenshot, so the layout has the same client area
    // and the pixel counts line up. The texts must be loaded before this call, because the lambda
    // reads info by reference.
    Image expected = testing_support::Drawn(
        shown.width, shown.height, [&](HDC dc, const RECT& client) { DrawAboutScreen(nullptr, dc, &info, &client); });
    EXPECT_EQ(testing_support::DifferentPixels(shown, expected), 0);
}

TEST(AboutRun, MenuOpensTheMakersSiteAndTheAboutHelp) {
    ProgramRun run;
    // The quotes keep "Visit Website" one item; unquoted words name successive menu levels, as in
    // "menu Options About". The dump comes before Done, so it shows the About screen still open
    // after both launches.
    auto result = run.Run(kAbout + "menu \"Visit Website\"\nmenu Help\n" +
                          run.DumpTo("about.json") + "menu Done\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    Dump about = run.ReadDump("about.json");
    EXPECT_EQ(about.Text("activeTitle"), "About");
    // The order matters: the site was chosen first, then Help, which opens the page at #about
    // where the main window's Help uses #main.
    EXPECT_EQ(about.Texts("launches"),
              (std::vector<std::string>{"\\Windows\\iexplore.exe https://www.brivok.example/",
                                        "\\Windows\\iexplore.exe \\Program Files\\Tintora\\Tintora.htm#about"}));
    EXPECT_EQ(run.LastDump().Text("activeTitle"), "Tintora");
}

}  // namespace
