// Start-up: real mode, the settings read at start, and a second running copy.
#include "setup_run.h"

namespace kvt::test {
namespace {

// The second space after "caption" and the one before the line end are part of the expected text.
const std::string frame_caption = "expect caption  VORTANE and QUENDARO Setup and Installation \n";

// The file holds a doubled "TZ=", which a normal start would shorten, so an unchanged file shows
// that the start never got as far as the settings. Flags of 44 are 32 + 8 + 4, which leaves the
// lowest bit clear just as 0 does.
TEST(Startup, RealModeIsRefusedBeforeAnyWindowAndReadsNothing) {
    for (const char* flags :
         {"KVT_WINFLAGS=0", "KVT_WINFLAGS=44"}) {  // 44: 486, enhanced, no protected mode
        SCOPED_TRACE(flags);
        SetupMachine m;
        const std::string before = "[KVT]\r\nInstalled=Y\r\nTimeZone=TZ=TZ=EST5\r\n";
        m.put("WINDOWS/KVT.INI", before);
        m.extra_env.push_back(flags);
        // The screen dump goes beside drive C:, not onto it, so it does not alter the machine
        // under test.
        std::string screen = (m.root() / "screen.txt").string();
        auto r = m.run("expect message Cannot Run in Windows Real Mode\nscreen " + screen +
                       "\nanswer ok\n");
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.transcript,
                  std::vector<std::string>{"message Cannot Run in Windows Real Mode"});
        EXPECT_EQ(read_file(screen).find("Setup and Installation"), std::string::npos);
        EXPECT_EQ(m.ini(), before);  // the time zone repair of a normal start did not run
    }
}

// KVT_HOME names a plain file, so no directory can be made there. The entry in extra_env replaces
// the home that run() sets. The empty transcript shows that the script was never begun.
TEST(Startup, AMachineThatCannotBeMadeEndsWithStatusOne) {
    SetupMachine m;
    m.put("not-a-directory", "x");
    const std::string home = "KVT_HOME=" + (m.c() / "not-a-directory").string();
    m.extra_env.push_back(home);
    auto r = m.run("command 101\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("not-a-directory"), std::string::npos) << r.errors;
    EXPECT_TRUE(r.transcript.empty());
}

// Three questions are answered no and the fourth yes, which opens TIMEZONE. Button 101 being
// checked shows that EST5 was loaded. The dialog is then cancelled, so the shortened "TZ=EST5" in
// the file can only come from the start-up.
TEST(Startup, AnInstalledFileIsReadAndItsTimeZoneRepaired) {
    SetupMachine m;
    m.put("WINDOWS/KVT.INI", "[KVT]\r\nInstalled=Y\r\nTimeZone=TZ=TZ=EST5\r\n");
    auto r = m.run(frame_caption + "command 300\n" + "expect dialog YESNO\nclick 102\nclick 199\n" +
                   no() + no() + yes() +
                   "expect dialog TIMEZONE\nexpect checked 101\nclick 199\ncommand 101\n" + no());
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(m.ini(), "[KVT]\r\nInstalled=Y\r\nTimeZone=TZ=EST5\r\n");
}

TEST(Startup, ASecondCopyStartsNormally) {
    SetupMachine m;
    ::setenv("KVT_HOME", m.home().c_str(), 1);
    ::setenv("KVT_DRIVE_C", m.c().c_str(), 1);
    // The test process takes on the same home and drive C: as the program it will start; otherwise
    // the two would not compete for the same instance numbers.
    reset_machine();
    // The lock is held by a local variable, so it lasts through the whole run below. Number 1
    // confirms that the program is really the second copy.
    InstanceLock first = acquire_instance("KVTSETUP");
    ASSERT_EQ(first.number(), 1);
    auto r = m.run(frame_caption + "command 300\n" + no() + no() + no() + yes() +
                   "expect dialog TIMEZONE\nclick 101\nclick 198\ncommand 100\n" + yes());
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(m.ini(), "[KVT]\r\nTimeZone=TZ=EST5\r\n");
    ::unsetenv("KVT_DRIVE_C");
    ::unsetenv("KVT_HOME");
    reset_machine();
}

}  // namespace
}  // namespace kvt::test
