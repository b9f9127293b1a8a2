/*
 * Holds the program's small pictures as text and lists them as icons under their resource numbers.
 * Each icon joins a number, a hot spot given as column and row, an array of rows and the one
 * palette that all the pictures share. A character in a row selects the palette entry with the
 * same letter, and case matters: 'k' is black but 'K' is a brown. The program icon is 32 by 32
 * pixels and the others are 16 by 16. A change to a shared colour shows in every picture that uses
 * its letter.
 */
#include "platform/resource.h"
#include "resources/resource_ids.h"

// The cursor, tool and scroll icons and the program icon, as pixel art: one
// character a pixel, "." transparent.

namespace tintora {
namespace {

using platform::res::Icon;
using platform::res::PaletteEntry;

// The pictures are drawn a row a line, one letter a pixel.
// clang-format off
constexpr PaletteEntry kPalette[] = {
    {'k', 0x000000}, {'w', 0xFFFFFF}, {'r', 0x0000FF}, {'t', 0x88C0E8}, {'y', 0x20D0FF},
    {'o', 0x1090E0}, {'s', 0xC0C0C0}, {'p', 0xA090F0}, {'b', 0xD07030}, {'K', 0x103860},
    {'W', 0x90C8E8}, {'R', 0x2020E0}, {'Y', 0x00D8FF}, {'G', 0x40B020}, {'B', 0xE05020},
    {'M', 0xC030C0},
};

// Selection cursor: a ring with cross hairs and a centre dot.
constexpr const char* kSelectCursorRows[] = {
    "......wkw.......",
    "....wwwkwww.....",
    "...wwkkkkkww....",
    "..wwkkwkwkkww...",
    ".wwkwwwkwwwkww..",
    ".wkkw.www.wkkw..",
    "wwkwwwwwwwwwkwww",
    "kkkkkwwrwwkkkkkw",
    "wwkwwwwwwwwwkwww",
    ".wkkw.www.wkkw..",
    ".wwkwwwkwwwkww..",
    "..wwkkwkwkkww...",
    "...wwkkkkkww....",
    "....wwwkwww.....",
    "......wkw.......",
    "......www.......",
};

// Pen down: a solid pencil, its tip at the lower left.
constexpr const char* kPenDownCursorRows[] = {
    "............k...",
    "...........kpk..",
    "..........kpppk.",
    ".........ksspppk",
    "........kyysspk.",
    ".......kyyyosk..",
    "......kyyyook...",
    ".....kyyyook....",
    "....kyyyook.....",
    "...kyyyook......",
    "...ktyook.......",
    "..ktttok........",
    "..kttkk.........",
    "..kkk...........",
    ".k..............",
    "................",
};

// Pen up: the same pencil in outline.
constexpr const char* kPenUpCursorRows[] = {
    "............k...",
    "...........k.k..",
    "..........k...k.",
    ".........k.....k",
    "........k.....k.",
    ".......k.....k..",
    "......k.....k...",
    ".....k.....k....",
    "....k.....k.....",
    "...k.....k......",
    "...k....k.......",
    "..k....k........",
    "..k..kk.........",
    "..kkk...........",
    ".k..............",
    "................",
};

// Eraser: a block slanting to the lower left.
constexpr const char* kEraserCursorRows[] = {
    "................",
    "................",
    "................",
    "................",
    ".......kkkkkkkk.",
    "......kbbbbbbk..",
    "......kbbbbbbk..",
    ".....kbbbbbbk...",
    ".....kppppppk...",
    "....kppppppk....",
    "...kppppppk.....",
    "...kppppppk.....",
    "..kppppppk......",
    "..kppppppk......",
    ".kkkkkkkk.......",
    "................",
};

// Scroll left.
constexpr const char* kScrollLeftRows[] = {
    "................",
    "................",
    "...........k....",
    "..........kk....",
    "........kkkk....",
    ".......kkkkk....",
    "......kkkkkk....",
    "....kkkkkkkk....",
    "....kkkkkkkk....",
    "......kkkkkk....",
    ".......kkkkk....",
    "........kkkk....",
    "..........kk....",
    "...........k....",
    "................",
    "................",
};

// Scroll right.
constexpr const char* kScrollRightRows[] = {
    "................",
    "................",
    "....k...........",
    "....kk..........",
    "....kkkk........",
    "....kkkkk.......",
    "....kkkkkk......",
    "....kkkkkkkk....",
    "....kkkkkkkk....",
    "....kkkkkk......",
    "....kkkkk.......",
    "....kkkk........",
    "....kk..........",
    "....k...........",
    "................",
    "................",
};

// The Selection tool: a dashed rectangle.
constexpr const char* kSelectionToolRows[] = {
    "................",
    "................",
    "................",
    ".kk..kk..kk..kk.",
    ".k............k.",
    "................",
    "................",
    ".k............k.",
    ".k............k.",
    "................",
    "................",
    ".k............k.",
    ".kk..kk..kk..kk.",
    "................",
    "................",
    "................",
};

// The program: a pencil over a painter's palette.
constexpr const char* kProgramIconRows[] = {
    "................................",
    "................................",
    "..........................k.....",
    ".........................kpk....",
    "........................kpppk...",
    ".......................kpppppk..",
    "...........KKKKKKK....ksppppppk.",
    "........KKKWWWWWWWKKKksssppppk..",
    "......KKWWWWYYYWWWWWkyysssppk...",
    ".....KKWWWWYYYYYWWGkyyyosssk....",
    "....KWWWWWWYYYYYWGkyyyooosk.....",
    "...KKWWRRRWYYYYYWkyyyooook......",
    "..KKWWRRRRRWYYYWkyyyooookKK.....",
    "..KWWWRRRRRWWWWkyyyooookWWK.....",
    ".KKWWWRRRRRWWWkyyyooookWWWKK....",
    ".KKWWWWRRRWWWkyyyooookWWWWKK....",
    ".KWWWWWWWWWWkyyyooookWWWWWWK....",
    ".KWWWWWWWWWkyyyooookWWWWWWWK....",
    ".KWWWWWBBBkyyyooookWWWWWWWWK....",
    ".KKWWWBBBkyyyooookWWWWWWWWKK....",
    ".KKWWWBBkyyyooookWWWKWWWWWKK....",
    "..KWWWBkyyyooookWWWK.KWWWWK.....",
    "..KKWWkyyyooookMWWK...KWWKK.....",
    "...KKktyyooookMMWWWK.KWWKK......",
    "....KkttooookMMMWWWWKWWWK.......",
    ".....ktttookMMMWWWWWWWKK........",
    "....ktttttkWWWWWWWWWWKK.........",
    "....kttkkkKWWWWWWWKKK...........",
    "...kkkk....KKKKKKK..............",
    "...kk...........................",
    "................................",
    "................................",
};
// clang-format on

constexpr Icon kIcons[] = {
    {kProgramIcon, 0, 0, kProgramIconRows, kPalette},
    {kSelectCursorIcon, 7, 7, kSelectCursorRows, kPalette},
    {kPenDownCursorIcon, 1, 14, kPenDownCursorRows, kPalette},
    {kPenUpCursorIcon, 1, 14, kPenUpCursorRows, kPalette},
    {kEraserCursorIcon, 1, 14, kEraserCursorRows, kPalette},
    {kScrollLeftIcon, 0, 0, kScrollLeftRows, kPalette},
    {kScrollRightIcon, 0, 0, kScrollRightRows, kPalette},
    {kSelectionToolIcon, 0, 0, kSelectionToolRows, kPalette},
};

}  // namespace

// As with the other sets, this declaration has to come before the definition, since it is what
// lets module.cpp take the set's address. The rows, the palette and the icon table stay private to
// this file, so a new picture needs only its rows, an entry in kIcons and a number in
// resource_ids.h.
extern const platform::res::ResourceSet kIconResources;
// Icons are the fifth member of a set, and the rest stay empty here. The hot spots in kIcons count
// from 0 at the top left and are tied to the drawings: 7, 7 is the red centre dot of the selection
// cursor, and 1, 14 is the tip of the pencil, the lone 'k' in the last row but one. Both pencils
// put the tip on the same pixel, so changing between pen up and pen down does not shift the point.
// The eraser's 1, 14 is the lower left corner of its block. Whoever moves a cursor's drawing must
// move its hot spot by the same amount.
const platform::res::ResourceSet kIconResources = {{}, {}, {}, {}, kIcons, {}, {}, nullptr};

}  // namespace tintora
