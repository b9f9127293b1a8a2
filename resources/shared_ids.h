// The identifiers of the shared dialog library's resources and of the
// commands its soft keys and menus send, named as its dialogs, keys and
// menus name them. resources/ builds the library's tables under these
// numbers; the library, and the program where it uses them, load and handle
// them by the same names. Where the program's own resources have a string or
// command of the same text (resources/resource_ids.h), the library's name
// says Library.
#pragma once

// The dialog templates.
constexpr int kAboutTemplate = 18300;
constexpr int kSaveFileAsTemplate = 18700;
constexpr int kSelectTemplate = 18800;

// The soft-key bars and the menus of those with a "Menu" soft key, whose
// command is the number of the menu whose popup it opens.
constexpr int kAboutBar = 18003;
constexpr int kSaveFileAsBar = 18006;
constexpr int kSelectBar = 18008;
constexpr int kAboutBarMenu = 18054;
constexpr int kAboutMenuButton = kAboutBarMenu;
constexpr int kSelectBarMenu = 18075;
constexpr int kSelectMenuButton = kSelectBarMenu;

// Commands: "Done", which every dialog of the library takes as its
// confirmation, the about screen's, and the entries of the Select menu.
constexpr int kLibraryDoneCommand = 18051;
constexpr int kNextCommand = 18052;
constexpr int kHelpCommand = 18055;
constexpr int kVisitWebsiteCommand = 18056;
constexpr int kBeamCommand = 18065;
constexpr int kSortByNameCommand = 18066;  // then Date, Size and Type, in that order
constexpr int kSortByDateCommand = 18067;
constexpr int kSortBySizeCommand = 18068;
constexpr int kSortByTypeCommand = 18069;
constexpr int kUpFolderCommand = 18072;
constexpr int kSendViaCommand = 18073;
constexpr int kFilePropertiesCommand = 18074;
constexpr int kMyDeviceCommand = 18076;
constexpr int kStorageCardCommand = 18077;
constexpr int kMyDocumentsCommand = 18078;

// The Select dialog's controls.
constexpr int kFileList = 18501;
constexpr int kSelectNameField = 18701;

// The Save File As dialog's controls: the four it shows, then the fields and
// check boxes of its properties mode, which stay hidden.
constexpr int kFileNameField = 18109;
constexpr int kFolderList = 18701;
constexpr int kTypeList = 18702;
constexpr int kLocationList = 18703;
constexpr int kSizeField = 18704;
constexpr int kCreatedField = 18705;
constexpr int kLastAccessField = 18706;
constexpr int kLastSaveField = 18707;
constexpr int kReadOnlyBox = 18708;
constexpr int kHiddenBox = 18709;
constexpr int kCompressedBox = 18710;
constexpr int kEncryptedBox = 18711;
constexpr int kArchiveBox = 18712;
constexpr int kInRomBox = 18713;
constexpr int kOfflineBox = 18714;
constexpr int kRomModuleBox = 18715;
constexpr int kRomStaticReferenceBox = 18716;
constexpr int kSparseFileBox = 18717;
constexpr int kSystemBox = 18718;
constexpr int kTemporaryBox = 18719;
constexpr int kRemovableBox = 18720;

// The library's strings: soft-key texts, the "Help" entry, the about
// screen's help topic, web address and failure message.
constexpr int kUpFolderString = 18007;
constexpr int kMenuString = 18900;
constexpr int kLibraryCancelString = 18901;
constexpr int kLibraryDoneString = 18902;
constexpr int kNextString = 18903;
constexpr int kHelpString = 18905;
constexpr int kLibrarySaveString = 18907;
constexpr int kExpandString = 18908;
constexpr int kSelectString = 18909;
constexpr int kAboutHelpTopicString = 18300;
constexpr int kWebsiteString = 18956;
constexpr int kCannotOpenAboutString = 18957;

// The about screen's background picture.
constexpr int kAboutBackgroundBitmap = 18302;
