/*
 * Compares the text functions behind desktop entries and menus with tables of exact expected
 * strings. Exec text passes through two layers, quoting of each argument and then the escapes of
 * the key file, and the tests pin each layer as well as the two together. Titles have to come out
 * as UTF-8, names as short lower-case stems, and a DOS path is matched to one of our programs by
 * its last component.
 */
#include <gtest/gtest.h>

#include <kvt/progman/desktop_file_names.h>
#include <kvt/progman/desktop_text.h>
#include <kvt/progman/item_launch.h>

namespace {

using namespace kvt::progman;

// Inside the quotes only the double quote, backtick, dollar and backslash get a backslash. An
// empty argument needs quotes or it would vanish from the line. A percent sign starts a field code
// in Exec, so it is doubled whether or not the argument is quoted.
TEST(DesktopText, ExecArgumentsAreQuotedOnlyWhenNeeded) {
    struct Case {
        const char* arg;
        const char* quoted;
    };
    const Case cases[] = {
        {"/usr/bin/orbanex", "/usr/bin/orbanex"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {R"(D:\VORTANE\X.EXE)", R"("D:\\VORTANE\\X.EXE")"},
        {"say \"hi\" `ls` $HOME", R"("say \"hi\" \`ls\` \$HOME")"},
        {"it's;a|b&c<d>e~f*g?h#i(j)", "\"it's;a|b&c<d>e~f*g?h#i(j)\""},
        {"100%", "100%%"},
        {"%f x", "\"%%f x\""},
    };
    for (const auto& c : cases) EXPECT_EQ(quote_exec_argument(c.arg), c.quoted) << c.arg;
}

TEST(DesktopText, ExecValueAppliesTheKeyFileEscapesAfterQuoting) {
    // The quoting doubles a backslash, and the value escapes double it again.
    EXPECT_EQ(exec_value({"/bin/kvt-unsupported", R"(D:\V.EXE)"}),
              R"(/bin/kvt-unsupported "D:\\\\V.EXE")");
    EXPECT_EQ(exec_value({"env", "KVT_HOME=/h", "/b/orbanex"}), "env KVT_HOME=/h /b/orbanex");
}

TEST(DesktopText, DisplayTextIsUtf8WithoutControls) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Input that is not valid UTF-8 is read byte by byte as Windows-1252, so the cut-short
    // \xE2\x82 becomes two characters, U+00E2 and U+201A. Tab, line feed, carriage return and DEL
    // each turn into one blank.
    const Case cases[] = {
        {"Vortane Charts", "Vortane Charts"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},  // already UTF-8
        {"Caf\xE9 \x80 \x93x\x94", "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},  // 1252
        {"bad\x81", "bad\xEF\xBF\xBD"},        // undefined in 1252
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},      // overlong UTF-8 is not UTF-8
        {"\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},  // cut short
        {"a\tb\nc\rd\x7F"
         "e",
         "a b c d e"},
    };
    for (const auto& c : cases) EXPECT_EQ(display_text(c.in), c.out) << c.in;
}

TEST(DesktopText, ValuesEscapeBackslashesAndALeadingBlank) {
    EXPECT_EQ(escape_value(R"(A\B)"), R"(A\\B)");
    // Readers of key files drop blanks after the equals sign, so the first one must be written as
    // \s; the later blank stays as it is.
    EXPECT_EQ(escape_value(" x y"), R"(\sx y)");
    EXPECT_EQ(escape_value("a\nb"), R"(a\nb)");
    EXPECT_EQ(xml_escape("a<b>&\"'"), "a&lt;b&gt;&amp;&quot;&apos;");
}

TEST(DesktopFileNames, NamesFromDisksCannotLeaveTheirDirectory) {
    struct Case {
        std::string name;
        std::string stem;
    };
    const Case cases[] = {
        {"Vortane", "vortane"},
        {"Vortane Charts", "vortane-charts"},
        {"VORTANE  charts!", "vortane-charts"},
        {"../../etc/passwd", "etc-passwd"},
        {"..", name_stem("..")},
        {"a\\b/c:d", "a-b-c-d"},
        {"-x-", "x"},
        {std::string(60, 'a'), std::string(40, 'a')},
    };
    for (const auto& c : cases) {
        std::string stem = name_stem(c.name);
        EXPECT_EQ(stem, c.stem) << c.name;
        EXPECT_EQ(stem.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"),
                  std::string::npos);
        // item_file_stem puts a double hyphen between group and title. A stem holding one itself
        // would blur where the group ends.
        EXPECT_EQ(stem.find("--"), std::string::npos);
        EXPECT_FALSE(stem.empty());
        EXPECT_LE(stem.size(), 40u);
    }
    // A name with no letter or digit still gets a stem, and different ones differ.
    EXPECT_EQ(name_stem("..").find('.'), std::string::npos);
    EXPECT_NE(name_stem(".."), name_stem("\xC4\xD6"));
    EXPECT_EQ(group_file_stem("Vortane"), "kvt-vortane");
    EXPECT_EQ(item_file_stem("Vortane", "Vortane Charts"), "kvt-vortane--vortane-charts");
    // The separator keeps items of "a" and of "a b" apart.
    EXPECT_NE(item_file_stem("a", "b c"), item_file_stem("a b", "c"));
}

TEST(ItemLaunch, OurProgramsByTheirWindowsNames) {
    struct Case {
        const char* dos;
        std::optional<std::string> ours;
    };
    // Only the part after the last backslash or drive colon counts, so a directory called
    // ORBANEX.EXE does not match. The extension may be missing, but if present it has to be EXE.
    const Case cases[] = {
        {R"(D:\VORTANE\ORBANEX.EXE)", "orbanex"},
        {"orbanex.exe", "orbanex"},
        {"C:ORBANEX", "orbanex"},
        {R"(D:\VORTANE\KVTSETUP.EXE)", "kvtsetup"},
        {R"(D:\VORTANE\qndsetup.exe)", "kvtsetup"},
        {R"(D:\VORTANE\VORTANE.EXE)", std::nullopt},
        {R"(D:\ORBANEX.EXE\OTHER.EXE)", std::nullopt},
        {"ORBANEX.COM", std::nullopt},
        {"XORBANEX.EXE", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(our_program_for(c.dos), c.ours) << c.dos;
}

}  // namespace
