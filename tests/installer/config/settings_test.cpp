/*
 * Checks how the installer's settings are read from KVT.INI and written back to it, with drive C:
 * mapped to a fresh directory for each test of the fixture. Most reading tests write a file, call
 * read_settings() and compare the fields. Reading is not passive: for an installed product it also
 * repairs the time zone in the file and deletes stale libraries, so those effects are checked on
 * disk. The writers do_cinit, do_dinit, do_tinit and do_rominit are compared with exact file
 * contents, and save_changed_settings() is checked for which groups it writes and in what order.
 */
#include <gtest/gtest.h>
#include <support/temp_machine.h>

#include <kvt/installer_config/settings.h>

namespace fs = std::filesystem;
using kvt::test::read_file;
using kvt::test::TempMachine;
using kvt::test::write_file;
using namespace kvt::installer;

namespace {

class Config : public ::testing::Test {
  protected:
    void SetUp() override {
        c_ = machine_.map_drive('C', "c");
        fs::create_directories(c_ / "WINDOWS");
    }
    fs::path ini() const { return c_ / "WINDOWS" / "KVT.INI"; }
    void ini_holds(const std::string& text) { write_file(ini(), text); }
    TempMachine machine_;
    fs::path c_;
};

// Installed counts only with a capital Y: "y" and "No" both give 0. In the second case the file's
// Feed=PCQUOTE is ignored too, so without an installation the file's values are not mixed with the
// built-in ones.
TEST_F(Config, NotInstalledGivesTheBuiltInValues) {
    for (const char* file :
         {"", "[KVT]\r\nInstalled=y\r\n[Comm]\r\nFeed=PCQUOTE\r\n", "[KVT]\r\nInstalled=No\r\n"}) {
        // The empty string stands for no file at all, not for an empty one.
        if (*file)
            ini_holds(file);
        else
            fs::remove(ini());
        Settings s = read_settings();
        EXPECT_EQ(s.installed, 0) << file;
        EXPECT_EQ(s.feed, "SIGNAL");
        EXPECT_EQ(s.password, "27182818284590");
        EXPECT_EQ(s.port, "1");
        EXPECT_EQ(s.baud, "9600");
        EXPECT_EQ(s.satflag, "N");
        EXPECT_EQ(s.channel, "/U003,");
        EXPECT_EQ(s.rosdir, "C:\\VORTANE");
        EXPECT_EQ(s.acttimezone, "PST8PDT");
        EXPECT_EQ(s.cdInstalled, 0);
        EXPECT_EQ(s.cddrive, "");
        EXPECT_EQ(s.defaultdrive, "C:\\");
        // Only the Windows row has a drive; the others are relative until an installation gives
        // them one.
        const std::array<std::string, 7> rows = {"C:\\WINDOWS", "VORTANE", "VORTANE\\DATA",
                                                 "VORTANE",     "BIN",     "VORTANE\\DATA",
                                                 "VORTANE\\SYS"};
        EXPECT_EQ(s.dirArray, rows);
    }
    // The file of the last round, Installed=No, is still there. Reading it must not have added a
    // TimeZone, since the repair belongs to installed products.
    EXPECT_FALSE(fs::exists(ini()) && read_file(ini()).find("TimeZone") != std::string::npos);
}

// "Yes" counts as installed by its first letter. A key missing from an installed file loads as
// "N", not as the built-in value, so the port here is "N" and not "1".
TEST_F(Config, InstalledWithoutCommLoadsNForEachKey) {
    ini_holds("[KVT]\r\nInstalled=Yes\r\n");
    Settings s = read_settings();
    EXPECT_EQ(s.installed, 1);
    for (const auto* value :
         {&s.password, &s.port, &s.baud, &s.feed, &s.rosdir, &s.satflag, &s.channel})
        EXPECT_EQ(*value, "N");
}

// Repeated "TZ=" prefixes in any case are folded down to the last one. The zone is then what
// follows "TZ=": "TZ=TZ=EST5" becomes "TZ=EST5" and gives EST5. A value without that prefix stays
// in the file as it is, and the zone falls back to PST8PDT. An empty value is left empty, while a
// missing key is written.
TEST_F(Config, TimeZoneRepairAtStartUp) {
    struct Case {
        const char* line;     // nullptr: no TimeZone key
        const char* written;  // the value found in the file afterwards
        const char* zone;     // acttimezone
        bool rewritten;       // the file was replaced: only when the repair changes it
    } cases[] = {
        {"TimeZone=TZ=TZ=EST5", "TZ=EST5", "EST5", true},
        {"TimeZone=tz=TZ=tZ=CST6", "tZ=CST6", "PST8PDT",
         true},  // folded, but only an upper-case T counts
        {"TimeZone=TZ=MST7", "TZ=MST7", "MST7", false},
        {"TimeZone=EST5", "EST5", "PST8PDT", false},
        {"TimeZone=PST8PDT", "PST8PDT", "PST8PDT", false},
        {"TimeZone=", "", "PST8PDT", false},
        {nullptr, "PST8PDT", "PST8PDT", true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.line ? tc.line : "(none)");
        ini_holds(std::string("[KVT]\r\nInstalled=Y\r\n") +
                  (tc.line ? std::string(tc.line) + "\r\n" : ""));
        // Taken after the test's own write, so that a different number later can only mean that
        // read_settings() put a new file in place.
        const auto inode = kvt::test::inode_of(ini());
        Settings s = read_settings();
        EXPECT_EQ(s.acttimezone, tc.zone);
        char value[60];
        // The default "?" tells a missing key from an empty value, which one of the cases expects.
        kvt::GetPrivateProfileString("KVT", "TimeZone", "?", value, 60, kvt_ini);
        EXPECT_STREQ(value, tc.written);
        EXPECT_EQ(kvt::test::inode_of(ini()) != inode, tc.rewritten);
    }
}

// The default drive is the first three characters of DefaultDir, here "D:\". Keys missing from the
// file leave their rows alone instead of clearing them.
TEST_F(Config, DirectoriesDefaultDriveAndCdRomKeys) {
    ini_holds(
        "[KVT]\r\nInstalled=Y\r\n[Interpreter]\r\nDefaultDir=D:\\TRADE\r\nTradeDir=D:"
        "\\TRADE\\DATA\r\n"
        "CDir=D:\\BC\\BIN\r\nCDROM=Yes\r\nCDDir=F:\\VERYLONGDIRECTORY\r\n");
    Settings s = read_settings();
    EXPECT_EQ(s.defaultdrive, "D:\\");
    EXPECT_EQ(s.dirArray[1], "D:\\TRADE");
    EXPECT_EQ(s.dirArray[2], "D:\\TRADE\\DATA");
    EXPECT_EQ(s.dirArray[3], "VORTANE");  // not in the file: the built-in row stays
    EXPECT_EQ(s.dirArray[4], "D:\\BC\\BIN");
    EXPECT_EQ(s.cdInstalled, 1);
    EXPECT_EQ(s.cddrive, "F:\\VERYLO");  // nine characters

    // "TRADE" has no drive, so the default drive falls back to "C:\". For an installed product
    // without CDDir the CD-ROM drive is "E:", whereas without an installation it is empty.
    ini_holds(
        "[KVT]\r\nInstalled=Y\r\n[Interpreter]\r\nDefaultDir=TRADE\r\n[Products]\r\nCDROM=Y\r\n");
    s = read_settings();
    EXPECT_EQ(s.defaultdrive, "C:\\");
    EXPECT_EQ(s.cdInstalled, 0);  // the flag is read from [Interpreter] only
    EXPECT_EQ(s.cddrive, "E:");
}

// The directory is 103 characters long and comes back as "C:\" and 56 A's. A value that is too
// long is cut silently, not rejected.
TEST_F(Config, LongValuesAreCutTo59) {
    const std::string long_dir = "C:\\" + std::string(100, 'A');
    ini_holds("[KVT]\r\nInstalled=Y\r\n[Interpreter]\r\nProgDir=" + long_dir +
              "\r\n[Comm]\r\nPassword=" + std::string(80, 'p') + "\r\n");
    Settings s = read_settings();
    EXPECT_EQ(s.dirArray[6], long_dir.substr(0, 59));
    EXPECT_EQ(s.password, std::string(59, 'p'));
}

// Libraries go only if the product is installed and its directory is not the Windows directory,
// where the same names are the ones in use. OTHER.DLL shows that other files stay in every case.
TEST_F(Config, StaleLibrariesLeaveTheProductDirectoryOnly) {
    struct Case {
        const char* default_dir;
        bool installed;
        bool removed;
    } cases[] = {
        {"C:\\VORTANE", true, true},
        {"C:\\WINDOWS", true, false},  // the product directory is the Windows directory
        {"C:\\VORTANE", false, false},
    };
    for (const auto& tc : cases) {
        // Dropping the three characters of "C:\" turns the DOS name into a path below the mapped
        // directory.
        fs::path dir = c_ / (std::string(tc.default_dir).substr(3));
        // Written afresh in each round, so a deletion in an earlier case cannot pass for one in
        // this case.
        for (const char* lib : {"FEEDSIG.DLL", "corefns.dll", "STUDYLIB.DLL", "OTHER.DLL"})
            write_file(dir / lib, "x");
        ini_holds(std::string("[KVT]\r\nInstalled=") + (tc.installed ? "Y" : "N") +
                  "\r\n[Interpreter]\r\nDefaultDir=" + tc.default_dir + "\r\n");
        read_settings();
        EXPECT_EQ(!fs::exists(dir / "FEEDSIG.DLL"), tc.removed) << tc.default_dir;
        EXPECT_EQ(!fs::exists(dir / "corefns.dll"), tc.removed) << tc.default_dir;
        EXPECT_EQ(!fs::exists(dir / "STUDYLIB.DLL"), tc.removed) << tc.default_dir;
        EXPECT_TRUE(fs::exists(dir / "OTHER.DLL"));
    }
}

// The order of the calls fixes the order of the groups in a new file. CDDir is the exception:
// do_rominit runs last, but its key joins the [Interpreter] group that is already there.
TEST_F(Config, WritersProduceTheFileByteForByte) {
    Settings s;
    s.dirArray[0] = "C:\\WINDOWS";
    s.dirArray[1] = "C:\\VORTANE";
    s.dirArray[2] = "C:\\VORTANE\\DATA";
    s.dirArray[4] = "C:\\BIN";
    s.dirArray[5] = "C:\\VORTANE\\RES";
    s.dirArray[6] = "C:\\VORTANE\\SYS";
    s.feed = "PCQUOTE";
    // The writer folds the prefixes just as reading does, so "tz=TZ=EST5" reaches the file as
    // "TZ=EST5".
    s.acttimezone = "tz=TZ=EST5";
    s.cdInstalled = 1;
    // do_rominit cuts this to "G:" both in the file and in the caller's Settings, so the object is
    // changed by being written.
    s.cddrive = "G:\\";
    do_cinit(s);
    do_dinit(s);
    do_tinit(s);
    do_rominit(s);
    EXPECT_EQ(s.cddrive, "G:");
    EXPECT_EQ(
        read_file(ini()),
        "[Comm]\r\nPassword=27182818284590\r\nPort=1\r\nBaud=9600\r\nFeed=PCQUOTE\r\nSat=N\r\n"
        "RosDIR=C:\\VORTANE\r\nChannel=/U003,\r\n\r\n"
        "[Configuration]\r\nProcessor=486\r\nMemory=ENH\r\n\r\n"
        "[Interpreter]\r\nWinDir=C:\\WINDOWS\r\nProgDir=C:\\VORTANE\\SYS\r\nTradeDir=C:"
        "\\VORTANE\\DATA\r\n"
        "DataDir=C:\\VORTANE\\DATA\r\nCommDir=C:\\VORTANE\r\nCDir=C:\\BIN\r\nResultsDir=C:"
        "\\VORTANE\\RES\r\n"
        "DefaultDir=C:\\VORTANE\r\nKvtDir=C:\\VORTANE\r\nCDDir=G:\r\n\r\n"
        "[KVT]\r\nTimeZone=TZ=EST5\r\n\r\n[Products]\r\nCDROM=Y\r\n");
    EXPECT_EQ(read_file(c_ / "WINDOWS" / "WIN.INI"),
              "[fonts]\r\nBitstream Swiss Bold ac000wad=ac000wad.fon\r\n");
}

// The flags are sums of bits: 0x02, 0x04 and 0x08 name the processor and 0x20 means enhanced mode.
// 0x23 is 0x20 + 0x02 + 0x01, hence 286 and ENH. 0x21 has no processor bit, so the old entry
// stays. 0x0f has all three, and the lowest wins.
TEST_F(Config, ProcessorMemoryAndCdRomVariants) {
    struct Case {
        const char* flags;
        const char* processor;  // what stands in the file after do_dinit over "Processor=OLD"
        const char* memory;
    } cases[] = {
        {"0x23", "286", "ENH"}, {"0x05", "386", "STD"}, {"0x29", "486", "ENH"},
        {"0x21", "OLD", "ENH"}, {"0x0f", "286", "STD"},
    };
    for (const auto& tc : cases) {
        // Each round starts again from OLD; otherwise the 0x21 case would find the processor of
        // the round before.
        ini_holds("[Configuration]\r\nProcessor=OLD\r\n");
        ::setenv("KVT_WINFLAGS", tc.flags, 1);
        do_dinit(Settings{});
        char value[60];
        kvt::GetPrivateProfileString("Configuration", "Processor", "", value, 60, kvt_ini);
        EXPECT_STREQ(value, tc.processor) << tc.flags;
        kvt::GetPrivateProfileString("Configuration", "Memory", "", value, 60, kvt_ini);
        EXPECT_STREQ(value, tc.memory) << tc.flags;
    }
    ::unsetenv("KVT_WINFLAGS");

    // The answer no goes to [KVT] and the answer yes to [Products]. With yes, CDDir is written
    // even when the drive is empty.
    fs::remove(ini());
    Settings none;
    do_rominit(none);
    EXPECT_EQ(read_file(ini()), "[KVT]\r\nCDROM=N\r\n");
    fs::remove(ini());
    Settings flag_without_drive;
    flag_without_drive.cdInstalled = 1;
    do_rominit(flag_without_drive);
    EXPECT_EQ(read_file(ini()), "[Products]\r\nCDROM=Y\r\n\r\n[Interpreter]\r\nCDDir=\r\n");
}

// The flags are set in the opposite order to show that the order of writing is fixed:
// communications first, then the time zone. Groups without a flag stay out of the file, and
// WIN.INI is not created.
TEST_F(Config, SaveWritesOnlyTheChangedGroupsInOrder) {
    Settings s;
    s.dirArray[0] = "C:\\WINDOWS";
    s.hasChangedTime = true;
    s.hasChangedComm = true;
    save_changed_settings(s);
    const std::string text = read_file(ini());
    EXPECT_LT(text.find("[Comm]"), text.find("[KVT]"));
    EXPECT_EQ(text.find("[Interpreter]"), std::string::npos);
    EXPECT_EQ(text.find("CDROM"), std::string::npos);
    EXPECT_FALSE(fs::exists(c_ / "WINDOWS" / "WIN.INI"));
}

// The variable is looked up each time a Settings is made, not once per process, so the second
// object is back to the built-in password.
TEST(ConfigDefaults, SignalPasswordIsASetting) {
    ::setenv("KVT_SIGNAL_DEFAULT_PASSWORD", "31415926535897", 1);
    EXPECT_EQ(Settings{}.password, "31415926535897");
    ::unsetenv("KVT_SIGNAL_DEFAULT_PASSWORD");
    EXPECT_EQ(Settings{}.password, "27182818284590");
}

}  // namespace
