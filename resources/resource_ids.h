// The identifiers of the program file's resources and of the commands its
// menus, soft keys and accelerators send, named as the menus name them.
// resources/ builds the tables under these numbers; the program loads and
// handles them by the same names.
#pragma once

// Commands of the main window ("Menu" tree, soft keys, accelerators).
constexpr int kExitCommand = 51;
constexpr int kAboutCommand = 40003;
constexpr int kOpenCommand = 40023;
constexpr int kNewCommand = 40024;
constexpr int kSaveCommand = 40025;
constexpr int kSaveAsCommand = 40026;
constexpr int kShowToolboxCommand = 40027;
constexpr int kSelectionToolCommand = 40028;
constexpr int kPenToolCommand = 40029;
constexpr int kEraserToolCommand = 40030;
constexpr int kCopyCommand = 40031;
constexpr int kPasteCommand = 40032;
constexpr int kClearCommand = 40033;
constexpr int kCursorModeCommand = 40039;  // accelerator mode 0; 40040 mode 1, 40041 mode 3
constexpr int kCursorModeOneCommand = 40040;
constexpr int kCursorModeThreeCommand = 40041;
constexpr int kCopyToCommand = 40042;
constexpr int kPasteFromCommand = 40043;
constexpr int kChooseColorCommand = 40048;
constexpr int kPropertiesCommand = 40051;
constexpr int kCursorWrapCommand = 40061;
constexpr int kPenWidthCommand = 40062;
// Ctrl+V: a picture from the desktop's or the browser's clipboard, else the
// program's own block, floats to be placed. No menu item sends it.
constexpr int kPasteClipboardCommand = 40070;

// Commands of the program's own dialogs.
constexpr int kDoneCommand = 40034;
constexpr int kCancelCommand = 40036;

// The main window's menu, soft-key bar and "Menu" soft key (one number for
// all three), its accelerator table, and its strings.
constexpr int kMainMenuBar = 102;
constexpr int kMenuButton = kMainMenuBar;
constexpr int kMainAccelerators = 3;
constexpr int kTitleString = 1;
constexpr int kSaveString = 56;
constexpr int kHelpTopicString = 102;
constexpr int kCancelString = 57;
constexpr int kDoneString = 59;

// Icons and cursors.
constexpr int kProgramIcon = 101;
constexpr int kSelectCursorIcon = 111;
constexpr int kPenDownCursorIcon = 112;
constexpr int kPenUpCursorIcon = 113;
constexpr int kEraserCursorIcon = 116;
constexpr int kScrollLeftIcon = 117;
constexpr int kScrollRightIcon = 118;
constexpr int kSelectionToolIcon = 119;

// The program's dialogs: each template with the soft-key bar (and its menu)
// that it shows.
constexpr int kNewImageTemplate = 114;
constexpr int kNewImageBar = 115;
constexpr int kColorChooserTemplate = 121;
constexpr int kColorChooserBar = 122;
constexpr int kImagePropertiesTemplate = 124;
constexpr int kImagePropertiesBar = 125;
constexpr int kPenWidthChooserTemplate = 131;
constexpr int kPenWidthChooserBar = 132;
constexpr int kWidthField = 1003;
constexpr int kHeightField = 1004;
constexpr int kWidthSpinner = 501;
constexpr int kHeightSpinner = 502;
