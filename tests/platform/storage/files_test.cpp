/*
 * Runs the Win32 file calls against real host folders and checks the outcome both through the same
 * calls and by looking at the host files directly. The fixture mounts two temporary folders into a
 * device that also has a home folder, so a test can tell which host folder a device path ended up
 * in. The tests go from mapping and listing paths, through refused escapes, share modes, short
 * writes and moves, to turning host paths back into device paths. Last-error codes are part of
 * what is checked, so they are read before another call can change them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/internal/files.h"
#include "platform/kernel.h"
#include "platform/wstring.h"
#include "support/platform/test_device.h"

namespace {

namespace fs = std::filesystem;

using testing_support::MakeTempDir;

// A device with a home, a pictures folder on a host folder and a storage
// card, all under temporary folders.
class FilesTest : public ::testing::Test {
protected:
    // The two folders must exist before the device is made, because their paths go into its mount
    // list. The home folder is the device's own and is asked for afterwards.
    void SetUp() override {
        pictures_ = MakeTempDir("tintora-pictures");
        card_ = MakeTempDir("tintora-card");
        device_ = std::make_unique<testing_support::TestDevice>(
            "smartphone",
            std::vector<platform::Mount>{{u"\\My Documents\\My Pictures", pictures_}, {u"\\Storage Card", card_}});
        home_ = device_->home();
    }
    void TearDown() override {
        // The device goes first, so that it is no longer using the mounted folders when they are
        // deleted.
        device_.reset();
        for (const fs::path& p : {pictures_, card_}) fs::remove_all(p);
    }

    // Opens with share mode 0, so it fails while another handle to the file is open. When the open
    // fails the helper returns at once, which leaves the last error for the test to read; the
    // CREATE_NEW check relies on that.
    static bool WriteWhole(LPCWSTR path, std::string_view data, DWORD disposition = CREATE_ALWAYS) {
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        BOOL ok = WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
        CloseHandle(file);
        // A write that succeeds but moves fewer bytes than asked counts as a failure too.
        return ok && written == data.size();
    }
    // A file that is missing or cannot be opened reads as an empty string, so comparing with
    // non-empty text also proves that the file exists.
    static std::string ReadHost(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Collects the matching names in a set, since the order of a listing is not checked. The
    // attributes are appended in listing order, which differs from the set's sorted order, so they
    // can be counted but not paired with names. A failed search returns an empty set, whatever the
    // reason for the failure.
    static std::set<std::u16string> Find(LPCWSTR pattern, std::vector<DWORD>* attributes = nullptr) {
        std::set<std::u16string> names;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(pattern, &data);
        if (find == INVALID_HANDLE_VALUE) return names;
        // FindFirstFileW has already delivered the first entry, so the body runs before the first
        // call for the next one.
        do {
            names.insert(data.cFileName);
            if (attributes) attributes->push_back(data.dwFileAttributes);
        } while (FindNextFileW(find, &data));
        // Tells a normal end of the listing from an error midway. It is checked before FindClose,
        // which could change the last error.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        FindClose(find);
        return names;
    }

    fs::path home_, pictures_, card_;
    std::unique_ptr<testing_support::TestDevice> device_;
};

TEST_F(FilesTest, RootIsLaidOutLikeAPhoneWithTheCardMarked) {
    std::vector<DWORD> attributes;
    std::set<std::u16string> root = Find(u"\\*", &attributes);
    EXPECT_TRUE(fs::is_directory(home_ / "device" / "Program Files" / "Tintora"));
    EXPECT_EQ(root, (std::set<std::u16string>{u"My Documents", u"Program Files", u"Storage Card", u"Windows"}));
    // The program counts folders with 0x10|0x100 and without 0x1 as cards.
    int cards = static_cast<int>(std::count_if(attributes.begin(), attributes.end(),
                                               [](DWORD a) { return (a & 0x110) == 0x110 && !(a & 0x1); }));
    EXPECT_EQ(cards, 1);
    // Directory is 0x10 and temporary is 0x100, which together make the 0x110 the count above
    // looks for. The pictures mount must stay a plain directory, or it would be counted as a
    // second card.
    EXPECT_EQ(GetFileAttributesW(u"\\Storage Card"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY);
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\My Pictures"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesW(u"\\"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(FilesTest, MountsReachTheirHostFoldersWithAnyCase) {
    // My Pictures is mounted below My Documents, which itself lies in the home folder, so the
    // longer mount has to win over its parent.
    ASSERT_TRUE(WriteWhole(u"\\My Documents\\My Pictures\\Photo.BMP", "pixels"));
    EXPECT_EQ(ReadHost(pictures_ / "Photo.BMP"), "pixels");
    ASSERT_TRUE(WriteWhole(u"\\storage card\\a.jpg", "jpeg"));
    EXPECT_EQ(ReadHost(card_ / "a.jpg"), "jpeg");
    // Another spelling reaches the same file instead of making a second one.
    ASSERT_TRUE(WriteWhole(u"\\MY DOCUMENTS\\my pictures\\photo.bmp", "again"));
    EXPECT_EQ(ReadHost(pictures_ / "Photo.BMP"), "again");
    // Exactly one directory entry shows that the differently spelled write did not create a second
    // file on a host that distinguishes case.
    EXPECT_EQ(std::distance(fs::directory_iterator(pictures_), fs::directory_iterator()), 1);
    // The mount point is listed in its parent although its files live in another host folder.
    EXPECT_EQ(Find(u"\\My Documents\\*"), (std::set<std::u16string>{u"My Pictures"}));
}

TEST_F(FilesTest, WaysOutOfAMountAreRefused) {
    fs::path outside = MakeTempDir("tintora-outside");
    std::ofstream(outside / "secret.txt") << "secret";
    // Two links lead outside: one to an existing folder, one to a file that does not exist yet.
    // The second matters because creating a file through a dangling link would make its target
    // outside the mount.
    fs::create_symlink(outside, pictures_ / "link");
    fs::create_symlink(outside / "missing.txt", pictures_ / "dangling");
    fs::create_directory(pictures_ / "inner");
    fs::create_symlink(pictures_ / "inner", pictures_ / "inside");
    // The second path would still end inside the device, in Windows, yet it is refused because it
    // climbs out of the card with "..".
    const char16_t* refused[] = {
        u"\\My Documents\\My Pictures\\..\\..\\..\\secret.txt",
        u"\\Storage Card\\..\\Windows\\x",
        u"\\My Documents\\My Pictures\\link\\secret.txt",
        u"\\My Documents\\My Pictures\\dangling",
    };
    for (const char16_t* path : refused) {
        // Clears the last error so that a code left by the previous path cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
        DWORD error = GetLastError();
        EXPECT_TRUE(error == ERROR_ACCESS_DENIED || error == ERROR_PATH_NOT_FOUND) << error;
        EXPECT_EQ(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);
        EXPECT_FALSE(platform::files::DeviceToHost(path));
    }
    // CREATE_ALWAYS would have created missing.txt or emptied secret.txt, so both are inspected
    // from the host side.
    EXPECT_FALSE(fs::exists(outside / "missing.txt"));
    EXPECT_EQ(ReadHost(outside / "secret.txt"), "secret");
    // A link that stays inside the mount is followed.
    EXPECT_TRUE(WriteWhole(u"\\My Documents\\My Pictures\\inside\\ok.txt", "ok"));
    EXPECT_EQ(ReadHost(pictures_ / "inner" / "ok.txt"), "ok");
    fs::remove_all(outside);
}

TEST_F(FilesTest, UnicodeNamesRoundTrip) {
    // The name mixes Japanese, accented letters and an emoji, which takes two UTF-16 units, so it
    // must survive conversion to the host's UTF-8 and back.
    const char16_t* name = u"\\Storage Card\\\u65e5\u672c \u00e9t\u00e9 \U0001F600.bmp";
    ASSERT_TRUE(WriteWhole(name, "x"));
    EXPECT_TRUE(fs::exists(card_ / u8"\u65e5\u672c \u00e9t\u00e9 \U0001F600.bmp"));
    // Adding 14 skips the folder prefix: a backslash, the twelve characters of "Storage Card" and
    // another backslash.
    EXPECT_EQ(Find(u"\\Storage Card\\*.bmp"), (std::set<std::u16string>{name + 14}));
    // Case folding has to reach beyond ASCII: the capital accented letters must find the file
    // created with small ones.
    EXPECT_NE(GetFileAttributesW(u"\\Storage Card\\\u65e5\u672c \u00c9T\u00c9 \U0001F600.BMP"),
              INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(DeleteFileW(name));
}

TEST_F(FilesTest, FindMatchesPatternsWithoutRegardToCase) {
    for (const char16_t* n : {u"a.bmp", u"B.BMP", u"c.jpg", u"noext", u"d.bmp.txt"}) {
        ASSERT_TRUE(WriteWhole((std::u16string(u"\\Storage Card\\") + n).c_str(), "1"));
    }
    CreateDirectoryW(u"\\Storage Card\\Folder", nullptr);
    // By the Win32 rule "*.*" matches everything, even "noext" and "Folder", which have no dot.
    // "*.bmp" must match at the end of the name, so "d.bmp.txt" is left out. A pattern without
    // wildcards returns the stored spelling, as "NOEXT" gives "noext".
    struct Case {
        const char16_t* pattern;
        std::set<std::u16string> names;
    } cases[] = {
        {u"\\Storage Card\\*.bmp", {u"a.bmp", u"B.BMP"}},
        {u"\\Storage Card\\*.*", {u"a.bmp", u"B.BMP", u"c.jpg", u"noext", u"d.bmp.txt", u"Folder"}},
        {u"\\Storage Card\\?.jpg", {u"c.jpg"}},
        {u"\\Storage Card\\NOEXT", {u"noext"}},
        {u"\\Storage Card\\*.png", {}},
        {u"\\Storage Card\\folder", {u"Folder"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Find(c.pattern), c.names) << platform::WideToUtf8(c.pattern);
    }
    WIN32_FIND_DATAW data;
    // An existing folder without a match reports that the file is not found; a missing folder
    // reports that the path is not found.
    EXPECT_EQ(FindFirstFileW(u"\\Storage Card\\*.png", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileW(u"\\Nowhere\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    HANDLE find = FindFirstFileW(u"\\Storage Card\\a.bmp", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 1u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    FindClose(find);
}

TEST_F(FilesTest, DispositionsAndShareModes) {
    const char16_t* path = u"\\My Documents\\file.txt";
    EXPECT_EQ(CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(CreateFileW(u"\\No Folder\\file.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // CREATE_NEW succeeds only for a file that is not there, so the same call fails the second
    // time and leaves the content alone.
    ASSERT_TRUE(WriteWhole(path, "old content", CREATE_NEW));
    EXPECT_FALSE(WriteWhole(path, "x", CREATE_NEW));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));

    // This handle stays open through the checks below and shares reading only. That is what
    // refuses the writer and the deletion but lets a second reader in.
    HANDLE reader = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // A writer is refused while the reader does not share writing, and the
    // refusal does not truncate the file.
    EXPECT_EQ(CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    // 32 is the Win32 code for a sharing violation.
    EXPECT_EQ(GetLastError(), 32u);
    HANDLE second = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(second, INVALID_HANDLE_VALUE);
    CloseHandle(second);
    char buffer[64] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(reader, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "old content");
    // The file has 11 bytes, so seven back from the end is offset 4, just after "old ", and the
    // next three bytes are "con".
    EXPECT_EQ(SetFilePointer(reader, -7, nullptr, FILE_END), 4u);
    EXPECT_TRUE(ReadFile(reader, buffer, 3, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "con");
    // A seek to before the start fails and returns 0xFFFFFFFF.
    EXPECT_EQ(SetFilePointer(reader, -1, nullptr, FILE_BEGIN), 0xFFFFFFFFu);
    // Starts at 1 so that the check for 0 proves the call stored the high half of the size.
    DWORD high = 1;
    EXPECT_EQ(GetFileSize(reader, &high), 11u);
    EXPECT_EQ(high, 0u);
    FILETIME written = {};
    EXPECT_TRUE(GetFileTime(reader, nullptr, nullptr, &written));
    SYSTEMTIME when = {};
    EXPECT_TRUE(FileTimeToSystemTime(&written, &when));
    // A rough check of the conversion: file times count from 1601, so a wrong starting year would
    // land far from the present.
    EXPECT_GE(when.wYear, 2024);
    EXPECT_FALSE(DeleteFileW(path));
    CloseHandle(reader);
    EXPECT_FALSE(CloseHandle(reader));

    HANDLE appender = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    // OPEN_ALWAYS succeeds on an existing file but still sets this code, so it has to be read
    // right after the open.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // A newly opened file starts at offset 0; without this seek the "!" would replace the first
    // letter.
    SetFilePointer(appender, 0, nullptr, FILE_END);
    DWORD moved = 0;
    EXPECT_TRUE(WriteFile(appender, "!", 1, &moved, nullptr));
    EXPECT_TRUE(FlushFileBuffers(appender));
    CloseHandle(appender);
    EXPECT_EQ(ReadHost(home_ / "device" / "My Documents" / "file.txt"), "old content!");
    EXPECT_TRUE(DeleteFileW(path));
}

TEST_F(FilesTest, ShortWriteOnAFullDiskReportsTheBytesMoved) {
    HANDLE file = CreateFileW(u"\\Storage Card\\big.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Makes the second write from here on stop after three bytes. The first and third writes go
    // through normally.
    platform::files::FailWriteFile(2, 3);
    // Starts at a value that none of the writes returns, so a count that was never stored would
    // show.
    DWORD written = 99;
    EXPECT_TRUE(WriteFile(file, "first", 5, &written, nullptr));
    EXPECT_EQ(written, 5u);
    EXPECT_FALSE(WriteFile(file, "second", 6, &written, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(written, 3u);
    EXPECT_TRUE(WriteFile(file, "!", 1, &written, nullptr));
    CloseHandle(file);
    // The file position moved by the three bytes that were written, so the "!" follows "sec"
    // directly.
    EXPECT_EQ(ReadHost(card_ / "big.bin"), "firstsec!");
}

TEST_F(FilesTest, MovesDirectoriesAttributesAndStreams) {
    ASSERT_TRUE(WriteWhole(u"\\Storage Card\\a.txt", "a"));
    ASSERT_TRUE(WriteWhole(u"\\Storage Card\\b.txt", "b"));
    EXPECT_FALSE(MoveFileW(u"\\Storage Card\\a.txt", u"\\Storage Card\\b.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileExW(u"\\Storage Card\\a.txt", u"\\Storage Card\\b.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadHost(card_ / "b.txt"), "a");
    EXPECT_FALSE(fs::exists(card_ / "a.txt"));
    // A change of case only, and a move across host folders.
    EXPECT_TRUE(MoveFileW(u"\\Storage Card\\b.txt", u"\\Storage Card\\B.TXT"));
    // The target name already reaches the source file without regard to case, so the move must not
    // be refused as a collision with itself.
    EXPECT_TRUE(fs::exists(card_ / "B.TXT"));
    EXPECT_TRUE(MoveFileW(u"\\Storage Card\\B.TXT", u"\\My Documents\\moved.txt"));
    EXPECT_EQ(ReadHost(home_ / "device" / "My Documents" / "moved.txt"), "a");
    // A mount point can be neither moved nor, as checked further down, removed as a folder.
    EXPECT_FALSE(MoveFileW(u"\\Storage Card", u"\\Elsewhere"));

    EXPECT_TRUE(CreateDirectoryW(u"\\My Documents\\New", nullptr));
    EXPECT_FALSE(CreateDirectoryW(u"\\My Documents\\New", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryW(u"\\My Documents\\Missing\\New", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    ASSERT_TRUE(WriteWhole(u"\\My Documents\\New\\f", "f"));
    // A folder that still holds a file is not removed.
    EXPECT_FALSE(RemoveDirectoryW(u"\\My Documents\\New"));
    EXPECT_TRUE(SetFileAttributesW(u"\\My Documents\\New\\f", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\New\\f") & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    // The read-only attribute blocks deletion until it is set back to normal.
    EXPECT_FALSE(DeleteFileW(u"\\My Documents\\New\\f"));
    EXPECT_TRUE(SetFileAttributesW(u"\\My Documents\\New\\f", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(u"\\My Documents\\New\\f"));
    EXPECT_TRUE(RemoveDirectoryW(u"\\My Documents\\New"));
    EXPECT_FALSE(RemoveDirectoryW(u"\\Storage Card"));

    FILE* stream = _wfopen(u"\\Storage Card\\stream.bin", u"wb");
    ASSERT_NE(stream, nullptr);
    fputs("via stdio", stream);
    fclose(stream);
    // Streams go through the same path mapping, so another spelling opens the file just written.
    // "via stdio" is nine bytes, as fputs writes no terminator.
    stream = _wfopen(u"\\STORAGE CARD\\STREAM.BIN", u"rb");
    ASSERT_NE(stream, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(fread(buffer, 1, sizeof buffer, stream), 9u);
    fclose(stream);
    EXPECT_EQ(_wfopen(u"\\Storage Card\\..\\x", u"wb"), nullptr);
}

TEST_F(FilesTest, HostPathsBecomeDevicePathsThatReachThem) {
    std::ofstream(pictures_ / "in mount.jpg") << "1";
    EXPECT_EQ(platform::files::HostToDevice(pictures_ / "in mount.jpg"),
              std::u16string(u"\\My Documents\\My Pictures\\in mount.jpg"));
    fs::path elsewhere = MakeTempDir("tintora-elsewhere");
    fs::path photos = elsewhere / "photos";
    fs::create_directory(photos);
    std::ofstream(photos / "a.jpg") << "2";
    // The folder lies outside both mounts, so asking for a device path makes it reachable under
    // the device's root by its own name.
    auto device = platform::files::HostToDevice(photos / "a.jpg");
    ASSERT_TRUE(device);
    EXPECT_EQ(*device, u"\\photos\\a.jpg");
    HANDLE file = CreateFileW(device->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    // Saving next to it writes into the host folder.
    EXPECT_TRUE(WriteWhole(u"\\photos\\b.jpg", "3"));
    EXPECT_EQ(ReadHost(photos / "b.jpg"), "3");
    // A second folder of the same name gets a name of its own.
    fs::path other = elsewhere / "more" / "photos";
    fs::create_directories(other);
    std::ofstream(other / "c.jpg") << "4";
    // The name "photos" is taken by the first folder, so this one becomes "photos 2" and the two
    // stay apart.
    EXPECT_EQ(platform::files::HostToDevice(other / "c.jpg"), std::u16string(u"\\photos 2\\c.jpg"));
    fs::remove_all(elsewhere);
}

}  // namespace
