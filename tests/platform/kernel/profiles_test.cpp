/*
 * Exercises the Windows profile calls on a temporary machine whose drive C is a host directory.
 * The fixture creates WINDOWS before each test, because bare names such as KVT.INI are looked up
 * there. Tests write exact bytes, make the calls and compare the returned text or the whole file,
 * so line ends and untouched lines count too. The last test does without the fixture and works on
 * ProfileText in memory.
 */
#include <gtest/gtest.h>
#include <support/temp_machine.h>

#include <sys/stat.h>

#include <cstring>
#include <set>

#include "profile_text.h"

namespace fs = std::filesystem;
using kvt::test::read_file;
using kvt::test::TempMachine;
using kvt::test::write_file;

namespace {

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

class Profiles : public ::testing::Test {
  protected:
    void SetUp() override {
        c_ = machine_.map_drive('C', "c");
        fs::create_directories(c_ / "WINDOWS");
    }
    fs::path ini() const { return c_ / "WINDOWS" / "KVT.INI"; }
    // The buffer starts full of '#', so the terminating NUL has to come from the call itself, and
    // the returned count must equal the text length without it. A size must not exceed the 300
    // bytes of buf.
    std::string get(const char* section, const char* key, const char* def = "DEF", int size = 60) {
        char buf[300];
        std::memset(buf, '#', sizeof buf);
        int n = kvt::GetPrivateProfileString(section, key, def, buf, size, "KVT.INI");
        EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
        return buf;
    }
    TempMachine machine_;
    fs::path c_;
};

TEST_F(Profiles, ReadsWithoutRegardToCaseAndFallsBackToTheDefault) {
    // Line ends are mixed on purpose. Baud stands only under the second [Comm], so asking for it
    // gives the default.
    write_file(ini(),
               "; comment\r\n[KVT]\r\nInstalled=Y\r\n  TimeZone = TZ=EST5  \r\n[comm]\nPort=2\n"
               "Port=1\n[Comm]\nBaud=9600\n[Broken\nKey=in broken\nnoequals\n=novalue\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"KVT", "Installed", "Y"},      {"kvt", "INSTALLED", "Y"},
        {"KVT", "TimeZone", "TZ=EST5"},  // blanks around the value are not part of it
        {"Comm", "Port", "2"},           // the first key wins
        {"Comm", "Baud", "DEF"},         // and the first section
        {"Broken", "Key", "in broken"},  // a header without its bracket still opens it
        {"Broken", "noequals", "DEF"},  {"KVT", "Missing", "DEF"},
        {"Nope", "Installed", "DEF"},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(get(tc.section, tc.key), tc.expected) << tc.section << "." << tc.key;

    fs::remove(ini());
    EXPECT_EQ(get("KVT", "Installed", "N"), "N");  // no file at all
}

TEST_F(Profiles, CutsToSizeMinusOneAndAcceptsTheBufferAsDefault) {
    write_file(ini(), "[I]\r\nDir=C:\\0123456789\r\n");
    // The size counts the terminator: 6 leaves room for five characters, C:\01, and 1 leaves room
    // for none. A default is cut by the same rule.
    EXPECT_EQ(get("I", "Dir", "", 6), "C:\\01");
    EXPECT_EQ(get("I", "Missing", "abcdefgh", 4), "abc");
    EXPECT_EQ(get("I", "Dir", "", 1), "");

    char buf[60] = "C:\\KEEP";
    // Default and destination are the same memory here. The default must survive that at its 7
    // characters, and a found value must still replace it.
    EXPECT_EQ(kvt::GetPrivateProfileString("I", "Missing", buf, buf, 60, "KVT.INI"), 7);
    EXPECT_STREQ(buf, "C:\\KEEP");
    EXPECT_EQ(kvt::GetPrivateProfileString("I", "Dir", buf, buf, 60, "KVT.INI"), 13);
    EXPECT_STREQ(buf, "C:\\0123456789");
}

TEST_F(Profiles, WritesKeepEveryOtherLineAndReplaceInPlace) {
    const std::string before =
        "; keep me\r\n[KVT]\r\nInstalled=N\r\nUnknown=1\r\n\r\n[Comm]\r\nport=1\r\n\r\n; tail\r\n";
    write_file(ini(), before);
    kvt::WritePrivateProfileString("kvt", "INSTALLED", "Y", "KVT.INI");
    // A new key goes after the last key of its section, ahead of the blank line that follows. An
    // unknown section goes to the end of the file after a blank line of its own.
    kvt::WritePrivateProfileString("Comm", "Baud", "9600", "KVT.INI");
    kvt::WritePrivateProfileString("Interpreter", "DataDir", "C:\\V\\DATA", "KVT.INI");
    EXPECT_EQ(
        read_file(ini()),
        "; keep me\r\n[KVT]\r\nInstalled=Y\r\nUnknown=1\r\n\r\n[Comm]\r\nport=1\r\nBaud=9600\r\n"
        "\r\n; tail\r\n\r\n[Interpreter]\r\nDataDir=C:\\V\\DATA\r\n");
}

TEST_F(Profiles, NewFilesUseCrLfAndAreOwnerOnly) {
    ASSERT_TRUE(kvt::WritePrivateProfileString("Comm", "Password", "secret", "KVT.INI"));
    // This second write finds the file already there, so the mode checked below must also outlast
    // a rewrite.
    kvt::WritePrivateProfileString("Comm", "Port", "1", "KVT.INI");
    EXPECT_EQ(read_file(ini()), "[Comm]\r\nPassword=secret\r\nPort=1\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(ini().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file is left beside it, only the writers' lock.
    EXPECT_EQ(names_in(c_ / "WINDOWS"), (std::set<std::string>{".KVT.INI.lock", "KVT.INI"}));
}

TEST_F(Profiles, LfFilesStayLfAndALastLineWithoutEndIsMended) {
    write_file(ini(), "[A]\nx=1");
    kvt::WritePrivateProfileString("A", "y", "2", "KVT.INI");
    EXPECT_EQ(read_file(ini()), "[A]\nx=1\ny=2\n");
}

TEST_F(Profiles, ALineBreakInAValueCannotAddKeys) {
    // If the break reached the file, the rest of the value would be read back as a [KVT] section
    // with its own Installed key.
    kvt::WritePrivateProfileString("Comm", "Password", "abc\r\n[KVT]\r\nInstalled=Y", "KVT.INI");
    EXPECT_EQ(get("Comm", "Password"), "abc");
    EXPECT_EQ(get("KVT", "Installed"), "DEF");
}

TEST_F(Profiles, WinIniAndPathsAndMissingDirectory) {
    kvt::WriteProfileString("fonts", "Bitstream Swiss Bold ac000wad", "ac000wad.fon");
    EXPECT_EQ(read_file(c_ / "WINDOWS" / "WIN.INI"),
              "[fonts]\r\nBitstream Swiss Bold ac000wad=ac000wad.fon\r\n");
    fs::create_directories(c_ / "ELSE");
    kvt::WritePrivateProfileString("S", "K", "V", "C:\\ELSE\\OTHER.INI");
    EXPECT_EQ(read_file(c_ / "ELSE" / "OTHER.INI"), "[S]\r\nK=V\r\n");
    EXPECT_FALSE(kvt::WritePrivateProfileString("S", "K", "V", "C:\\NODIR\\X.INI"));
    EXPECT_FALSE(kvt::WritePrivateProfileString("S", "K", "V", "Q:\\X.INI"));
}

TEST_F(Profiles, KeyAndSectionEnumeration) {
    write_file(ini(), "[A]\r\nk1=1\r\nK2=2\r\nk1=3\r\n[B]\r\n");
    char buf[64];
    int n = kvt::GetPrivateProfileString("A", nullptr, "", buf, sizeof buf, "KVT.INI");
    // The count takes in the NUL after each name but not the extra one ending the list: k1 and K2
    // need 3 bytes each, so n is 6 and buf[6] is the final NUL. The repeated k1 is listed once.
    // The expected strings carry a length because a literal would otherwise stop at its first NUL.
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), std::string("k1\0K2\0", 6));
    EXPECT_EQ(buf[n], '\0');
    n = kvt::GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "KVT.INI");
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), std::string("A\0B\0", 4));
}

// Whatever bytes a file holds, reading is deterministic and a write keeps the rest.
TEST(ProfileText, HostileBytesReadAndRewriteSafely) {
    std::string junk(5000, 'x');
    // The length is given because the text begins with a NUL, which would otherwise make the view
    // empty.
    junk += std::string_view("\0\xff[KVT\r\r\n=\n[KVT]\nInstalled=Y", 28);
    junk.push_back('\0');
    junk += "tail";
    kvt::detail::ProfileText text(junk);
    EXPECT_EQ(text.bytes(), junk);
    auto value = text.get("KVT", "Installed");
    ASSERT_TRUE(value.has_value());
    text.set("KVT", "Other", "1");
    kvt::detail::ProfileText again(text.bytes());
    EXPECT_EQ(again.get("KVT", "Other").value_or(""), "1");
    EXPECT_EQ(again.get("KVT", "Installed"), value);
    EXPECT_EQ(text.bytes().substr(0, 5000), junk.substr(0, 5000));
}

}  // namespace
