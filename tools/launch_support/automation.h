// The program's side of the automation scripts: "dump" writes the editor's
// state as one JSON object, "picture" the picture as a 24-bit BMP through
// the program's own writer, "quit" is the Exit command.
#pragma once

#include <string>

// Registers the handler with the current device.
void InstallAutomation();

// The editor's state as the "dump" command writes it.
std::string DumpEditorState();
