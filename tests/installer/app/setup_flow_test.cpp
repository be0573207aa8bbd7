// The Setup command's roads: each group answered Yes and No, the Signal checks, Stop and Cancel,
// and what "Save and Exit" then writes.
#include "setup_run.h"

namespace kvt::test {
namespace {

using Lines = std::vector<std::string>;

// Answers the four questions only; the command that starts Setup is left to the caller.
const std::string all_no = no() + no() + no() + no();
const std::string save_yes = "command 100\n" + yes("Save Changes from Setup?");

// Gives the whole section with its keys in the written order, because the tests compare the
// complete file and not single values.
std::string comm_ini(const std::string& password, const std::string& port, const std::string& baud,
                     const std::string& feed, const std::string& sat, const std::string& rosdir,
                     const std::string& channel) {
    return "[Comm]\r\nPassword=" + password + "\r\nPort=" + port + "\r\nBaud=" + baud +
           "\r\nFeed=" + feed + "\r\nSat=" + sat + "\r\nRosDIR=" + rosdir +
           "\r\nChannel=" + channel + "\r\n";
}

// Looks for the text inside each line, not for an equal line, so a secret within a longer message
// is found too.
bool contains(const Lines& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// Pins the wording and order of the four questions: communications, CD-ROM, directories, time
// zones. Many other tests answer without naming the question and rely on this order.
TEST(SetupFlow, EveryGroupAnsweredNoAsksFourQuestionsAndExitWritesNothing) {
    SetupMachine m;
    auto r = m.run("command 300\n" + no("Change Communications Parameters?") +
                   no("Change CD-ROM Information?") + no("Change Directories?") +
                   no("Change Timezones?") +
                   "expect caption  VORTANE and QUENDARO Setup and Installation \n"
                   "command 101\n");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.transcript, join({asked(), asked(), asked(), asked()}));
    EXPECT_EQ(m.ini(), "<none>");
}

// The question opens with neither button checked. Since no dialog of the first group follows and
// Exit asks nothing, the missing answer was taken as No.
TEST(SetupFlow, OkWithoutAnAnswerCountsAsNo) {
    SetupMachine m;
    auto r =
        m.run("command 300\n" +
              std::string(
                  "expect dialog YESNO\nexpect unchecked 101\nexpect unchecked 102\nclick 199\n") +
              no() + no() + no() + "command 101\n");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.transcript, join({asked(), asked(), asked(), asked()}));
}

// Changes every choice of the dialog from its default: 104 is port 2, 106 is 19200 baud and 108 is
// Sat=Y. The password must reach KVT.INI as typed, but the screen, the transcript and the error
// output may show only its mask.
TEST(SetupFlow, SignalAnswersAreStoredAndTheSecretNeverShows) {
    SetupMachine m;
    // Fourteen characters, the length that passes the check; thirteen are refused in a later test.
    // The default password is equally long, so the mask looks the same before and after typing.
    const std::string secret = "QWERTYUIOPASDF";
    std::string screen = (m.root() / "signal.txt").string();
    auto r = m.run(
        "command 300\n" + yes() +
        "expect dialog VENDOR\nexpect unchecked 101\nclick 101\nclick 198\n"
        "expect dialog SIGNAL\nexpect checked 103\nexpect checked 105\nexpect checked 109\n"
        "expect text 101 **************\nexpect text 102 C:\\VORTANE\nexpect text 107 /U003,\n"
        "type 101 " +
        secret +
        "\ntype 102 D:\\SIGNAL\n"
        // only the first, second and sixth characters of the channel are looked at
        "type 107 /UAB7,extra\nclick 104\nclick 106\nclick 108\n"
        "expect text 101 **************\nscreen " +
        screen + "\nclick 198\n" + no() + no() + no() + save_yes);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.transcript,
              join({asked(),
                    {"dialog VENDOR", "end VENDOR 1", "dialog SIGNAL", "end SIGNAL 1"},
                    asked(),
                    asked(),
                    asked(),
                    asked()}));
    // RosDIR is the product directory, which carries no drive before an installation.
    EXPECT_EQ(m.ini(), comm_ini(secret, "2", "19200", "SIGNAL", "Y", "VORTANE", "/UAB7,extra"));
    // The mask must be found first: without it an empty or wrong picture would also contain no
    // secret, and the next check would prove nothing.
    std::string shown = read_file(screen);
    EXPECT_NE(shown.find("**************"), std::string::npos);
    EXPECT_EQ(shown.find(secret), std::string::npos);
    EXPECT_FALSE(contains(r.transcript, secret));
    EXPECT_EQ(r.errors.find(secret), std::string::npos);
}

// The last line of the script fails on purpose, because the field reads as asterisks and not as
// the typed text. The run therefore ends with status 1, and the error must report what was found
// in masked form.
TEST(SetupFlow, AFailedExpectationOnThePasswordShowsOnlyItsMask) {
    SetupMachine m;
    auto r = m.run("command 300\n" + yes() + ok("VENDOR") +
                   "expect dialog SIGNAL\n"
                   "type 101 QWERTYUIOPASDF\nexpect text 101 QWERTYUIOPASDF\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("**************"), std::string::npos) << r.errors;
    // Searches for the secret only as the found text, since the failing script line itself
    // contains it as the expected text.
    EXPECT_EQ(r.errors.find("found text \"QWERTYUIOPASDF\""), std::string::npos) << r.errors;
}

// Three rounds through the dialog. Thirteen characters fail the length check, and both fields come
// back as typed. Then the password has fourteen but the channel 12 is refused, and the channel
// comes back as the default /U003, instead. The third OK passes with the password of the second
// round. Either button on the message, OK or Cancel, leads back to the dialog.
TEST(SetupFlow, SignalIsAskedAgainUntilPasswordAndChannelPass) {
    SetupMachine m;
    auto r = m.run("command 300\n" + yes() +
                   "expect dialog VENDOR\nclick 101\nclick 198\n"
                   "expect dialog SIGNAL\ntype 101 SHORT1234567X\ntype 107 /U012,\nclick 198\n"
                   "expect message Invalid Password Length\nanswer ok\n"
                   // the channel stays as typed; the password too
                   "expect dialog SIGNAL\nexpect text 107 /U012,\nexpect text 101 *************\n"
                   "type 101 ABCDEFGHIJKLMN\ntype 107 12\nclick 198\n"
                   "expect message Invalid Channel Specified\nanswer cancel\n"
                   "expect dialog SIGNAL\nexpect text 107 /U003,\nclick 198\n" +
                   no() + no() + no() + save_yes);
    EXPECT_EQ(r.status, 0) << r.errors;
    // Each refused round still logs "end SIGNAL 1" before its message: the dialog closes with OK,
    // the values are checked afterwards, and a new dialog is opened.
    EXPECT_EQ(r.transcript,
              join({asked(),
                    {"dialog VENDOR", "end VENDOR 1", "dialog SIGNAL", "end SIGNAL 1",
                     "message Invalid Password Length", "dialog SIGNAL", "end SIGNAL 1",
                     "message Invalid Channel Specified", "dialog SIGNAL", "end SIGNAL 1"},
                    asked(),
                    asked(),
                    asked(),
                    asked()}));
    EXPECT_EQ(m.ini(), comm_ini("ABCDEFGHIJKLMN", "1", "9600", "SIGNAL", "N", "VORTANE", "/U003,"));
}

// After Stop the only question left is the one about saving, so the other three groups are
// skipped. Entering the group is enough to mark it as changed, and its defaults are written
// although nothing was chosen.
TEST(SetupFlow, StopInVendorEndsSetupButTheGroupIsStillSaved) {
    SetupMachine m;
    auto r = m.run("command 300\n" + yes() + cancel("VENDOR") +
                   "expect caption  VORTANE and QUENDARO Setup and Installation \n"
                   "command 101\n" +
                   yes("Save Changes from Setup?"));
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.transcript, join({asked(), {"dialog VENDOR", "end VENDOR 0"}, asked()}));
    EXPECT_EQ(m.ini(), comm_ini("27182818284590", "1", "9600", "SIGNAL", "N", "VORTANE", "/U003,"));
}

// OK in VENDOR without a choice leads on to SIGNAL, because that is the default feed. Cancel there
// ends Setup like Stop does; the answer No then leaves the machine without a file.
TEST(SetupFlow, VendorWithoutChoiceKeepsTheFeedAndCancelInSignalEndsSetup) {
    SetupMachine m;
    auto r = m.run("command 300\n" + yes() + ok("VENDOR") + cancel("SIGNAL") + "command 100\n" +
                   no("Save Changes from Setup?"));
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.transcript,
              join({asked(),
                    {"dialog VENDOR", "end VENDOR 1", "dialog SIGNAL", "end SIGNAL 0"},
                    asked()}));
    EXPECT_EQ(m.ini(), "<none>");
}

TEST(SetupFlow, SignalStartsFromTheInstalledSettings) {
    struct Case {
        std::string comm;
        std::string checks;
    };
    // In the first case port 2, 19200 baud and Sat=Y select buttons 104, 106 and 108. In the
    // second the password also reads "N", which is why its mask is a single asterisk.
    const Case cases[] = {
        {"[Comm]\r\nPassword=31415926535897\r\nPort=2\r\nBaud=19200\r\nFeed=signal\r\nSat=Y\r\n"
         "RosDIR=E:\\ROS\r\nChannel=/U007,\r\n",
         "expect checked 104\nexpect checked 106\nexpect checked 108\nexpect text 101 "
         "**************\n"
         "expect text 102 E:\\ROS\nexpect text 107 /U007,\n"},
        // Without [Comm] every value reads "N": only 9600, 1 and Y select the other buttons.
        {"",
         "expect checked 104\nexpect checked 106\nexpect checked 109\nexpect text 101 *\n"
         "expect text 107 N\n"},
    };
    // Cancel in SIGNAL ends Setup after the group was entered, so Exit asks about saving, and No
    // leaves the file alone.
    for (const Case& c : cases) {
        SetupMachine m;
        m.put("WINDOWS/KVT.INI", "[KVT]\r\nInstalled=Y\r\n" + c.comm);
        // A feed of "N" is no Signal: choose Signal in VENDOR to reach the dialog.
        auto r = m.run("command 300\n" + yes() +
                       "expect dialog VENDOR\nclick 101\nclick 198\n"
                       "expect dialog SIGNAL\n" +
                       c.checks + "click 199\ncommand 101\n" + no("Save Changes from Setup?"));
        EXPECT_EQ(r.status, 0) << r.errors;
    }
}

// Three of the feeds open KNIGHT for port and baud rate; the others go straight to the next
// question. Clicking 104 and 106 there gives port 2 and 19200, while the feeds without the dialog
// must keep 1 and 9600.
TEST(SetupFlow, SerialFeedsAskKnightOthersAskNothingMore) {
    struct Case {
        int button;
        std::string feed;
        bool serial;
    };
    const Case cases[] = {{103, "COMSTOCK", true}, {104, "KNIGHT", true},   {106, "BONNVL", true},
                          {102, "PCQUOTE", false}, {105, "REUTERS", false}, {107, "NONE", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feed);
        SetupMachine m;
        std::string script = "command 300\n" + yes() + "expect dialog VENDOR\nclick " +
                             std::to_string(c.button) + "\nclick 198\n";
        if (c.serial)
            script +=
                "expect dialog KNIGHT\nexpect checked 103\nexpect checked 105\nclick 104\n"
                "click 106\nclick 198\n";
        auto r = m.run(script + no() + no() + no() + save_yes);
        EXPECT_EQ(r.status, 0) << r.errors;
        Lines expected = join({asked(), {"dialog VENDOR", "end VENDOR 1"}});
        if (c.serial) expected = join({expected, {"dialog KNIGHT", "end KNIGHT 1"}});
        // The four questions at the end are the three remaining groups and the one about saving.
        EXPECT_EQ(r.transcript, join({expected, asked(), asked(), asked(), asked()}));
        EXPECT_EQ(m.ini(), comm_ini("27182818284590", c.serial ? "2" : "1",
                                    c.serial ? "19200" : "9600", c.feed, "N", "VORTANE", "/U003,"));
    }
}

// Covers the three ways out of the dialog: OK with a drive, Cancel, and OK on the untouched
// defaults.
TEST(SetupFlow, CdRomOkSavesTheDriveCancelSavesNothing) {
    {
        // Button 101 means a CD-ROM is present and 106 is drive F:. The dialog opens with "no"
        // checked, as there is no file to read. A drive answer goes to two sections, CDROM to
        // [Products] and CDDir to [Interpreter].
        SetupMachine m;
        auto r = m.run("command 300\n" + no() + yes() +
                       "expect dialog CDROM\nexpect checked 102\nexpect unchecked 105\nclick 101\n"
                       "click 106\nexpect checked 106\nclick 198\n" +
                       no() + no() + save_yes);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(m.ini(), "[Products]\r\nCDROM=Y\r\n\r\n[Interpreter]\r\nCDDir=F:\r\n");
    }
    {
        // The installed values come from [Interpreter]: CDROM=Y checks 101 and CDDir=E: checks
        // 105. The clicks before Cancel must change neither the file nor the question at Exit.
        SetupMachine m;
        const std::string before =
            "[KVT]\r\nInstalled=Y\r\nTimeZone=TZ=CST6\r\n[Interpreter]\r\nCDROM=Y\r\nCDDir=E:\r\n";
        m.put("WINDOWS/KVT.INI", before);
        // A cancelled CD-ROM dialog sets no flag, so Exit asks nothing.
        auto r = m.run("command 300\n" + no() + yes() +
                       "expect dialog CDROM\nexpect checked 101\nexpect checked 105\nclick 108\n"
                       "click 102\nclick 199\n" +
                       no() + no() + "command 101\n");
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.transcript,
                  join({asked(), asked(), {"dialog CDROM", "end CDROM 0"}, asked(), asked()}));
        EXPECT_EQ(m.ini(), before);
    }
    {
        // A plain OK keeps "no", which is written to [KVT] and without any CDDir, unlike the
        // answer "yes" above.
        SetupMachine m;
        auto r = m.run("command 300\n" + no() + yes() + "expect dialog CDROM\nclick 198\n" + no() +
                       no() + save_yes);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(m.ini(), "[KVT]\r\nCDROM=N\r\n");
    }
}

// Checks the prompt and the offered directory before acting, so a row that comes out of order
// fails at once. The action has to close the dialog itself and end with a line break.
std::string direct1(const std::string& prompt, const std::string& shown,
                    const std::string& action) {
    return "expect dialog DIRECT1\nexpect text 100 " + prompt + "\nexpect text 101 " + shown +
           "\n" + action;
}

// Moving Windows to D:\WIN puts D: in front of the rows offered after it. A drive typed in a later
// row does not do this: after E:\TC the next row is still offered on D:. The cancelled data row
// keeps VORTANE\DATA without a drive, which is how DIRCHECK shows it.
TEST(SetupFlow, DirectoriesAreOfferedWithTheDriveInFrontAndRowZeroMovesIt) {
    SetupMachine m;
    auto r = m.run(
        "command 300\n" + no() + no() + yes() +
        direct1("Location for Windows", "C:\\WINDOWS", "type 101 D:\\WIN\nclick 198\n") +
        direct1("Location for KVT Itself", "D:\\VORTANE", "click 198\n") +
        direct1("Location for KVT Data and Realtime Files", "D:\\VORTANE\\DATA", "click 199\n") +
        direct1("Location for Quote Feed Programs", "D:\\VORTANE", "click 198\n") +
        direct1("Location for C compiler", "D:\\BIN", "type 101 E:\\TC\nclick 198\n") +
        direct1("Location for KVT System Results", "D:\\VORTANE\\DATA", "click 198\n") +
        direct1("Location for KVT Systems", "D:\\VORTANE\\SYS", "click 198\n") +
        "expect dialog DIRCHECK\nexpect text 101 D:\\VORTANE\nexpect text 102 VORTANE\\DATA\n"
        "expect text 103 D:\\VORTANE\\SYS\nexpect text 104 D:\\VORTANE\\DATA\nexpect text 105 "
        "E:\\TC\n"
        "type 102 \nclick 198\n" +
        no() + save_yes);
    EXPECT_EQ(r.status, 0) << r.errors;
    // Emptying field 102 clears both TradeDir and DataDir, and the keys are still written with no
    // value. CommDir, DefaultDir and KvtDir all come out as D:\VORTANE.
    EXPECT_EQ(
        m.ini(),
        "[Configuration]\r\nProcessor=486\r\nMemory=ENH\r\n\r\n"
        "[Interpreter]\r\nWinDir=D:\\WIN\r\nProgDir=D:\\VORTANE\\SYS\r\nTradeDir=\r\nDataDir=\r\n"
        "CommDir=D:\\VORTANE\r\nCDir=E:\\TC\r\nResultsDir=D:\\VORTANE\\DATA\r\n"
        "DefaultDir=D:\\VORTANE\r\nKvtDir=D:\\VORTANE\r\n");
    // Saving the directories also writes a font entry to the second file, WIN.INI, so this group
    // changes more than KVT.INI.
    EXPECT_NE(read_file(m.win_ini()).find("Bitstream Swiss Bold ac000wad=ac000wad.fon"),
              std::string::npos);
}

// The group was entered, so its rows are written even though every dialog was cancelled. They
// appear as they were, without a drive, and the X:\LOST typed into DIRCHECK must be gone.
TEST(SetupFlow, CancelledDirectoriesKeepTheirRows) {
    SetupMachine m;
    std::string script = "command 300\n" + no() + no() + yes();
    // One Cancel for each of the seven rows: cancelling a row only moves on to the next one,
    // unlike Cancel in VENDOR or SIGNAL, which ends Setup.
    for (int row = 0; row < 7; ++row) script += cancel("DIRECT1");
    script += "expect dialog DIRCHECK\ntype 101 X:\\LOST\nclick 199\n" + no() + save_yes;
    auto r = m.run(script);
    EXPECT_EQ(r.status, 0) << r.errors;
    // Only this section is searched for, because saving the directories writes other sections as
    // well.
    EXPECT_NE(
        m.ini().find(
            "[Interpreter]\r\nWinDir=C:\\WINDOWS\r\nProgDir=VORTANE\\SYS\r\n"
            "TradeDir=VORTANE\\DATA\r\nDataDir=VORTANE\\DATA\r\nCommDir=VORTANE\r\n"
            "CDir=BIN\r\nResultsDir=VORTANE\\DATA\r\nDefaultDir=VORTANE\r\nKvtDir=VORTANE\r\n"),
        std::string::npos)
        << m.ini();
}

TEST(SetupFlow, ARowTooLongForTheDriveIsOfferedCutAndTheUserIsTold) {
    SetupMachine m;
    const std::string long_dir = "TRADING\\" + std::string(50, 'X');  // 58 characters, no drive
    m.put("WINDOWS/KVT.INI",
          "[KVT]\r\nInstalled=Y\r\n[Interpreter]\r\nDefaultDir=C:\\VORTANE\r\nTradeDir=" +
              long_dir + "\r\n");
    const std::string offered = ("C:\\" + long_dir).substr(0, 59);
    // The long row is the third, so two rows are accepted before the message, which comes ahead of
    // its dialog. Four more OKs complete the seven rows. The cut text is accepted as offered and
    // is therefore what gets saved.
    auto r =
        m.run("command 300\n" + no() + no() + yes() + ok("DIRECT1") + ok("DIRECT1") +
              "expect message Location for KVT Data and Realtime Files is too long with C:\\ in "
              "front; it is offered cut to 59 characters\nanswer ok\n" +
              direct1("Location for KVT Data and Realtime Files", offered, "click 198\n") +
              ok("DIRECT1") + ok("DIRECT1") + ok("DIRECT1") + ok("DIRECT1") + ok("DIRCHECK") +
              no() + save_yes);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(m.ini().find("TradeDir=" + offered + "\r\n"), std::string::npos) << m.ini();
}

// Buttons 101 to 104 stand for EST5, CST6, MST7 and PST8PDT. Without a file the dialog opens on
// 104, so the first case also proves that a click replaces the default.
TEST(SetupFlow, TimeZones) {
    struct Case {
        std::string zone_in_file;  // empty: no KVT.INI
        std::string actions;
        std::string written;
    };
    const Case cases[] = {
        {"", "expect checked 104\nclick 101\nclick 198\n", "TZ=EST5"},
        {"", "click 102\nclick 198\n", "TZ=CST6"},
        {"", "click 103\nclick 198\n", "TZ=MST7"},
        {"TZ=EST5", "expect checked 101\nclick 104\nclick 198\n", "TZ=PST8PDT"},
        // Cancel keeps the zone, but the group was entered, so it is written.
        {"TZ=CST6", "click 101\nclick 199\n", "TZ=CST6"},
        // A zone of none of the four buttons checks none; OK keeps it.
        {"TZ=HST10", "expect unchecked 101\nexpect unchecked 104\nclick 198\n", "TZ=HST10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone_in_file + " -> " + c.written);
        SetupMachine m;
        // An empty zone means no file at all, not a file with an empty TimeZone.
        if (!c.zone_in_file.empty())
            m.put("WINDOWS/KVT.INI", "[KVT]\r\nInstalled=Y\r\nTimeZone=" + c.zone_in_file + "\r\n");
        auto r = m.run("command 300\n" + no() + no() + no() + yes() + "expect dialog TIMEZONE\n" +
                       c.actions + save_yes);
        EXPECT_EQ(r.status, 0) << r.errors;
        // In an existing file the zone is replaced where it stands and Installed=Y survives;
        // without a file the result holds the zone alone.
        EXPECT_EQ(m.ini(), c.zone_in_file.empty()
                               ? "[KVT]\r\nTimeZone=" + c.written + "\r\n"
                               : "[KVT]\r\nInstalled=Y\r\nTimeZone=" + c.written + "\r\n");
    }
}

// The second Setup starts again at communications rather than where the first one ended. Stop in
// VENDOR ends it, and the last question in the transcript is Exit asking about the entered group;
// the first run alone would not have caused it.
TEST(SetupFlow, SetupRunsAgainFromTheFirstQuestion) {
    SetupMachine m;
    auto r = m.run("command 300\n" + all_no + "command 300\n" +
                   yes("Change Communications Parameters?") + cancel("VENDOR") + "command 101\n" +
                   no("Save Changes from Setup?"));
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.transcript, join({asked(),
                                  asked(),
                                  asked(),
                                  asked(),
                                  asked(),
                                  {"dialog VENDOR", "end VENDOR 0"},
                                  asked()}));
}

}  // namespace
}  // namespace kvt::test
