/*
 * Builds two addresses from one help file name: the full path beside the program or, when
 * GetFileAttributesW finds nothing there, in the Windows folder, and a short "file:" address.
 * IsPocketPC decides which one is used: peghelp.exe gets the short address, the browser gets the
 * full path.
 */
#include "shared/help.h"

#include <string>

#include "shared/dialog_helpers.h"
#include "shared/instance.h"

void ShowHelp(HWND, UINT topicStringId) {
    WCHAR topic[MAX_PATH] = {};
    LoadStringW(g_instance, topicStringId, topic, MAX_PATH);

    WCHAR module[MAX_PATH] = {};
    GetModuleFileNameW(g_instance, module, MAX_PATH);
    std::u16string path = module;
    // A dot in a folder name counts when the file name has none.
    size_t dot = path.rfind(u'.');
    if (dot != std::u16string::npos) path.resize(dot);
    path += u".htm";
    if (path.size() >= MAX_PATH) path.resize(MAX_PATH - 1);

    size_t slash = path.rfind(u'\\');
    std::u16string fileName = slash == std::u16string::npos ? path : path.substr(slash + 1);
    std::u16string viewerAddress = u"file:" + fileName + u"#" + topic;

    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        WCHAR windowsFolder[MAX_PATH] = {};
        SHGetSpecialFolderPath(nullptr, windowsFolder, CSIDL_WINDOWS, FALSE);
        std::u16string folder = windowsFolder[0] ? windowsFolder : u"\\Windows";
        path = folder + u"\\" + fileName;
    }
    // The anchor is added after the existence check, because GetFileAttributesW needs the plain
    // file path.
    path += u"#";
    path += topic;

    if (IsPocketPC()) {
        std::u16string commandLine = viewerAddress;
        PROCESS_INFORMATION info = {};
        CreateProcessW(u"peghelp.exe", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                       &info);
    } else {
        OpenInBrowser(path.c_str());
    }
}
