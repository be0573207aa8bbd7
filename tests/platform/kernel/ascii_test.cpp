// The family's names fold ASCII letters only: a byte above 127 is itself in every locale.
#include <kvt/ascii.h>

#include <gtest/gtest.h>

#include <clocale>

namespace {

using namespace kvt;

TEST(Ascii, FoldsOnlyAsciiLetters) {
    // The terminal backend sets the user's LC_CTYPE; the folding must not follow it.
    std::setlocale(LC_CTYPE, "");
    struct Case {
        std::string_view a, b;
        bool equal;
    } cases[] = {
        {"kvt.ini", "KVT.INI", true},
        {"Edit", "EDIT", true},
        {"", "", true},
        {"A", "AB", false},
        {"[", "{", false},
        {"@", "`", false},
        {"\xe9t\xe9", "\xc9T\xc9", false},  // Latin-1 letters are not folded
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ascii::iequal(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(ascii::upper(c.a) == ascii::upper(c.b), c.equal) << c.a << " / " << c.b;
    }
    EXPECT_EQ(ascii::upper("d:\\vortane\\\xe9.dat"), "D:\\VORTANE\\\xe9.DAT");
    std::setlocale(LC_CTYPE, "C");
}

TEST(Ascii, PrefixesAndOrderIgnoreCase) {
    EXPECT_TRUE(ascii::istarts_with("tz=tz=EST5", "TZ=TZ="));
    EXPECT_FALSE(ascii::istarts_with("TZ=", "TZ=TZ="));
    EXPECT_EQ(ascii::icompare("apple", "APPLE"), 0);
    EXPECT_LT(ascii::icompare("apple", "Banana"), 0);  // not by byte value: 'a' > 'B'
    EXPECT_LT(ascii::icompare("AB", "abc"), 0);        // a prefix first
    EXPECT_GT(ascii::icompare("_", "a"), 0);           // '_' sorts after the letters, as upper case
    EXPECT_GT(ascii::icompare("\xe9", "z"), 0);        // bytes above 127 after ASCII
}

TEST(Ascii, EachLineEndBecomesOneEscape) {
    EXPECT_EQ(ascii::escape_line_ends("a\r\nb\nc\rd"), "a\\nb\\nc\\nd");
    EXPECT_EQ(ascii::escape_line_ends("\r\r\n\n"), "\\n\\n\\n");
    EXPECT_EQ(ascii::escape_line_ends("plain"), "plain");
}

}  // namespace
