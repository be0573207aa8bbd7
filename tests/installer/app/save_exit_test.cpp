// "Save and Exit" and "Exit": when they ask, what they write, and the other menu commands.
#include "setup_run.h"

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <thread>

namespace kvt::test {
namespace {

// Skips the first three groups and enters only the time zone: button 103 selects TZ=MST7 and 198
// is OK. The frame is left open, so a test adds its own Save or Exit.
const std::string tz_only =
    "command 300\n" + no() + no() + no() + yes() + "expect dialog TIMEZONE\nclick 103\nclick 198\n";
const std::string all_no = "command 300\n" + no() + no() + no() + no();

// The zone is given with its TZ= prefix, since all 7 characters of TZ=EST5 are replaced. The text
// must be in installed_ini(): otherwise find returns npos and replace throws std::out_of_range.
std::string installed_with_zone(const std::string& zone) {
    std::string ini = installed_ini();
    ini.replace(ini.find("TZ=EST5"), 7, zone);
    return ini;
}

// Exit asks only when a group was entered, while Save asks as soon as Setup has run, even with
// four answers of No. Before any Setup neither of them asks.
TEST(SaveAndExit, WhatIsAskedAndWritten) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> transcript;
        std::string ini_after;
    };
    // These are the four group questions alone. A further asked() joined to them in the cases is
    // the question about saving.
    const std::vector<std::string> four = join({asked(), asked(), asked(), asked()});
    const std::vector<std::string> tz =
        join({asked(), asked(), asked(), asked(), {"dialog TIMEZONE", "end TIMEZONE 1"}});
    const Case cases[] = {
        {"save right after start asks nothing", "command 100\n", {}, installed_ini()},
        {"exit right after start asks nothing", "command 101\n", {}, installed_ini()},
        {"save after setup, answered no",
         tz_only + "command 100\n" + no("Save Changes from Setup?"), join({tz, asked()}),
         installed_ini()},
        {"save after setup, answered yes: only the time zone", tz_only + "command 100\n" + yes(),
         join({tz, asked()}), installed_with_zone("TZ=MST7")},
        {"exit after setup asks, answered no",
         tz_only + "command 101\n" + no("Save Changes from Setup?"), join({tz, asked()}),
         installed_ini()},
        {"exit after setup asks, answered yes", tz_only + "command 101\n" + yes(),
         join({tz, asked()}), installed_with_zone("TZ=MST7")},
        {"exit after setup answered all no asks nothing", all_no + "command 101\n", four,
         installed_ini()},
        {"save after setup answered all no still asks", all_no + "command 100\n" + yes(),
         join({four, asked()}), installed_ini()},
    };
    // Every case gets a new machine, so a file written by one case cannot satisfy the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupMachine m;
        m.put("WINDOWS/KVT.INI", installed_ini());
        auto r = m.run(c.script);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.transcript, c.transcript);
        EXPECT_EQ(m.ini(), c.ini_after);
    }
}

TEST(SaveAndExit, NoFileAndNoSetupLeavesNoFile) {
    SetupMachine m;
    auto r = m.run("command 100\n");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(m.ini(), "<none>");
}

// Enters all four groups so that every writer runs. Button 107 in VENDOR selects the feed NONE,
// which opens no further dialog, and the cancelled directory rows keep their values but are still
// written because the group was entered.
TEST(SaveAndExit, TheWritersRunInTheirOrderForEveryChangedGroup) {
    SetupMachine m;
    auto r = m.run("command 300\n" + yes() + "expect dialog VENDOR\nclick 107\nclick 198\n" +
                   yes() + "expect dialog CDROM\nclick 101\nclick 107\nclick 198\n" + yes() +
                   cancel("DIRECT1") + cancel("DIRECT1") + cancel("DIRECT1") + cancel("DIRECT1") +
                   cancel("DIRECT1") + cancel("DIRECT1") + cancel("DIRECT1") + cancel("DIRCHECK") +
                   yes() + ok("TIMEZONE") + "command 100\n" + yes());
    EXPECT_EQ(r.status, 0) << r.errors;
    // Directories first, then communications, time zone and CD-ROM: sections appear in that order.
    EXPECT_EQ(
        m.ini(),
        "[Configuration]\r\nProcessor=486\r\nMemory=ENH\r\n\r\n"
        "[Interpreter]\r\nWinDir=C:\\WINDOWS\r\nProgDir=VORTANE\\SYS\r\nTradeDir=VORTANE\\DATA\r\n"
        "DataDir=VORTANE\\DATA\r\nCommDir=VORTANE\r\nCDir=BIN\r\nResultsDir=VORTANE\\DATA\r\n"
        "DefaultDir=VORTANE\r\nKvtDir=VORTANE\r\nCDDir=G:\r\n\r\n"
        "[Comm]\r\nPassword=27182818284590\r\nPort=1\r\nBaud=9600\r\nFeed=NONE\r\nSat=N\r\n"
        "RosDIR=VORTANE\r\nChannel=/U003,\r\n\r\n"
        "[KVT]\r\nTimeZone=TZ=PST8PDT\r\n\r\n[Products]\r\nCDROM=Y\r\n");
}

// A Save and Exit that cannot write KVT.INI on drive C: says so and why, leaves the file as it
// was, and keeps the program open with its answers: saved again once C: is a drive with room
// (the script puts another disk in), they land whole.
void check_failed_save(SetupMachine& m, const std::string& reason) {
    // Taken before the run, to prove afterwards that the failed save left every byte of the old
    // file in place.
    const std::string before = m.ini();
    const auto room = m.root() / "room";
    write_file(room / "WINDOWS" / "KVT.INI", installed_ini());
    // The first Save fails and must show the reason; the caption check then proves that the frame
    // is open again. After the other disk is inserted, the second Save asks once more and writes
    // the kept time zone without a new walk through Setup.
    auto r = m.run(tz_only + "command 100\n" + yes() +
                   "expect message KVT.INI could not be written: " + reason +
                   ". Nothing was saved; the answers are kept.\nanswer ok\n" +
                   "expect caption  VORTANE and QUENDARO Setup and Installation \n" +
                   "insert C: " + room.string() + "\ncommand 100\n" + yes());
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(m.ini(), before);
    EXPECT_EQ(read_file(room / "WINDOWS" / "KVT.INI"), installed_with_zone("TZ=MST7"));
}

TEST(SaveAndExit, AFileTooLargeForTheLimitIsReported) {
    SetupMachine m;
    // Larger than the limit, so no new copy of it can be written; the one on the other drive
    // fits.
    m.put("WINDOWS/KVT.INI",
          installed_ini() + "[Notes]\r\nText=" + std::string(3000, 'n') + "\r\n");
    m.before_exec = [] {
        ::signal(SIGXFSZ, SIG_IGN);  // so that the write fails instead of killing the program
        // The limit is in bytes and holds for each file the process writes. The file on C: has
        // 3000 letters in its note alone and cannot be rewritten, while the one in the other
        // directory must stay below 2000 bytes for the second save to work.
        const rlimit limit{2000, 2000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    check_failed_save(m, "File too large");
}

TEST(SaveAndExit, AFullDiskIsReported) {
    SetupMachine m;
    // Mounted over the machine's drive C, so only that drive is small; the second disk lies
    // outside it and has room.
    if (::mount("tmpfs", m.c().c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small tmpfs needs root";
    // Unmounts on every way out of the test, also after a failed assertion. It is declared after
    // the machine and so is destroyed first, before the machine's own cleanup. MNT_DETACH detaches
    // the mount even when something still holds it open.
    struct Unmount {
        std::filesystem::path dir;
        ~Unmount() { ::umount2(dir.c_str(), MNT_DETACH); }
    } unmount{m.c()};
    // Must come after the mount, which would hide an earlier file, and before the filler, which
    // leaves no room for it.
    m.put("WINDOWS/KVT.INI", installed_ini());
    {
        std::ofstream filler(m.c() / "filler", std::ios::binary);
        const std::string block(4096, '\0');
        // The flush after each block makes a full disk show up here as a failed stream and end the
        // loop; without it the error could stay in the buffer until the file is closed. 64k holds
        // at most sixteen blocks of 4096 bytes, so the loop is short.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
               filler.flush()) {
        }
    }
    check_failed_save(m, "No space left on device");
}

// Two copies of the program saving different answers into one KVT.INI at the same moment:
// both answers are in the file, every time.
TEST(SaveAndExit, TwoCopiesSavingAtOnceLoseNoAnswer) {
    // Enters only the CD-ROM group, so this copy and the time zone copy change different keys of
    // the same file.
    const std::string cd_only = "command 300\n" + no() + yes() +
                                "expect dialog CDROM\nclick 101\nclick 107\nclick 198\n" + no() +
                                no() + "command 100\n" + yes();
    SetupMachine a;
    SetupMachine b;
    b.extra_env.push_back("KVT_DRIVE_C=" + a.c().string());  // b works on a's drive C:
    int lost = 0;
    for (int round = 0; round < 10; ++round) {
        // The file is reset in each round; otherwise answers left from an earlier round would hide
        // a lost one.
        a.put("WINDOWS/KVT.INI", installed_ini());
        RunResult ra, rb;
        // Each thread writes only its own result, and both are read after the joins. The
        // assertions also wait for the joins, because leaving the function with a joinable thread
        // would end the test program.
        std::thread first([&] { ra = a.run(tz_only + "command 100\n" + yes()); });
        std::thread second([&] { rb = b.run(cd_only); });
        first.join();
        second.join();
        ASSERT_EQ(ra.status, 0) << ra.errors;
        ASSERT_EQ(rb.status, 0) << rb.errors;
        const std::string ini = a.ini();
        // A missing answer adds 1. CDROM and CDDir come from one dialog and count as one answer,
        // so a round can add at most 2.
        lost += ini.find("TimeZone=TZ=MST7") == std::string::npos;
        lost +=
            ini.find("CDROM=Y") == std::string::npos || ini.find("CDDir=G:") == std::string::npos;
    }
    EXPECT_EQ(lost, 0);
}

TEST(MenuCommands, HelpUpdateAbortAndUnknownCommands) {
    struct Case {
        int command;
        std::vector<std::string> transcript;
    };
    const Case cases[] = {
        {400, {"message No Help Available"}},
        {600, {"message Products Not Installed!"}},  // an update needs an installed family
        {7, {"message Installation Abortion"}},
        {999, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        SetupMachine m;
        std::string script = "command " + std::to_string(c.command) + "\n";
        // The unknown command 999 shows no message, so there is nothing to answer.
        if (!c.transcript.empty()) script += "answer ok\n";
        // The caption check shows that the frame survives every one of these commands, even the
        // abortion message. Exit then ends without a question, because Setup never ran.
        auto r = m.run(
            script + "expect caption  VORTANE and QUENDARO Setup and Installation \ncommand 101\n");
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.transcript, c.transcript);
    }
}

}  // namespace
}  // namespace kvt::test
