/*
 * Builds text strings by construction, copy, assignment and splitting, then compares the wide form
 * from GetWide and the public length, capacity and wideSource. Two kinds of empty are kept apart:
 * without a buffer GetWide returns null, otherwise it returns an empty string. Capacity shows the
 * route the text took: wide text gets exactly its length, narrow text and split parts get 32 more.
 */
#include "imagefile/text_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

std::u16string WideOf(CTextString& s) {
    LPCWSTR wide = s.GetWide();
    return wide != nullptr ? std::u16string(wide) : std::u16string(u"<none>");
}

// One split and the expected new string. In a.b.c the last dot is at index 3, so the part before
// it is a.b with capacity 3 + 32 = 35. When the separator does not occur, the whole source comes
// back without the extra 32: \Temp\picture has capacity 13.
struct SplitCase {
    const char16_t* source;
    char separator;
    bool takeBefore;
    const char16_t* result;  // "<none>": empty without a buffer
    int capacity;
};

class SplitAtLastTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitAtLastTest, TakesThePartBeforeOrAfterTheLastSeparator) {
    const SplitCase& c = GetParam();
    CTextString source(c.source);
    CTextString part = source.SplitAtLast(c.separator, c.takeBefore);
    EXPECT_EQ(WideOf(part), c.result);
    EXPECT_EQ(part.capacity, c.capacity);
    EXPECT_EQ(WideOf(source), std::u16string(c.source[0] != 0 ? c.source : u"<none>"));
}

// A path a line, as a table.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Paths, SplitAtLastTest,
    ::testing::Values(
        SplitCase{u"\\My Documents\\My Pictures\\photo.jpg", '\\', false, u"photo.jpg", 9 + 32},
        SplitCase{u"\\My Documents\\My Pictures\\photo.jpg", '\\', true, u"\\My Documents\\My Pictures", 25 + 32},
        SplitCase{u"a.b.c", '.', false, u"c", 1 + 32},
        SplitCase{u"a.b.c", '.', true, u"a.b", 3 + 32},
        SplitCase{u"\\Temp\\picture", '.', false, u"\\Temp\\picture", 13},
        SplitCase{u"\\Storage Card\\my.pics\\photo", '.', false, u"pics\\photo", 10 + 32},
        SplitCase{u"abc.", '.', false, u"", 32},
        SplitCase{u".abc", '.', true, u"", 32},
        SplitCase{u"", '.', false, u"<none>", 0},
        SplitCase{u"", '\\', true, u"<none>", 0},
        // Characters the single-byte code page cannot hold stay whole.
        SplitCase{u"\\Мои документы\\Фото.jpg", '\\', false, u"Фото.jpg", 8 + 32},
        SplitCase{u"\\Мои документы\\Фото.jpg", '\\', true, u"\\Мои документы", 14 + 32},
        SplitCase{u"\\写真\\夏.休み.jpeg", '.', false, u"jpeg", 4 + 32},
        SplitCase{u"\\写真\\夏.休み.jpeg", '.', true, u"\\写真\\夏.休み", 8 + 32},
        SplitCase{u"\\写真\\夏休み", '.', false, u"\\写真\\夏休み", 7}));
// clang-format on

TEST(TextStringTest, EmptyWithoutBufferHasNoWideFormEmptyWithBufferHasAnEmptyOne) {
    CTextString defaulted;
    CTextString fromNull(static_cast<LPCWSTR>(nullptr));
    CTextString fromEmpty(u"");
    CTextString cleared(u"\\a.bmp");
    cleared.Clear();
    for (CTextString* s : {&defaulted, &fromNull, &fromEmpty, &cleared}) {
        EXPECT_EQ(s->GetWide(), nullptr);
        EXPECT_EQ(s->length, 0);
        EXPECT_EQ(s->capacity, 0);
    }

    // Assigning empty wide text differs from constructing with it: there is a wide form, yet the
    // capacity stays 0.
    CTextString assignedEmpty;
    assignedEmpty.AssignWide(u"");
    EXPECT_EQ(WideOf(assignedEmpty), u"");
    EXPECT_EQ(assignedEmpty.capacity, 0);

    // The narrow route adds 32 to a length of 0, so this empty text has a buffer that a copy
    // keeps.
    CTextString narrowEmpty;
    narrowEmpty.AssignNarrow("");
    EXPECT_EQ(WideOf(narrowEmpty), u"");
    EXPECT_EQ(narrowEmpty.capacity, 32);

    // A copy of a string whose capacity is 0 holds no buffer.
    CTextString copy(assignedEmpty);
    EXPECT_EQ(copy.GetWide(), nullptr);
    CTextString copyOfNarrow(narrowEmpty);
    EXPECT_EQ(WideOf(copyOfNarrow), u"");
}

TEST(TextStringTest, CapacitiesFollowHowTheTextCameIn) {
    CTextString wide(u"\\photo.bmp");
    EXPECT_EQ(wide.length, 10);
    EXPECT_EQ(wide.capacity, 10);
    CTextString narrow;
    narrow.AssignNarrow("\\photo.bmp");
    EXPECT_EQ(narrow.capacity, 42);
    CTextString copy(narrow);
    EXPECT_EQ(copy.capacity, 42);
    EXPECT_STREQ(copy.text.get(), "\\photo.bmp");
    CTextString assigned(u"x");
    assigned.Assign(wide);
    EXPECT_EQ(assigned.capacity, 10);
    EXPECT_EQ(WideOf(assigned), u"\\photo.bmp");
    narrow.AssignNarrow(nullptr);
    EXPECT_EQ(narrow.GetWide(), nullptr);
}

TEST(TextStringTest, WideFormIsRebuiltEachCallWithEqualText) {
    CTextString s(u"\\My Documents\\café.jpg");
    // Kept as a copy, since the next call may replace the buffer behind this pointer.
    std::u16string first = s.GetWide();
    LPCWSTR second = s.GetWide();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, u"\\My Documents\\café.jpg");
    // Latin-1 text needs no wide copy beside it: one byte a character.
    EXPECT_EQ(s.wideSource, nullptr);
    // Fourteen characters of folder, then c, a and f, put the é at index 17. Without the cast,
    // 0xE9 would be negative where char is signed.
    EXPECT_EQ(static_cast<unsigned char>(s.text[17]), 0xE9);
}

TEST(TextStringTest, TextOutsideTheCodePageSurvivesCopiesAndAssignment) {
    // The emoji is two UTF-16 units, so it counts as 2 in length and takes two bytes of narrow
    // text.
    const char16_t* path = u"\\My Documents\\Фото 写真 😀.bmp";
    CTextString s(path);
    EXPECT_EQ(s.length, static_cast<int>(std::char_traits<char16_t>::length(path)));
    EXPECT_EQ(std::strlen(s.text.get()), static_cast<size_t>(s.length));
    EXPECT_EQ(WideOf(s), path);
    CTextString copy(s);
    EXPECT_EQ(WideOf(copy), path);
    CTextString assigned;
    assigned.Assign(copy);
    EXPECT_EQ(WideOf(assigned), path);
    assigned.AssignWide(u"\\plain.bmp");
    EXPECT_EQ(WideOf(assigned), u"\\plain.bmp");
    EXPECT_EQ(assigned.wideSource, nullptr);
}

TEST(WideToNarrowTest, OneByteAWideCharacter) {
    // A count of -1 converts up to the terminator, a count below the length cuts the text, and 0
    // gives an empty terminated string.
    EXPECT_EQ(WideToNarrow(nullptr, 3), nullptr);
    EXPECT_STREQ(WideToNarrow(u"abc", -1).get(), "abc");
    EXPECT_STREQ(WideToNarrow(u"abcdef", 2).get(), "ab");
    EXPECT_STREQ(WideToNarrow(u"abc", 0).get(), "");
    std::unique_ptr<char[]> lossy = WideToNarrow(u"aЖb", -1);
    // The unmappable character still takes one byte, so b stays at index 2; the byte between is
    // left open.
    EXPECT_EQ(std::strlen(lossy.get()), 3u);
    EXPECT_EQ(lossy[0], 'a');
    EXPECT_EQ(lossy[2], 'b');
}

}  // namespace
