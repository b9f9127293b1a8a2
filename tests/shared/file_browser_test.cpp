/*
 * Tests path splitting, storage-card listing and the open and save dialogs, first against the
 * library and at the end through the whole program. A dialog blocks its caller, so a test
 * registers checks with OnDump, queues a key script, and only then calls ShowOpen; the script's
 * "dump" commands run the checks while the dialog waits, and their findings are compared once it
 * has closed. Scripts that leave a dialog open would hang that call, so they end by picking
 * something or by going back. Rows and NameField read the active window and therefore belong
 * inside a check.
 */
#include "shared/file_browser.h"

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
#include "support/platform/test_device.h"
#include "support/run_program.h"

namespace {

constexpr LPCWSTR kSharedKey = u"Software\\Brivok\\Shared\\1.0";
// Pairs of label and pattern, each ended by a null. The literal's own terminator supplies the
// second null that ends the list.
constexpr WCHAR kImageTypes[] = u"Bitmap Image\0*.bmp\0Jpeg Image\0*.jpg\0";

// A device with the program's resources whose scripts can look at a dialog
// while it waits: "dump NAME" runs the check registered under NAME.
class Phone {
public:
    explicit Phone(const std::string& profile, std::vector<platform::Mount> mounts = {})
        : device_(profile, std::move(mounts)) {
        g_instance = platform::RegisterModule(tintora::kModule);
        // The history is shared by the whole process, and a test that counts message boxes must
        // find only its own.
        platform::controls::ClearDialogHistory();
        // Each test is a fresh run on its own device.
        g_isPocketPC = false;
        device_.device().SetAutomationHandler([this](std::string_view command, std::string_view argument) {
            if (command != "dump") return std::string();
            auto check = checks_.find(std::string(argument));
            // An unknown name gives back a text, while a check that ran gives the empty string.
            if (check == checks_.end()) return "no check " + std::string(argument);
            check->second();
            return std::string();
        });
    }
    // A script that went wrong fails the test even if its other expectations hold.
    ~Phone() { EXPECT_EQ(device_.input().error(), ""); }

    // Registering a name again replaces the earlier check.
    void OnDump(const std::string& name, std::function<void()> check) { checks_[name] = std::move(check); }
    void Script(const std::string& text) { device_.input().AddScript(text, "browser-test"); }

    // Writes a file of `size` bytes at a device path, making its folders.
    void MakeFile(std::u16string_view devicePath, size_t size = 1) {
        std::filesystem::path host = *platform::files::DeviceToHost(devicePath);
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary) << std::string(size, 'x');
    }
    void MakeFolder(std::u16string_view devicePath) {
        std::filesystem::create_directories(*platform::files::DeviceToHost(devicePath));
    }

private:
    testing_support::TestDevice device_;
    std::map<std::string, std::function<void()>> checks_;
};

// Opening the key for reading does not create it, so asking leaves the registry as it was. The
// tests expect the key after a successful pick and not after a cancelled or failed one.
bool SharedKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSharedKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The rows of the active Select dialog as it shows them.
std::vector<std::u16string> Rows() {
    HWND list = GetDlgItem(GetActiveWindow(), kFileList);
    std::vector<std::u16string> rows;
    int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // The buffer is cleared for each row, so a row whose text cannot be read shows up as an
        // empty string and not as a repeat of the previous one.
        WCHAR text[MAX_PATH] = {};
        LVITEMW item = {};
        item.pszText = text;
        item.cchTextMax = MAX_PATH;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        rows.push_back(text);
    }
    return rows;
}

// The Select dialog's name field.
std::u16string NameField() {
    WCHAR text[MAX_PATH] = {};
    GetDlgItemTextW(GetActiveWindow(), kSelectNameField, text, MAX_PATH);
    return text;
}

// The request points into the `file` member of the same object, so an OpenRequest must be used
// where it was built: a copy would still write to the original's buffer. It must also outlive the
// ShowOpen call.
struct OpenRequest {
    WCHAR file[MAX_PATH] = {};
    OPENFILENAMEW request = {};
    explicit OpenRequest(LPCWSTR filter = nullptr, LPCWSTR start = u"") {
        request.lStructSize = kOpenFileNameSize;
        request.lpstrFilter = filter;
        // The filter index counts from 1, so this is the first pair of the list, the bitmaps in
        // kImageTypes.
        request.nFilterIndex = 1;
        request.lpstrFile = file;
        request.nMaxFile = MAX_PATH;
        request.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        // Copies at most MAX_PATH - 1 characters and always terminates. The text is both the
        // starting file and, after a pick, the place of the result.
        lstrcpynW(file, start, MAX_PATH);
    }
};

TEST(SplitPathTest, SplitsIntoDriveFolderNameAndExtension) {
    struct Case {
        const char16_t* path;
        const char16_t* drive;
        const char16_t* folder;
        const char16_t* name;
        const char16_t* extension;
    };
    // The rules in the table: the last dot starts the extension, which is returned without it
    // ("a.b.c" gives "a.b" and "c"); a dot that begins the name is part of the name; dots in
    // folder names do not count. The folder keeps its closing separator, and a forward slash
    // separates too.
    const Case cases[] = {
        {u"\\My Documents\\a.b.c", u"", u"\\My Documents\\", u"a.b", u"c"},
        {u"C:\\dir\\file.txt", u"C:", u"\\dir\\", u"file", u"txt"},
        {u"\\folder.d\\name", u"", u"\\folder.d\\", u"name", u""},
        {u"\\dir\\.hidden", u"", u"\\dir\\", u".hidden", u""},
        {u"a/b.c", u"", u"a/", u"b", u"c"},
        {u"\\My Documents\\My Pictures\\", u"", u"\\My Documents\\My Pictures\\", u"", u""},
        {u"name", u"", u"", u"name", u""},
        {u"file.", u"", u"", u"file", u""},
        {u"", u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(c.path));
        WCHAR drive[MAX_PATH], folder[MAX_PATH], name[MAX_PATH], extension[MAX_PATH];
        SplitPath(c.path, drive, folder, name, extension);
        EXPECT_EQ(std::u16string(drive), c.drive);
        EXPECT_EQ(std::u16string(folder), c.folder);
        EXPECT_EQ(std::u16string(name), c.name);
        EXPECT_EQ(std::u16string(extension), c.extension);
    }
}

TEST(SplitPathTest, CutsPartsLongerThanItsBuffers) {
    // The folder part is 402 characters with its two separators and the name is 400, both beyond
    // MAX_PATH (260). Each is cut to 259 plus the terminator, and the extension after them must
    // still be found whole.
    std::u16string path = u"\\" + std::u16string(400, u'f') + u"\\" + std::u16string(400, u'n') + u".bmp";
    WCHAR drive[MAX_PATH], folder[MAX_PATH], name[MAX_PATH], extension[MAX_PATH];
    SplitPath(path.c_str(), drive, folder, name, extension);
    EXPECT_EQ(lstrlenW(folder), MAX_PATH - 1);
    EXPECT_EQ(std::u16string(name), std::u16string(MAX_PATH - 1, u'n'));
    EXPECT_EQ(std::u16string(extension), u"bmp");
}

// Has the signature EnumStorageCards calls back; the context is the vector that receives the names
// in the order they are reported.
void Collect(void* context, LPCWSTR name) { static_cast<std::vector<std::u16string>*>(context)->push_back(name); }

TEST(EnumStorageCardsTest, CountsWritableRootMountsOnly) {
    auto card = testing_support::MakeTempDir("tintora-card");
    auto locked = testing_support::MakeTempDir("tintora-locked");
    auto inner = testing_support::MakeTempDir("tintora-inner");
    // Taking away the owner's write permission is what makes this folder a read-only mount.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    struct Case {
        const char* what;
        std::vector<platform::Mount> mounts;
        std::vector<std::u16string> cards;
    };
    // Expected names come without the leading backslash. The read-only mount and the one below My
    // Documents must be missing from both the names and the count.
    const Case cases[] = {
        {"no card", {}, {}},
        {"one card", {{u"\\CARD", card}}, {u"CARD"}},
        {"a read-only card", {{u"\\CARD", card}, {u"\\ROM", locked}}, {u"CARD"}},
        {"a mount inside a folder", {{u"\\My Documents\\Extra", inner}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TestDevice device("smartphone", c.mounts);
        std::vector<std::u16string> names;
        EXPECT_EQ(EnumStorageCards(Collect, &names), static_cast<int>(c.cards.size()));
        EXPECT_EQ(names, c.cards);
        // Without a callback the function only counts, and the count must be the same.
        EXPECT_EQ(EnumStorageCards(nullptr, nullptr), static_cast<int>(c.cards.size()));
    }
    // Write permission is given back before the folders are removed.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    for (const auto& folder : {card, locked, inner}) std::filesystem::remove_all(folder);
}

// Pictures folder layout for the Select dialog: two sub-folders and files of
// several types, in no particular order of case.
void MakePictures(Phone& phone) {
    // The sizes matter: a.bmp has 300 bytes and b.BMP 10, so sorting by size reverses their order
    // by name. The empty folder zeta and the filled Alpha show that folders are listed whatever
    // they contain.
    phone.MakeFolder(u"\\My Documents\\My Pictures\\zeta");
    phone.MakeFile(u"\\My Documents\\My Pictures\\Alpha\\inner.bmp");
    phone.MakeFile(u"\\My Documents\\My Pictures\\b.BMP", 10);
    phone.MakeFile(u"\\My Documents\\My Pictures\\a.bmp", 300);
    phone.MakeFile(u"\\My Documents\\My Pictures\\C.jpg", 50);
    phone.MakeFile(u"\\My Documents\\My Pictures\\notes.txt", 5);
}

// The 2003 telephone has neither a picker nor the Pocket PC's dialogs, so
// opening runs the Select dialog.
TEST(SelectDialogTest, ListsFoldersThenMatchingFilesAndPicksOne) {
    Phone phone("smartphone-2003");
    MakePictures(phone);
    OpenRequest open(kImageTypes);
    std::vector<std::u16string> rows;
    platform::ScreenFacts atStart, onFile;
    std::u16string nameAtStart, nameOnFile;
    phone.OnDump("start", [&] {
        rows = Rows();
        atStart = platform::CurrentScreenFacts();
        nameAtStart = NameField();
    });
    phone.OnDump("file", [&] {
        onFile = platform::CurrentScreenFacts();
        nameOnFile = NameField();
    });
    // Nothing is focused at first, so the first DOWN lands on Alpha, the second on zeta and the
    // third on a.bmp. SOFT1 then means Select, where at the start it would have meant Up Folder.
    phone.Script("dump start\nkey DOWN 3\ndump file\nkey SOFT1\n");

    EXPECT_TRUE(CFileBrowser::ShowOpen(open.request));
    // C.jpg and notes.txt fall to the filter, while b.BMP passes it, so the pattern ignores case.
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"Alpha\\", u"zeta\\", u"a.bmp", u"b.BMP"}));
    EXPECT_EQ(atStart.title, u"Select [Bitmap Image]");
    EXPECT_EQ(atStart.softKey1, u"Up Folder");
    // The request names no file, so the name field starts empty.
    EXPECT_EQ(nameAtStart, u"");
    EXPECT_EQ(onFile.softKey1, u"Select");
    EXPECT_EQ(nameOnFile, u"a.bmp");
    EXPECT_EQ(std::u16string(open.file), u"\\My Documents\\My Pictures\\a.bmp");
    EXPECT_TRUE(SharedKeyExists());
}

TEST(SelectDialogTest, WithoutTypeListShowsEveryFile) {
    Phone phone("smartphone-2003");
    MakePictures(phone);
    OpenRequest open;
    std::vector<std::u16string> rows;
    std::u16string title;
    phone.OnDump("rows", [&] {
        rows = Rows();
        title = platform::CurrentScreenFacts().title;
    });
    phone.Script("dump rows\nkey BACK\n");

    EXPECT_FALSE(CFileBrowser::ShowOpen(open.request));
    // Names are ordered without regard to case: C.jpg comes after b.BMP, where a comparison by
    // character code would put it before a.bmp.
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"Alpha\\", u"zeta\\", u"a.bmp", u"b.BMP", u"C.jpg", u"notes.txt"}));
    EXPECT_EQ(title, u"Select []");
    // Going back leaves the caller's buffer empty and writes no registry key.
    EXPECT_EQ(std::u16string(open.file), u"");
    EXPECT_FALSE(SharedKeyExists());
}

TEST(SelectDialogTest, ExpandsFoldersAndGoesUp) {
    Phone phone("smartphone-2003");
    MakePictures(phone);
    OpenRequest open(kImageTypes);
    std::vector<std::u16string> inAlpha, backInPictures, inDocuments;
    std::u16string onFolder, inside, afterUp;
    // The script's path: DOWN focuses Alpha, and SOFT1 expands it. Inside, no row is focused, so
    // SOFT1 goes up again, back to Alpha's row. UP then leaves the rows, and the next SOFT1 goes
    // up once more, to My Documents. Each check records where the dialog stands at that point.
    phone.OnDump("folder", [&] { onFolder = platform::CurrentScreenFacts().softKey1; });
    phone.OnDump("alpha", [&] {
        inAlpha = Rows();
        inside = platform::CurrentScreenFacts().softKey1;
    });
    phone.OnDump("pictures", [&] {
        backInPictures = Rows();
        afterUp = platform::CurrentScreenFacts().softKey1;
    });
    phone.OnDump("documents", [&] { inDocuments = Rows(); });
    // Up on the top row offers "Up Folder" again.
    phone.Script(
        "key DOWN\ndump folder\nkey SOFT1\ndump alpha\nkey SOFT1\ndump pictures\nkey UP\nkey SOFT1\ndump documents\n"
        "key BACK\n");

    EXPECT_FALSE(CFileBrowser::ShowOpen(open.request));
    EXPECT_EQ(onFolder, u"Expand");
    EXPECT_EQ(inAlpha, (std::vector<std::u16string>{u"inner.bmp"}));
    EXPECT_EQ(inside, u"Up Folder");
    // Two folders and two bitmaps, the same rows as at the start.
    EXPECT_EQ(backInPictures.size(), 4u);
    EXPECT_EQ(afterUp, u"Expand");  // coming back up focuses the folder just left
    EXPECT_EQ(inDocuments, (std::vector<std::u16string>{u"My Pictures\\"}));
}

TEST(SelectDialogTest, StartsInTheFolderOfTheCurrentFileWithItFocused) {
    Phone phone("smartphone-2003");
    MakePictures(phone);
    phone.MakeFile(u"\\My Documents\\elsewhere.bmp");
    OpenRequest open(kImageTypes, u"\\My Documents\\My Pictures\\Alpha\\inner.bmp");
    // One press is enough: the current file is already focused, so the key means Select. Had
    // nothing been focused, it would have gone up a folder.
    phone.Script("key SOFT1\n");
    EXPECT_TRUE(CFileBrowser::ShowOpen(open.request));
    EXPECT_EQ(std::u16string(open.file), u"\\My Documents\\My Pictures\\Alpha\\inner.bmp");

    OpenRequest initial(kImageTypes);
    // This request names no file, so the initial folder decides. Its rows are "My Pictures\" and
    // elsewhere.bmp, hence DOWN 2.
    initial.request.lpstrInitialDir = u"\\My Documents";
    phone.Script("key DOWN 2\nkey SOFT1\n");
    EXPECT_TRUE(CFileBrowser::ShowOpen(initial.request));
    EXPECT_EQ(std::u16string(initial.file), u"\\My Documents\\elsewhere.bmp");
}

TEST(SelectDialogTest, MenuSortsAndMovesBetweenPlaces) {
    auto card = testing_support::MakeTempDir("tintora-card");
    // Written straight to the host folder that is mounted as \CARD below.
    std::ofstream(card / "card.bmp") << "x";
    Phone phone("smartphone-2003", {{u"\\CARD", card}});
    MakePictures(phone);
    OpenRequest open(kImageTypes);
    std::vector<std::u16string> bySize, byName, onDevice, onCard, inDocuments;
    // Sends the command to the dialog directly, without opening its menu. SendMessageW returns
    // after the command has been handled, so the rows can be read on the next line.
    auto command = [](int id) { SendMessageW(GetActiveWindow(), WM_COMMAND, static_cast<WPARAM>(id), 0); };
    phone.OnDump("sort", [&] {
        command(kSortBySizeCommand);
        bySize = Rows();
        command(kSortByNameCommand);
        byName = Rows();
        command(kMyDeviceCommand);
        onDevice = Rows();
        command(kStorageCardCommand);
        onCard = Rows();
        command(kMyDocumentsCommand);
        inDocuments = Rows();
    });
    phone.Script("dump sort\nkey BACK\n");

    EXPECT_FALSE(CFileBrowser::ShowOpen(open.request));
    // Folders stay in front in either order; only the files change places, 10 bytes before 300.
    EXPECT_EQ(bySize, (std::vector<std::u16string>{u"Alpha\\", u"zeta\\", u"b.BMP", u"a.bmp"}));
    EXPECT_EQ(byName, (std::vector<std::u16string>{u"Alpha\\", u"zeta\\", u"a.bmp", u"b.BMP"}));
    // Only membership is tested here, since the root of the device may hold other folders too.
    EXPECT_NE(std::find(onDevice.begin(), onDevice.end(), u"CARD\\"), onDevice.end());
    EXPECT_NE(std::find(onDevice.begin(), onDevice.end(), u"My Documents\\"), onDevice.end());
    EXPECT_EQ(onCard, (std::vector<std::u16string>{u"card.bmp"}));
    EXPECT_EQ(inDocuments, (std::vector<std::u16string>{u"My Pictures\\"}));
    std::filesystem::remove_all(card);
}

// The folder, the order and the soft key belong to one run: the next starts
// in the pictures folder, by name, with "Up Folder".
TEST(SelectDialogTest, EachRunStartsAfresh) {
    Phone phone("smartphone-2003");
    MakePictures(phone);
    auto command = [](int id) { SendMessageW(GetActiveWindow(), WM_COMMAND, static_cast<WPARAM>(id), 0); };
    std::u16string changedKey;
    // Moves the first run away from its defaults in order and folder. The "changed" check then
    // sees Expand after DOWN, so the soft key has left its starting state as well before the
    // second run is judged.
    phone.OnDump("change", [&] {
        command(kSortBySizeCommand);
        command(kMyDocumentsCommand);
    });
    phone.OnDump("changed", [&] { changedKey = platform::CurrentScreenFacts().softKey1; });
    phone.Script("dump change\nkey DOWN\ndump changed\nkey BACK\n");
    OpenRequest first(kImageTypes);
    EXPECT_FALSE(CFileBrowser::ShowOpen(first.request));
    EXPECT_EQ(changedKey, u"Expand");

    std::vector<std::u16string> rows;
    std::u16string softKey;
    phone.OnDump("again", [&] {
        rows = Rows();
        softKey = platform::CurrentScreenFacts().softKey1;
    });
    // Queued only after the first ShowOpen has returned, for the second dialog alone.
    phone.Script("dump again\nkey BACK\n");
    OpenRequest second(kImageTypes);
    EXPECT_FALSE(CFileBrowser::ShowOpen(second.request));
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"Alpha\\", u"zeta\\", u"a.bmp", u"b.BMP"}));
    EXPECT_EQ(softKey, u"Up Folder");
}

TEST(SelectDialogTest, RefusesAPathLongerThanTheBuffer) {
    Phone phone("smartphone-2003");
    MakePictures(phone);
    OpenRequest open(kImageTypes);
    // The path to a.bmp, "\My Documents\My Pictures\a.bmp", has 31 characters, so it cannot fit in
    // 20.
    open.request.nMaxFile = 20;
    bool stillOpen = false;
    phone.OnDump("after", [&] { stillOpen = platform::CurrentScreenFacts().title == u"Select [Bitmap Image]"; });
    // SOFT1 tries to pick a.bmp, ENTER closes the message box, the check then sees whether the
    // Select dialog is still there, and BACK ends it.
    phone.Script("key DOWN 3\nkey SOFT1\nkey ENTER\ndump after\nkey BACK\n");

    EXPECT_FALSE(CFileBrowser::ShowOpen(open.request));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(std::u16string(open.file), u"");
    auto boxes = platform::controls::MessageBoxHistory();
    // Exactly one box, so the refusal was reported once and going back added no other.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Select");
}

TEST(ShowOpenTest, UsesTheThumbnailPickerWhereTheSystemHasOne) {
    Phone phone("smartphone");
    phone.MakeFile(u"\\My Documents\\My Pictures\\only.bmp");
    OpenRequest open;
    std::u16string title;
    phone.OnDump("picker", [&] { title = platform::CurrentScreenFacts().title; });
    phone.Script("dump picker\nkey ENTER\n");

    EXPECT_TRUE(CFileBrowser::ShowOpen(open.request));
    // Searching backwards from position 0 can match only there, so this says that the title does
    // not begin with "Select".
    EXPECT_NE(title.rfind(u"Select", 0), 0u);  // not the library's own dialog
    EXPECT_EQ(std::u16string(open.file), u"\\My Documents\\My Pictures\\only.bmp");
    EXPECT_TRUE(SharedKeyExists());
}

// Fetches a dialog template from the module in g_instance, or null if there is none. The pointer
// leads into the module's own resource data, so callers neither copy nor free it.
const DLGTEMPLATE* ProgramTemplate(UINT id) {
    HRSRC found = FindResourceW(g_instance, MAKEINTRESOURCE(id), RT_DIALOG);
    return found ? static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(g_instance, found))) : nullptr;
}

// A module that holds the browser's dialog templates but not their soft-key
// bars, and one that holds nothing: both entry points give up without
// waiting for input.
TEST(FileBrowserResourcesTest, MissingTemplateOrSoftKeyBarFailsAtOnce) {
    Phone phone("smartphone-2003");
    // Function statics are initialised when control gets here, after Phone has set g_instance,
    // which ProgramTemplate needs. Being static, the tables also stay valid for the modules
    // registered from them.
    static const platform::res::Dialog dialogs[] = {{kSaveFileAsTemplate, ProgramTemplate(kSaveFileAsTemplate)},
                                                    {kSelectTemplate, ProgramTemplate(kSelectTemplate)}};
    static const platform::res::ResourceSet withoutBars = {{}, {}, dialogs, {}, {}, {}, {}, nullptr};
    static const platform::res::ResourceSet* const barless[] = {&withoutBars};
    static const platform::res::ResourceSet empty = {};
    static const platform::res::ResourceSet* const nothing[] = {&empty};
    static const platform::res::Module barlessModule = {u"\\Program Files\\Other\\Other.exe", barless};
    static const platform::res::Module emptyModule = {u"\\Program Files\\Empty\\Empty.exe", nothing};
    // Without real templates the barless module would be the same as the empty one, and the case
    // of a missing bar would go untested.
    ASSERT_NE(dialogs[0].dialog, nullptr);
    ASSERT_NE(dialogs[1].dialog, nullptr);
    // A dialog that came up would wait for input and run this line.
    bool waited = false;
    phone.OnDump("waited", [&] { waited = true; });
    phone.Script("dump waited\n");
    for (const platform::res::Module* module : {&barlessModule, &emptyModule}) {
        SCOPED_TRACE(platform::WideToUtf8(module->fileName));
        HINSTANCE instance = platform::RegisterModule(*module);
        OpenRequest open(kImageTypes);
        // The request names its own module, so the browser looks there and not in the program's
        // resources, which do have the bars.
        open.request.hInstance = instance;
        EXPECT_FALSE(CFileBrowser::ShowOpen(open.request));
        OpenRequest save(kImageTypes, u"\\My Documents\\x");
        save.request.hInstance = instance;
        EXPECT_FALSE(CFileBrowser::ShowSave(save.request));
        // A failed save must leave the proposed name as the caller wrote it.
        EXPECT_EQ(std::u16string(save.file), u"\\My Documents\\x");
    }
    EXPECT_FALSE(waited);
    EXPECT_FALSE(SharedKeyExists());
}

// What a user does: Save on a new picture names it in Save File As, and a
// later run opens it again from the Select list.
TEST(FileBrowserProgramTest, SavesANewPictureAndOpensItAgain) {
    // Both runs use this one object, so the file saved by the first is there for the second to
    // open.
    testing_support::ProgramRun run;
    const std::vector<std::string> profile = {"--profile", "smartphone-2003"};
    // The first SOFT1 asks to save, which brings up Save File As for the unnamed picture; the
    // second accepts the name offered, Image.bmp.
    auto saved = run.Run("key SOFT1\nkey SOFT1\ndump DUMP\n", profile);
    ASSERT_EQ(saved.status, 0) << saved.output;
    EXPECT_EQ(run.LastDump().Text("documentPath"), "\\My Documents\\My Pictures\\Image.bmp");
    // Looks for the file on the host, so the path in the dump is backed by something written to
    // disk.
    EXPECT_TRUE(std::filesystem::exists(run.DeviceFile("\\My Documents\\My Pictures\\Image.bmp")));

    // Menu, File, Open; then the first row, which is the picture.
    auto opened = run.Run("key SOFT2\nkey ENTER\nkey DOWN\nkey ENTER\nkey DOWN\nkey SOFT1\ndump DUMP\n", profile);
    ASSERT_EQ(opened.status, 0) << opened.output;
    // The second run starts without this path on its command line, so it can only have come from
    // the row picked in the Select list.
    EXPECT_EQ(run.LastDump().Text("documentPath"), "\\My Documents\\My Pictures\\Image.bmp");
    EXPECT_EQ(run.LastDump().Number("documentType"), 1);
}

}  // namespace
