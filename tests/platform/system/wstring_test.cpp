/*
 * Pins down the results of the 16-bit string functions: formatting, bounded copies, comparison,
 * case change and searching. Expected texts are mostly written as UTF-8 and compared after Narrow
 * has converted the output. Lengths are checked too, since callers rely on whether the terminator
 * is counted.
 */
#include "platform/wstring.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/device.h"

namespace {

std::string Narrow(LPCWSTR text) { return platform::WideToUtf8(text); }

TEST(WideText, WsprintfFormatsAsOnThePlatform) {
    // Larger than the limit of 1024, so the cut tested at the end comes from wsprintfW and not
    // from the buffer.
    WCHAR out[1100];
    struct Case {
        std::string expected;
        int length;
    };
    // The wsprintfW call is an argument of check, so out is filled before the body compares it.
    // The line number is passed in because a failure would otherwise point only at this lambda.
    auto check = [&](const Case& c, int n, int line) {
        EXPECT_EQ(Narrow(out), c.expected) << "line " << line;
        EXPECT_EQ(n, c.length) << "line " << line;
    };
    check({"42 -7 4294967295", 16}, wsprintfW(out, u"%d %i %u", 42, -7, 0xFFFFFFFFu), __LINE__);
    check({"00ff 00FF ff", 12}, wsprintfW(out, u"%04x %04X %x", 255, 255, 255), __LINE__);
    check({"040904b0", 8}, wsprintfW(out, u"%04x%04x", 0x0409, 0x04b0), __LINE__);
    // The width includes the sign: -5 in four places with zeros is -005.
    check({"[  5][5  ][-005]", 16}, wsprintfW(out, u"[%3d][%-3d][%04d]", 5, 5, -5), __LINE__);
    // The precision cuts before the width pads: "abc" with 4.2 becomes "ab" after two spaces.
    check({"a=x b=[ab] c=[  ab] d=[ab  ]", 28},
          wsprintfW(out, u"a=%c b=[%.2s] c=[%4.2s] d=[%-4s]", u'x', u"abc", u"abc", u"ab"), __LINE__);
    check({"100% \u00e9 (null)", 13}, wsprintfW(out, u"100%% %s %s", u"\u00e9", static_cast<LPCWSTR>(nullptr)),
          __LINE__);
    // An unknown conversion is copied as it stands.
    check({"-2147483648 %q", 14}, wsprintfW(out, u"%d %q", static_cast<int>(0x80000000u)), __LINE__);
    check({"%s [BETA] 2.0.0", 15}, wsprintfW(out, u"%%s [BETA] %d.%d.%d", 2, 0, 0), __LINE__);
    // At most 1024 characters, terminator included.
    std::u16string longText(2000, u'x');
    EXPECT_EQ(wsprintfW(out, u"%s", longText.c_str()), 1023);
    EXPECT_EQ(out[1023], 0);
}

TEST(WideText, SnwprintfCutsAndTerminates) {
    WCHAR out[8];
    EXPECT_EQ(_snwprintf16(out, 8, u"%s", u"1234567"), 7);
    // Eight characters leave no room for the terminator, so the result is -1, yet the buffer holds
    // the first seven and is terminated.
    EXPECT_EQ(_snwprintf16(out, 8, u"%s", u"12345678"), -1);
    EXPECT_EQ(Narrow(out), "1234567");
    EXPECT_EQ(_snwprintf16(out, 1, u"abc"), -1);
    EXPECT_EQ(out[0], 0);
}

TEST(WideText, CopiesComparisonsAndCase) {
    WCHAR out[6];
    // The count of 6 includes the terminator, so five letters are copied.
    EXPECT_EQ(Narrow(lstrcpynW(out, u"abcdefgh", 6)), "abcde");
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrcmpiW(u"PocketPC", u"pocketpc"), 0);
    EXPECT_LT(lstrcmpiW(u"apple", u"Banana"), 0);
    EXPECT_GT(lstrcmpW(u"b", u"a"), 0);
    EXPECT_EQ(lstrcmpiW(u"\u00c9T\u00c9", u"\u00e9t\u00e9"), 0);
    // Two characters match when case is ignored; the third, E against g, does not.
    EXPECT_EQ(_wcsnicmp(u"JPEG", u"jpg", 2), 0);
    EXPECT_NE(_wcsnicmp(u"JPEG", u"jpg", 3), 0);
    WCHAR text[] = u"Hello \u00c0\u0410";
    EXPECT_EQ(std::u16string(CharLowerW(text)), u"hello \u00e0\u0430");
    EXPECT_EQ(std::u16string(CharUpperW(text)), u"HELLO \u00c0\u0410");
    // A character code in place of the pointer is converted and returned as a value; no memory is
    // read through it.
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(CharLowerW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(u'Q')))),
              static_cast<ULONG_PTR>(u'q'));
    LPCWSTR path = u"\\a.b\\c";
    EXPECT_EQ(wcsrchr16(path, u'\\'), path + 4);
    EXPECT_EQ(wcschr16(path, u'.'), path + 2);
    EXPECT_EQ(wcsstr16(path, u"b\\"), path + 3);
    EXPECT_EQ(wcsstr16(path, u"zz"), nullptr);
}

}  // namespace
