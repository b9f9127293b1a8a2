/*
 * Drives CFileBrowser::ShowSave with scripted key presses and checks the path, filter number and
 * return value that come back. A test queues its script first and then calls ShowSave, which
 * returns once the keys have closed the dialog. While the dialog is open, a "dump" line in the
 * script runs the check stored under that name, which copies what the screen shows into local
 * variables for the expectations after the call. The fixture supplies a telephone with a temporary
 * folder as its storage card; the last test uses a Pocket PC device instead.
 */
#include "shared/save_as_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/globals.h"
#include "platform/device.h"
#include "platform/headless.h"
#include "platform/internal/dialogs.h"
#include "platform/internal/files.h"
#include "resources/module.h"
#include "resources/shared_ids.h"
#include "shared/dialog_helpers.h"
#include "shared/file_browser.h"
#include "support/platform/test_device.h"

namespace {

// Labels and patterns alternate, each ended by a null, and the literal's own terminator adds the
// second null that closes the list. Filter numbers count the pairs from 1, so 2 is the Jpeg entry
// and 4 the Gif entry.
constexpr WCHAR kImageTypes[] = u"Bitmap Image\0*.bmp\0Jpeg Image\0*.jpg\0Png Image\0*.png\0Gif Image\0*.gif\0";
constexpr LPCWSTR kOverwriteQuestion = u"The file already exists. Would you like to overwrite the current file?";
constexpr LPCWSTR kFolderQuestion = u"The folder does not exist. Would you like to create the folder?";

// A telephone with the program's resources, a storage card "\CARD" and the
// folder "My Pictures" in the documents folder.
class SaveAsTest : public ::testing::Test {
protected:
    SaveAsTest() : card_(testing_support::MakeTempDir("tintora-card")), device_("smartphone", {{u"\\CARD", card_}}) {
        g_instance = platform::RegisterModule(tintora::kModule);
        platform::controls::ClearDialogHistory();
        // Each test is a fresh run on its own device.
        g_isPocketPC = false;
        std::filesystem::create_directories(Host(u"\\My Documents\\My Pictures"));
        // Runs in the middle of ShowSave, when the script reaches a command. Commands other than
        // "dump" get an empty answer, as does a check that was found and run.
        device_.device().SetAutomationHandler([this](std::string_view command, std::string_view argument) {
            if (command != "dump") return std::string();
            auto check = checks_.find(std::string(argument));
            if (check == checks_.end()) return "no check " + std::string(argument);
            check->second();
            return std::string();
        });
    }
    ~SaveAsTest() override { std::filesystem::remove_all(card_); }
    void TearDown() override { EXPECT_EQ(device_.input().error(), ""); }

    // Registering a name again replaces the old check. Loops rely on this: each pass stores a
    // lambda that refers to that pass's own variables, and the one before it must not run any
    // more.
    void OnDump(const std::string& name, std::function<void()> check) { checks_[name] = std::move(check); }
    void Script(const std::string& text) { device_.input().AddScript(text, "save-as-test"); }
    static std::filesystem::path Host(std::u16string_view devicePath) {
        return *platform::files::DeviceToHost(devicePath);
    }
    const std::filesystem::path& card() const { return card_; }

    // The request the editor makes for Save As.
    struct Request {
        WCHAR file[MAX_PATH] = {};
        OPENFILENAMEW ofn = {};
        Request(LPCWSTR suggested, DWORD filterIndex, LPCWSTR filter = kImageTypes) {
            ofn.lStructSize = kOpenFileNameSize;
            ofn.lpstrFilter = filter;
            ofn.nFilterIndex = filterIndex;
            // Points into this same object, so a Request must be used where it was built; a copy
            // would still write to the first one's buffer.
            ofn.lpstrFile = file;
            ofn.nMaxFile = MAX_PATH;
            ofn.lpstrTitle = u"Save Image As";
            ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER;
            ofn.lpstrDefExt = u"bmp";
            lstrcpynW(file, suggested, MAX_PATH);
        }
    };

private:
    // Declared before device_ because members are initialized in this order and the device takes
    // the folder's path.
    std::filesystem::path card_;
    testing_support::TestDevice device_;
    std::map<std::string, std::function<void()>> checks_;
};

// Reads from the active window, so it gives the dialog's text only while the dialog is open,
// inside a check. The zeroed buffer makes a failed read an empty string.
std::u16string Text(int id) {
    WCHAR text[MAX_PATH] = {};
    GetDlgItemTextW(GetActiveWindow(), id, text, MAX_PATH);
    return text;
}

// LB_GETCURSEL gives LB_ERR, which is -1, when nothing is selected; the text then stays empty.
// LB_GETTEXT takes no buffer size, so entries have to fit in MAX_PATH characters.
std::u16string ListChoice(int id) {
    HWND list = GetDlgItem(GetActiveWindow(), id);
    int index = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    WCHAR text[MAX_PATH] = {};
    if (index >= 0) SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

bool Visible(int id) { return IsWindowVisible(GetDlgItem(GetActiveWindow(), id)) != FALSE; }

// The suggested path comes apart into name, folder and location, and filter number 2 selects Jpeg.
// Putting the parts together again adds that type's extension, so Image comes back as Image.jpg.
TEST_F(SaveAsTest, NewPictureSuggestionFillsTheFields) {
    Request request(u"\\My Documents\\My Pictures\\Image", 2);
    std::u16string name, folder, location, type, title;
    std::vector<bool> shown, hidden;
    OnDump("fields", [&] {
        name = Text(kFileNameField);
        folder = ListChoice(kFolderList);
        location = ListChoice(kLocationList);
        type = ListChoice(kTypeList);
        title = platform::CurrentScreenFacts().title;
        for (int id : {kFileNameField, kFolderList, kTypeList, kLocationList}) shown.push_back(Visible(id));
        for (int id : {kSizeField, kCreatedField, kLastAccessField, kLastSaveField, kReadOnlyBox, kArchiveBox,
                       kRomStaticReferenceBox, kRemovableBox})
            hidden.push_back(Visible(id));
    });
    // SOFT1 accepts the dialog and SOFT2 cancels it.
    Script("dump fields\nkey SOFT1\n");

    EXPECT_TRUE(CFileBrowser::ShowSave(request.ofn));
    EXPECT_EQ(name, u"Image");
    EXPECT_EQ(folder, u"My Pictures");
    EXPECT_EQ(location, u"Main Memory");
    EXPECT_EQ(type, u"Jpeg Image");
    // The telephone dialog shows its own title, not the "Save Image As" passed in the request.
    EXPECT_EQ(title, u"Save File As");
    EXPECT_EQ(shown, std::vector<bool>(4, true));
    EXPECT_EQ(hidden, std::vector<bool>(8, false));
    EXPECT_EQ(std::u16string(request.file), u"\\My Documents\\My Pictures\\Image.jpg");
    EXPECT_EQ(request.ofn.nFilterIndex, 2u);
}

// A number from 1 to 4 wins over the extension: a.png with 1 selects Bitmap. With 0 or 9 the
// extension decides, and one that matches no pattern ends up at Bitmap.
TEST_F(SaveAsTest, PreselectsTheTypeByNumberElseByExtension) {
    struct Case {
        const char16_t* suggested;
        DWORD filterIndex;
        const char16_t* type;
    };
    const Case cases[] = {
        {u"\\My Documents\\a.png", 1, u"Bitmap Image"},
        {u"\\My Documents\\a.png", 0, u"Png Image"},
        {u"\\My Documents\\a.gif", 9, u"Gif Image"},  // a number past the list counts as none
        {u"\\My Documents\\a", 0, u"Bitmap Image"},   // the default extension
        {u"\\My Documents\\a.tif", 0, u"Bitmap Image"},
        {u"\\My Documents\\a.PNG", 0, u"Bitmap Image"},  // extensions compare exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(c.suggested));
        Request request(c.suggested, c.filterIndex);
        std::u16string type;
        OnDump("type", [&] { type = ListChoice(kTypeList); });
        Script("dump type\nkey SOFT2\n");
        EXPECT_FALSE(CFileBrowser::ShowSave(request.ofn));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(std::u16string(request.file), c.suggested);
        EXPECT_EQ(request.ofn.nFilterIndex, c.filterIndex);
    }
}

TEST_F(SaveAsTest, ComposesThePathFromNameFolderLocationAndType) {
    constexpr WCHAR kAnything[] = u"Anything\0*\0";
    struct Case {
        const char* what;
        const char16_t* suggested;
        const char16_t* filter;
        std::string keys;
        const char16_t* path;
        DWORD filterIndex;
    };
    // DOWN moves from the name to the folder, the location and the type in turn, and RIGHT steps
    // through the choices of the field reached. Three times RIGHT on the type goes from number 1
    // to 4, hence .gif.
    const Case cases[] = {
        {"the type's extension goes after whatever the name ends in", u"", kImageTypes, "type photo.jpg\n",
         u"\\My Documents\\photo.jpg.bmp", 1},
        {"an empty name is taken", u"", kImageTypes, "", u"\\My Documents\\.bmp", 1},
        {"a bare star takes the default extension", u"\\My Documents\\pic", kAnything, "", u"\\My Documents\\pic.bmp",
         1},
        {"another type", u"\\My Documents\\pic", kImageTypes, "key DOWN 3\nkey RIGHT 3\n", u"\\My Documents\\pic.gif",
         4},
        {"a folder of the documents", u"\\My Documents\\pic", kImageTypes, "key DOWN\nkey RIGHT\n",
         u"\\My Documents\\My Pictures\\pic.bmp", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Request request(c.suggested, 1, c.filter);
        Script(c.keys + "key SOFT1\n");
        EXPECT_TRUE(CFileBrowser::ShowSave(request.ofn));
        EXPECT_EQ(std::u16string(request.file), c.path);
        EXPECT_EQ(request.ofn.nFilterIndex, c.filterIndex);
    }
    EXPECT_TRUE(platform::controls::MessageBoxHistory().empty());
}

// The card starts out empty, so choosing it points at a \CARD\My Documents that does not exist.
// Yes creates the folder and then accepts the path in one go.
TEST_F(SaveAsTest, StorageCardWithoutFolderOffersToCreateItsDocumentsFolder) {
    Request request(u"\\My Documents\\name", 1);
    std::u16string location;
    OnDump("location", [&] { location = ListChoice(kLocationList); });
    // Down twice reaches the location; Enter answers Yes.
    Script("key DOWN 2\nkey RIGHT\ndump location\nkey SOFT1\nkey ENTER\n");

    EXPECT_TRUE(CFileBrowser::ShowSave(request.ofn));
    EXPECT_EQ(location, u"CARD");
    EXPECT_EQ(std::u16string(request.file), u"\\CARD\\My Documents\\name.bmp");
    EXPECT_TRUE(std::filesystem::is_directory(card() / "My Documents"));
    auto boxes = platform::controls::MessageBoxHistory();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kFolderQuestion);
    EXPECT_EQ(boxes[0].caption, u"Save As");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(platform::controls::BeepHistory(), std::vector<UINT>{MB_ICONQUESTION});
}

TEST_F(SaveAsTest, SuggestedPathOnACardSelectsTheCard) {
    std::filesystem::create_directories(card() / "My Documents" / "My Pictures");
    Request request(u"\\CARD\\My Documents\\My Pictures\\shot", 1);
    std::u16string location, folder;
    OnDump("fields", [&] {
        location = ListChoice(kLocationList);
        folder = ListChoice(kFolderList);
    });
    Script("dump fields\nkey SOFT1\n");
    EXPECT_TRUE(CFileBrowser::ShowSave(request.ofn));
    EXPECT_EQ(location, u"CARD");
    EXPECT_EQ(folder, u"My Pictures");
    EXPECT_EQ(std::u16string(request.file), u"\\CARD\\My Documents\\My Pictures\\shot.bmp");
}

// SOFT1 brings up the question, the first SOFT2 answers No, and the check then finds the dialog
// still open with its name intact. The second SOFT2 cancels it.
TEST_F(SaveAsTest, AnsweringNoKeepsTheDialogOpenAndTheRequestUnchanged) {
    std::ofstream(Host(u"\\My Documents\\My Pictures\\Image.bmp")) << "old";
    struct Case {
        const char* what;
        std::string keys;
        const char16_t* question;
    };
    const Case cases[] = {
        {"overwrite", "", kOverwriteQuestion},
        {"missing folder", "key DOWN 2\nkey RIGHT\n", kFolderQuestion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::controls::ClearDialogHistory();
        Request request(u"\\My Documents\\My Pictures\\Image", 2);
        // Number 1 makes the composed path Image.bmp, the file written above. With 2 it would be
        // Image.jpg and there would be nothing to overwrite.
        request.ofn.nFilterIndex = 1;
        std::u16string title, name;
        OnDump("after", [&] {
            title = platform::CurrentScreenFacts().title;
            name = Text(kFileNameField);
        });
        Script(c.keys + "key SOFT1\nkey SOFT2\ndump after\nkey SOFT2\n");
        EXPECT_FALSE(CFileBrowser::ShowSave(request.ofn));
        EXPECT_EQ(title, u"Save File As");
        EXPECT_EQ(name, u"Image");
        EXPECT_EQ(std::u16string(request.file), u"\\My Documents\\My Pictures\\Image");
        EXPECT_EQ(request.ofn.nFilterIndex, 1u);
        auto boxes = platform::controls::MessageBoxHistory();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.question);
        EXPECT_EQ(boxes[0].result, IDNO);
    }
    EXPECT_FALSE(std::filesystem::exists(card() / "My Documents"));
}

TEST_F(SaveAsTest, YesToOverwriteTakesThePath) {
    std::ofstream(Host(u"\\My Documents\\My Pictures\\Image.bmp")) << "old";
    Request request(u"\\My Documents\\My Pictures\\Image", 1);
    Script("key SOFT1\nkey ENTER\n");
    EXPECT_TRUE(CFileBrowser::ShowSave(request.ofn));
    EXPECT_EQ(std::u16string(request.file), u"\\My Documents\\My Pictures\\Image.bmp");

    // Same existing file, but without the prompt flag: the path is taken with no box. The history
    // is cleared first because the question above is still in it.
    Request unasked(u"\\My Documents\\My Pictures\\Image", 1);
    unasked.ofn.Flags = 0;
    platform::controls::ClearDialogHistory();
    Script("key SOFT1\n");
    EXPECT_TRUE(CFileBrowser::ShowSave(unasked.ofn));
    EXPECT_TRUE(platform::controls::MessageBoxHistory().empty());
}

TEST_F(SaveAsTest, RefusesAPathLongerThanTheBuffer) {
    Request request(u"\\My Documents\\name", 1);
    // The path has 22 characters and the terminating null makes 23. Just the stated size shrinks;
    // the array behind it keeps MAX_PATH characters.
    request.ofn.nMaxFile = 18;  // "\My Documents\name.bmp" needs 23
    std::u16string title;
    OnDump("after", [&] { title = platform::CurrentScreenFacts().title; });
    Script("key SOFT1\nkey ENTER\ndump after\nkey SOFT2\n");

    EXPECT_FALSE(CFileBrowser::ShowSave(request.ofn));
    EXPECT_EQ(title, u"Save File As");
    EXPECT_EQ(std::u16string(request.file), u"\\My Documents\\name");
    auto boxes = platform::controls::MessageBoxHistory();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Save As");
}

// The name field has the focus from the start and the caret stands at the end, so BACK turns names
// into name rather than leaving the dialog.
TEST_F(SaveAsTest, BackDeletesInTheNameField) {
    Request request(u"\\My Documents\\names", 1);
    Script("key BACK\nkey SOFT1\n");
    EXPECT_TRUE(CFileBrowser::ShowSave(request.ofn));
    EXPECT_EQ(std::u16string(request.file), u"\\My Documents\\name.bmp");
}

// Stands outside the fixture because that one builds a smartphone. Here the title from the request
// appears, which tells the system dialog from the program's own, titled "Save File As".
TEST(ShowSaveTest, PocketPCUsesTheSystemDialog) {
    testing_support::TestDevice device("pocketpc");
    g_instance = platform::RegisterModule(tintora::kModule);
    std::u16string title;
    device.device().SetAutomationHandler([&](std::string_view command, std::string_view) {
        if (command == "dump") title = platform::CurrentScreenFacts().title;
        return std::string();
    });
    WCHAR file[MAX_PATH] = u"\\My Documents\\Image";
    OPENFILENAMEW request = {};
    request.lStructSize = kOpenFileNameSize;
    request.lpstrFilter = kImageTypes;
    request.nFilterIndex = 1;
    request.lpstrFile = file;
    request.nMaxFile = MAX_PATH;
    request.lpstrTitle = u"Save Image As";
    request.lpstrDefExt = u"bmp";
    device.input().AddScript("dump title\nkey SOFT2\n");
    EXPECT_FALSE(CFileBrowser::ShowSave(request));
    EXPECT_EQ(title, u"Save Image As");
    EXPECT_EQ(std::u16string(file), u"\\My Documents\\Image");
    // There is no TearDown here, so the script's errors are checked by hand.
    EXPECT_EQ(device.input().error(), "");
}

}  // namespace
