// The key map is shown in three places besides the keypad's hover labels:
// the usage text, the README's key table and the help page. All of them
// say what the tables in platform/backend/keypad say: the phone's keys, the
// window's and the program's commands with Ctrl.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "platform/backend/keypad/keymap.h"
#include "support/launcher_process.h"
#include "support/platform/test_device.h"

namespace {

using platform::keypad::CommandKeys;
using platform::keypad::KeyMapRows;
using platform::keypad::WindowKeys;

std::string Strip(std::string cell) {
    std::erase(cell, '`');
    while (!cell.empty() && cell.front() == ' ') cell.erase(0, 1);
    while (!cell.empty() && cell.back() == ' ') cell.pop_back();
    return cell;
}

// The README's key table: desktop key -> (telephone key, what it does).
std::map<std::string, std::pair<std::string, std::string>> ReadmeKeys() {
    std::string readme = testing_support::ReadFile(std::string(TINTORA_SOURCE_DIR) + "/README.md");
    size_t start = readme.find("## Keys\n");
    size_t end = readme.find("\n## ", start + 1);
    std::map<std::string, std::pair<std::string, std::string>> rows;
    std::regex row(R"(\|([^|]*)\|([^|]*)\|([^|]*)\|)");
    std::istringstream table(readme.substr(start, end - start));
    std::smatch m;
    for (std::string line; std::getline(table, line);)
        if (std::regex_match(line, m, row)) rows[Strip(m[1])] = {Strip(m[2]), Strip(m[3])};
    return rows;
}

// The help page's tables in its desktop section: first cell -> second.
std::map<std::string, std::string> HelpPageKeys() {
    std::string page = testing_support::ReadFile(std::string(TINTORA_SOURCE_DIR) + "/help/Tintora.htm");
    size_t start = page.find("<h2 id=\"desktop\">");
    size_t end = page.find("<h2 ", start + 1);
    std::string section = page.substr(start, end - start);
    std::map<std::string, std::string> rows;
    std::regex row("<tr><td>([^<]*)</td><td>([^<]*)</td></tr>");
    for (std::sregex_iterator it(section.begin(), section.end(), row), last; it != last; ++it)
        rows[(*it)[1]] = (*it)[2];
    return rows;
}

TEST(KeyMapDocs, TheReadmeTheHelpPageAndTheUsageShowTheKeyMap) {
    auto readme = ReadmeKeys();
    auto help = HelpPageKeys();
    testing_support::Launch launch;
    launch.args = {"--help"};
    const std::filesystem::path scratch = testing_support::MakeTempDir("tintora-keys");
    const std::string usage = testing_support::RunLauncher(launch, scratch).out;
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    for (const auto& row : KeyMapRows()) {
        SCOPED_TRACE(row.keys);
        ASSERT_TRUE(readme.contains(row.keys)) << "README";
        EXPECT_EQ(readme[row.keys].first, row.device) << "README";
        EXPECT_EQ(help[row.keys], row.device) << "help page";
    }
    auto expectKey = [&](std::string_view label, std::string_view does) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(readme.contains(std::string(label))) << "README";
        EXPECT_EQ(readme[std::string(label)].second, does) << "README";
        EXPECT_EQ(help[std::string(label)], does) << "help page";
    };
    for (const auto& key : WindowKeys()) expectKey(key.label, key.does);
    for (const auto& key : CommandKeys()) expectKey(key.label, key.does);
    EXPECT_NE(usage.find(platform::keypad::KeyMapText()), std::string::npos) << usage;
}

}  // namespace
