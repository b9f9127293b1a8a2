/*
 * Runs the registry calls against a device whose home is a temporary directory, and checks both
 * what the calls return and what they leave in settings.reg there. RegistryTest owns the directory
 * and the device; a test plays a restart by dropping the device and building another on the same
 * home. ReadDword and WriteDword open and close a key on each call, so a changed value has reached
 * the file when WriteDword returns, and ReadText can look for it there. One test instead forks
 * children that save until they are killed, and parses what they leave behind.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "platform/internal/settings_text.h"
#include "platform/kernel.h"
#include "support/platform/test_device.h"

namespace {

namespace fs = std::filesystem;

// The profile name must be one that FindProfile knows, because its result is dereferenced
// unchecked.
std::unique_ptr<platform::Device> MakeDevice(const fs::path& home, const std::string& profile = "smartphone") {
    platform::DeviceOptions options;
    options.profile = *platform::FindProfile(profile);
    options.home = home;
    return std::make_unique<platform::Device>(std::move(options));
}

// Returns 0xDEADBEEF when the key or the value is missing. No test here writes that number, so a
// failed read can't pass for a stored 0. The status of the last step tried, open or query, goes to
// result if the caller passes one.
DWORD ReadDword(HKEY root, LPCWSTR path, LPCWSTR name, LONG* result = nullptr) {
    HKEY key = nullptr;
    DWORD value = 0xDEADBEEF;
    LONG r = RegOpenKeyExW(root, path, 0, KEY_READ, &key);
    if (r == ERROR_SUCCESS) {
        DWORD size = sizeof value;
        DWORD type = 0;
        r = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
    }
    if (result) *result = r;
    return value;
}

// Creates the key if it is missing. The ASSERT macros return from the function they stand in, so a
// failure here marks the test as failed but ends only this helper; the calling test runs on.
void WriteDword(HKEY root, LPCWSTR path, LPCWSTR name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
    // The close is checked like the writes because it is the step that saves the change.
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// A file that can't be opened reads as an empty string, so a test that expects some text to be
// absent must first make sure the file was written.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { home_ = testing_support::MakeTempDir("tintora-registry"); }
    void TearDown() override {
        // The device goes before its directory. Left to the fixture's destructor, it would outlive
        // the home that holds its store.
        device_.reset();
        fs::remove_all(home_);
    }
    fs::path home_;
    std::unique_ptr<platform::Device> device_;
};

TEST_F(RegistryTest, CreateOpenQuerySetAndDelete) {
    device_ = MakeDevice(home_);
    HKEY key = nullptr;
    DWORD disposition = 0;
    // A failed open must leave nothing behind, or the create below would report an existing key.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Brivok\\Tintora\\2.0", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Brivok\\Tintora\\2.0", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const char16_t text[] = u"caf\u00e9 \"quoted\"\n";
    // The size counts the terminator: 14 characters and the null make 15 units of 2 bytes, so 30
    // bytes are stored.
    ASSERT_EQ(RegSetValueExW(key, u"Title", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
              ERROR_SUCCESS);
    const BYTE blob[] = {0, 1, 2, 0xFF};
    ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);

    // Size rules: no buffer tells the size; a short one says so and keeps it.
    DWORD type = 0;
    DWORD size = 0;
    // The value was set as "Title"; asking for "title" shows that value names ignore case too.
    EXPECT_EQ(RegQueryValueExW(key, u"title", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, sizeof text);
    // The 9s are a marker: small[0] still being 9 after the call shows that a value too long for
    // the buffer isn't copied in part.
    BYTE small[4] = {9, 9, 9, 9};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(key, u"Title", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text);
    EXPECT_EQ(small[0], 9);
    char16_t back[32] = {};
    // The call reads size as the room in the buffer and writes the value's size back, so it is set
    // again before each call that passes a buffer. Here 64 bytes are offered for the 30 stored.
    size = sizeof back;
    EXPECT_EQ(RegQueryValueExW(key, u"Title", nullptr, nullptr, reinterpret_cast<BYTE*>(back), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(back), text);
    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(key, u"Blob"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, u"Blob", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    // Paths without regard to case, with or without a leading backslash.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"\\SOFTWARE\\brivok\\TINTORA\\2.0", 0, nullptr, 0, 0, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);

    // A deleted key goes with its subkeys; a handle to it stops working.
    HKEY inner = nullptr;
    // This handle is on the innermost key, two levels below the one deleted next, so it shows that
    // the deletion reaches handles further down the tree.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Brivok\\Tintora\\2.0", 0, 0, &inner), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Brivok"), ERROR_SUCCESS);
    EXPECT_NE(RegQueryValueExW(inner, u"Title", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(inner);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Brivok\\Tintora", 0, 0, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, StoreSurvivesARestartAndKeepsEmptyKeys) {
    device_ = MakeDevice(home_);
    WriteDword(HKEY_CURRENT_USER, u"Software\\Brivok\\Tintora\\2.0", u"Pen Size", 20);
    WriteDword(HKEY_LOCAL_MACHINE, u"Software\\Machine", u"Value", 7);
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Brivok\\Shared\\1.0", 0, nullptr, 0, 0, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegCloseKey(key);
    // Closing a changed key has saved it already, before the device ends.
    std::string text = ReadText(home_ / "settings.reg");
    // The value is 20, which is 14 in hexadecimal, padded to eight digits. The search text joins
    // the header and the value line, so it also proves that the value stands under its own key.
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Brivok\\Tintora\\2.0]\n\"Pen Size\"=dword:00000014"),
              std::string::npos)
        << text;
    // The old device has to be gone before the new one is built. Assignment alone would build the
    // new one first, and both would then be using the same store.
    device_.reset();

    device_ = MakeDevice(home_);
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, u"software\\brivok\\tintora\\2.0", u"pen size"), 20u);
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"Software\\Machine", u"Value"), 7u);
    // This key has no values, so it comes back only if the store writes keys for their own sake
    // and not just as headers for values.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Brivok\\Shared\\1.0", 0, 0, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

// A save that would write what the file holds leaves the file alone (it is
// not replaced, so its inode stays); a real change replaces it.
TEST_F(RegistryTest, SavingTheSameSettingsLeavesTheFileAlone) {
    auto inode = [&] {
        // The lambda returns a value, so it can't use ASSERT_EQ, which returns nothing from the
        // function it stands in.
        struct stat facts {};
        EXPECT_EQ(stat((home_ / "settings.reg").c_str(), &facts), 0);
        return facts.st_ino;
    };
    device_ = MakeDevice(home_);
    WriteDword(HKEY_CURRENT_USER, u"Software\\Brivok\\Tintora\\2.0", u"Pen Size", 20);
    ino_t first = inode();
    WriteDword(HKEY_CURRENT_USER, u"Software\\Brivok\\Tintora\\2.0", u"Pen Size", 20);
    // Ending the device is a second chance to save, and with nothing changed it must leave the
    // file alone as well.
    device_.reset();
    EXPECT_EQ(inode(), first);
    device_ = MakeDevice(home_);
    WriteDword(HKEY_CURRENT_USER, u"Software\\Brivok\\Tintora\\2.0", u"Pen Size", 21);
    EXPECT_NE(inode(), first);
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, u"Software\\Brivok\\Tintora\\2.0", u"Pen Size"), 21u);
}

// Both profiles run on the same home, the one with a keyboard first. A stored 1 would therefore
// show up in the second run, which expects 0.
TEST_F(RegistryTest, HasKeyboardFollowsTheProfileAndIsNotStored) {
    for (auto [profile, expected] : {std::pair{"smartphone-qwerty", 1u}, std::pair{"smartphone", 0u}}) {
        device_ = MakeDevice(home_, profile);
        EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, u"\\SOFTWARE\\MICROSOFT\\SHELL", u"HasKeyboard"), expected) << profile;
        // An unrelated change makes the device write its store. Without it the file might not
        // exist, and the search below would pass on an empty string.
        WriteDword(HKEY_CURRENT_USER, u"Software\\Other", u"X", 1);
        device_.reset();
        EXPECT_EQ(ReadText(home_ / "settings.reg").find("HasKeyboard"), std::string::npos);
    }
}

TEST_F(RegistryTest, DamagedStoreReadsAsEmptyWithOneMessageAndIsKept) {
    // The Z is no hexadecimal digit, which is what makes the store unreadable. The unnamed stream
    // closes at the end of this statement, so the text is in the file before the device starts.
    std::ofstream(home_ / "settings.reg") << "[HKEY_CURRENT_USER\\Software\\A]\n\"Tool\"=dword:0000000Z\n";
    // Capturing starts before the device exists, so the message is caught whether it comes at the
    // start or at the first use of the registry.
    testing::internal::CaptureStderr();
    device_ = MakeDevice(home_);
    LONG result = 0;
    ReadDword(HKEY_CURRENT_USER, u"Software\\A", u"Tool", &result);
    EXPECT_EQ(result, ERROR_FILE_NOT_FOUND);
    WriteDword(HKEY_CURRENT_USER, u"Software\\B", u"Tool", 2);
    ReadDword(HKEY_CURRENT_USER, u"Software\\B", u"Tool");
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("is damaged"), std::string::npos);
    // Counting line ends counts messages. Two reads and a write follow the damage, and none of
    // them may report it again.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << messages;
    EXPECT_TRUE(fs::exists(home_ / "settings.reg.damaged"));
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, u"Software\\B", u"Tool"), 2u);
}

// A save killed at any moment leaves the old store or the new one, whole.
TEST_F(RegistryTest, SaveKilledAtARandomPointLeavesAWholeStore) {
    const fs::path store = home_ / "settings.reg";
    // The fixed seed repeats the same list of delays, though where in a save each one lands still
    // depends on the machine.
    std::mt19937 random(12345);
    int completedRuns = 0;
    for (int run = 0; run < 60; ++run) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child builds its own device and loops without end, so it can't return into the test
        // framework and run the remaining tests a second time. The parent holds no device until
        // the runs are over.
        if (child == 0) {
            auto device = MakeDevice(home_);
            std::vector<BYTE> blob(20000);
            for (DWORD generation = 1;; ++generation) {
                // The blob repeats the low byte of the generation: generation 300 is 0x12C, so all
                // 20000 bytes are 0x2C. A store mixed from two neighbouring generations would show
                // as a mismatch.
                std::fill(blob.begin(), blob.end(), static_cast<BYTE>(generation));
                HKEY key = nullptr;
                RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, nullptr, 0, 0, nullptr, &key, nullptr);
                RegSetValueExW(key, u"Generation", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&generation), 4);
                RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob.data(), static_cast<DWORD>(blob.size()));
                // Both values are set before this close, which saves them together, so one store
                // should hold a number and a blob of the same generation.
                RegCloseKey(key);
            }
        }
        // Waits from 2000 to 21999 microseconds, so the kill may come before, during or between
        // saves.
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        // Once the child is reaped it can write no more, so the file stays still while it is read.
        waitpid(child, &status, 0);
        // A child killed before the first save leaves no store to check. The home is kept between
        // runs, so once one save has succeeded later runs have a store to read.
        if (!fs::exists(store)) continue;
        std::string text = ReadText(store);
        std::optional<platform::settings::Tree> tree = platform::settings::Parse(text);
        ASSERT_TRUE(tree) << "run " << run;
        const platform::settings::Key& user = tree->roots[0];
        ASSERT_EQ(user.children.size(), 1u);
        ASSERT_EQ(user.children[0].children.size(), 1u);
        EXPECT_EQ(user.children[0].name, u"Software");
        const auto& values = user.children[0].children[0].values;
        ASSERT_EQ(values.size(), 2u) << "run " << run;
        // The first byte of the DWORD is its low byte on a little-endian machine, the same byte
        // that fills the blob. The indexes rely on Generation coming before Blob, the order in
        // which they were set.
        BYTE generation = values[0].data[0];
        ASSERT_EQ(values[1].data.size(), 20000u);
        for (BYTE b : values[1].data) ASSERT_EQ(b, generation) << "run " << run;
        ++completedRuns;
    }
    // Guards against a test that passes because each run was skipped.
    EXPECT_GT(completedRuns, 0);
    // The temporary files of killed saves are cleared on a start once they
    // are an hour old.
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    // Moves the leftover files two hours back, past the one-hour limit, so that the next start
    // treats them as abandoned.
    for (const auto& entry : fs::directory_iterator(home_)) {
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            fs::last_write_time(entry.path(), longAgo);
    }
    device_ = MakeDevice(home_);
    LONG result = 0;
    ReadDword(HKEY_CURRENT_USER, u"Software\\Test", u"Generation", &result);
    EXPECT_EQ(result, ERROR_SUCCESS);
    for (const auto& entry : fs::directory_iterator(home_)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

}  // namespace
