/*
 * Checks how a machine is set up on the host and what a program can learn about it. The setup
 * tests arrange the home directory or the environment, run ensure_default_machine and look at what
 * it made, left alone or refused. Where the arrangement is made after the TempMachine,
 * reset_machine comes before the setup call. The last test forks, because instance numbers are
 * shared between processes.
 */
#include <gtest/gtest.h>
#include <support/temp_machine.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace fs = std::filesystem;
using kvt::test::read_file;
using kvt::test::TempMachine;
using kvt::test::write_file;

namespace {

// Compared as a whole with the new KVT.INI, so another key, another order or a bare line feed
// fails the test.
const char* const fresh_ini =
    "[Interpreter]\r\nDataDir=C:\\VORTANE\\DATA\r\nDefaultDir=C:\\VORTANE\r\n";

TEST(DefaultMachine, FirstRunCreatesDriveCWindowsAndKvtIni) {
    TempMachine m;
    kvt::ensure_default_machine();
    const auto c = m.home() / "drive_c";
    EXPECT_TRUE(fs::is_symlink(m.home() / "dosdevices" / "c:"));
    EXPECT_TRUE(fs::is_directory(c / "WINDOWS"));
    EXPECT_TRUE(fs::is_directory(c / "VORTANE" / "DATA"));
    EXPECT_EQ(read_file(c / "WINDOWS" / "KVT.INI"), fresh_ini);

    char dir[60];
    // DataDir read back from the file must name a directory that DOSCHDIR accepts, so the text and
    // the directories made have to agree.
    kvt::GetPrivateProfileString("Interpreter", "DataDir", "", dir, 60, "KVT.INI");
    EXPECT_STREQ(dir, "C:\\VORTANE\\DATA");
    EXPECT_EQ(kvt::DOSCHDIR(dir), 0);
}

TEST(DefaultMachine, LaterRunsChangeNothingThatExists) {
    TempMachine m;
    const auto c = m.home() / "drive_c";
    write_file(c / "windows" / "kvt.ini", "[KVT]\r\nInstalled=Y\r\n");
    fs::create_directories(m.home() / "dosdevices");
    // A relative link is resolved from the directory that holds it: ../drive_c seen from
    // dosdevices is drive_c in the home.
    fs::create_directory_symlink("../drive_c", m.home() / "dosdevices" / "c:");
    kvt::reset_machine();
    kvt::ensure_default_machine();
    kvt::ensure_default_machine();
    EXPECT_EQ(read_file(c / "windows" / "kvt.ini"), "[KVT]\r\nInstalled=Y\r\n");
    EXPECT_FALSE(fs::exists(c / "WINDOWS"));  // found as "windows", not made again
    EXPECT_TRUE(fs::is_directory(c / "VORTANE" / "DATA"));
}

TEST(DefaultMachine, AGivenDriveCIsUsedAsItIs) {
    TempMachine m;
    auto given = m.root() / "given";
    fs::create_directories(given);
    ::setenv("KVT_DRIVE_C", given.c_str(), 1);
    kvt::reset_machine();
    kvt::ensure_default_machine();
    EXPECT_TRUE(fs::is_empty(given));
    EXPECT_FALSE(fs::exists(m.home() / "dosdevices"));
    ::unsetenv("KVT_DRIVE_C");
}

TEST(DefaultMachine, ProblemsNameThePath) {
    TempMachine m;
    fs::create_directories(m.home() / "dosdevices");
    // The target is never created, so the link exists but leads nowhere. Setup must throw and name
    // the link.
    fs::create_directory_symlink(m.root() / "gone", m.home() / "dosdevices" / "c:");
    kvt::reset_machine();
    try {
        kvt::ensure_default_machine();
        FAIL() << "a dangling drive link was accepted";
    } catch (const kvt::PlatformError& e) {
        EXPECT_NE(std::string(e.what()).find((m.home() / "dosdevices" / "c:").string()),
                  std::string::npos)
            << e.what();
    }

    // A plain file cannot hold a directory, so this home cannot be made whatever rights the user
    // has.
    write_file(m.root() / "plainfile", "");
    ::setenv("KVT_HOME", (m.root() / "plainfile" / "home").c_str(), 1);
    kvt::reset_machine();
    try {
        kvt::ensure_default_machine();
        FAIL() << "an impossible KVT_HOME was accepted";
    } catch (const kvt::PlatformError& e) {
        EXPECT_NE(std::string(e.what()).find("plainfile"), std::string::npos) << e.what();
    }
}

TEST(MachineFacts, WinFlagsWindowsDirectoryAndBeep) {
    TempMachine m;
    EXPECT_EQ(kvt::GetWinFlags(), kvt::WF_PMODE | kvt::WF_ENHANCED | kvt::WF_CPU486);
    ::setenv("KVT_WINFLAGS", "0x0004", 1);
    // The variable replaces the default flags instead of adding to them, and is read without a
    // reset_machine in between.
    EXPECT_EQ(kvt::GetWinFlags(), kvt::WF_CPU386);
    ::setenv("KVT_WINFLAGS", "0", 1);
    EXPECT_EQ(kvt::GetWinFlags(), 0u);
    ::unsetenv("KVT_WINFLAGS");

    char dir[60];
    EXPECT_EQ(kvt::GetWindowsDirectory(dir, 60), 10u);
    EXPECT_STREQ(dir, "C:\\WINDOWS");
    const int beeps = kvt::beep_count();
    kvt::MessageBeep(0);
    EXPECT_EQ(kvt::beep_count(), beeps + 1);
}

TEST(Instances, NumbersCountRunningCopiesAcrossProcesses) {
    TempMachine m;
    auto first = kvt::acquire_instance("orbanex");
    EXPECT_EQ(first.number(), 1);
    EXPECT_FALSE(first.has_previous());
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    pid_t child = ::fork();
    // The child leaves by _exit, so neither destructors nor the rest of the test run in it.
    if (child == 0) {
        auto second = kvt::acquire_instance("orbanex");
        char n = static_cast<char>(second.number());
        (void)!::write(pipefd[1], &n, 1);
        ::_exit(0);
    }
    char n = 0;
    // The read waits for the child's number while first is still held here, which is why the child
    // counts 2.
    ASSERT_EQ(::read(pipefd[0], &n, 1), 1);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(kvt::acquire_instance("kvtsetup").number(), 1);  // another program counts apart
    // Assigning an empty lock gives up the number that first held. The child has ended too, so no
    // copy of orbanex is left to count.
    first = kvt::InstanceLock{};
    EXPECT_EQ(kvt::acquire_instance("orbanex").number(), 1);  // the number is free again
}

}  // namespace
