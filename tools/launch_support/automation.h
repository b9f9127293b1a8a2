// The program's side of the automation scripts: "dump" writes the editor's
// state as one JSON object, "picture" the picture as a 24-bit BMP through
// the program's own writer, "open" hands a path over as a second start
// does, "quit" is the Exit command. It also tells desktop windows the
// document's name.
#pragma once

#include <string>

// Registers the handler with the current device.
void InstallAutomation();

// The editor's state as the "dump" command writes it.
std::string DumpEditorState();
