/*
 * Checks how typed or selected text becomes file names. A wildcard entry is split into directory,
 * pattern and default extension, and that extension later completes names that have none. Names
 * come out in upper case, limited in number, and get a directory in front only when it differs
 * from the current one. The functions are called directly with plain strings, so the tests need no
 * screen or disk.
 */
#include <gtest/gtest.h>
#include <kvt/conversion_ui/file_names.h>

namespace kvt::conversion_ui {
namespace {

TEST(FileNames, PatternEntries) {
    struct Case {
        const char* typed;
        const char* directory;
        const char* pattern;
        const char* extension;  // nullptr: the default extension stays
    } cases[] = {
        {"*.TXT", "", "*.TXT", ".TXT"},     {"C:\\DATA\\*.ASC", "C:\\DATA\\", "*.ASC", ".ASC"},
        {"D:*.PRN", "D:", "*.PRN", ".PRN"}, {"???????_.*", "", "???????_.*", nullptr},
        {"IBM?", "", "IBM?", nullptr},      {"SUB\\A*.T?T", "SUB\\", "A*.T?T", nullptr},
    };
    for (const auto& c : cases) {
        PatternEntry e = split_pattern_entry(c.typed);
        EXPECT_EQ(e.directory, c.directory) << c.typed;
        EXPECT_EQ(e.pattern, c.pattern) << c.typed;
        EXPECT_EQ(e.default_extension.has_value(), c.extension != nullptr) << c.typed;
        // Both sides are tested again because a mismatch was only reported above, and reading an
        // empty optional would be undefined.
        if (c.extension && e.default_extension) {
            EXPECT_EQ(*e.default_extension, c.extension);
        }
    }
}

TEST(FileNames, TypedNameTakesTheDefaultExtensionInUpperCase) {
    EXPECT_EQ(accepted_name("ibm", ".prg"), "IBM.PRG");
    EXPECT_EQ(accepted_name("ibm.txt", ".prg"), "IBM.TXT");
    EXPECT_EQ(accepted_name("[sub]", ".prg"), "[SUB].PRG");
    EXPECT_EQ(accepted_name("", ".prg"), "");  // nothing typed stays nothing, to be refused
}

TEST(FileNames, SelectedItemsReplaceTheTypedNameInListOrder) {
    AcceptedNames a = accept_names("typed", {"a.txt", "b", "c.dat"}, ".TXT");
    EXPECT_EQ(a.names, (std::vector<std::string>{"A.TXT", "B.TXT", "C.DAT"}));
    EXPECT_EQ(a.dropped, 0u);
    EXPECT_EQ(accept_names("typed", {}, ".TXT").names, std::vector<std::string>{"TYPED.TXT"});
}

TEST(FileNames, NoMoreThanTheNameBlockHolds) {
    std::vector<std::string> items;
    // Items f0 to f104 against 100 slots: f0 to f99 stay and the last five are counted as dropped.
    for (int i = 0; i < 105; ++i) items.push_back("f" + std::to_string(i) + ".dat");
    AcceptedNames a = accept_names("", items, ".prg");
    ASSERT_EQ(a.names.size(), name_slots);
    EXPECT_EQ(a.names.front(), "F0.DAT");
    EXPECT_EQ(a.names.back(), "F99.DAT");
    EXPECT_EQ(a.dropped, 5u);
}

TEST(FileNames, NamesFromAnotherDirectoryKeepIt) {
    struct Case {
        const char* name;
        const char* listed;
        const char* expected;
    } cases[] = {
        {"IBM.TXT", "C:\\VORTANE\\DATA", "IBM.TXT"},
        {"IBM.TXT", "c:\\vortane\\data\\", "IBM.TXT"},
        {"IBM.TXT", "C:\\VORTANE\\DATA\\SUB", "C:\\VORTANE\\DATA\\SUB\\IBM.TXT"},
        {"IBM.TXT", "D:\\", "D:\\IBM.TXT"},
        {"E:\\X\\IBM.TXT", "D:\\", "E:\\X\\IBM.TXT"},
    };
    // The comparison with the current directory ignores case and a closing backslash; a name with
    // its own path stays as it is.
    for (const auto& c : cases)
        EXPECT_EQ(qualify_name(c.name, c.listed, "C:\\VORTANE\\DATA").name, c.expected) << c.listed;
    // 3 + 120 characters, a backslash and the 7 of IBM.TXT would make 131.
    std::string deep = "C:\\" + std::string(120, 'D');
    EXPECT_FALSE(qualify_name("IBM.TXT", deep, "C:\\VORTANE\\DATA").fits);
}

}  // namespace
}  // namespace kvt::conversion_ui
