// The demonstration program driven by scripts, as tests of whole programs are written: its
// exit statuses, its transcript and its screens.
//
// KVT_UPDATE_GOLDEN=1 writes the golden screens anew from the run instead of comparing.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_machine.h"

namespace {

namespace fs = std::filesystem;
using kvt::test::read_file;
using kvt::test::write_file;

// What one run left behind. The error text and transcript are copied, but screens are read from
// `dir` when asked for, so they must be read before TearDown removes it.
struct Outcome {
    int status = -1;
    std::string err;
    std::string transcript;
    fs::path dir;
    std::string screen(const std::string& name) const { return read_file(dir / name); }
};

class Demo : public ::testing::Test {
  protected:
    fs::path dir;
    // mkdtemp fills in the pattern and returns a pointer to that local array; assigning it to
    // `dir` makes the copy that outlives this function.
    void SetUp() override {
        char pattern[] = "/tmp/kvt-demo-XXXXXX";
        dir = ::mkdtemp(pattern);
    }
    // The error_code overload reports a failed removal through `ec` instead of throwing out of the
    // fixture.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Runs the program on a fresh machine with this script, in `dir`.
    Outcome run(const std::string& script, const std::string& env = "") {
        // env -i empties the environment, so KVT variables set for the test run itself do not leak
        // into the program; $PATH is expanded by the shell before that. `env` comes after the
        // fixed settings and unquoted, so it may hold several assignments and can override the
        // earlier ones. The cd makes the script, transcript and err.txt names relative to `dir`,
        // which is not cleared between runs of one test.
        write_file(dir / "s.kvts", script);
        std::string cmd = "cd '" + dir.string() + "' && env -i PATH=\"$PATH\" KVT_HOME='" +
                          (dir / "home").string() +
                          "' KVT_UI=headless KVT_SCRIPT=s.kvts KVT_TRANSCRIPT=t.txt " + env + " '" +
                          KVTDEMO + "' 2> err.txt";
        // system() gives a wait status and not the exit code: on Linux an exit with 3 comes back
        // as 768, which WEXITSTATUS turns into 3.
        int raw = std::system(cmd.c_str());
        Outcome r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.err = read_file(dir / "err.txt");
        r.transcript = read_file(dir / "t.txt");
        r.dir = dir;
        return r;
    }
    // The same file name is used in the run's directory and in the golden directory. Any value of
    // KVT_UPDATE_GOLDEN, even 0, selects writing, and then nothing is compared.
    void expect_golden(const Outcome& r, const std::string& screen) {
        fs::path golden = fs::path(DEMO_TESTS_DIR) / "golden" / screen;
        std::string got = r.screen(screen);
        if (std::getenv("KVT_UPDATE_GOLDEN")) {
            write_file(golden, got);
            return;
        }
        EXPECT_EQ(got, read_file(golden)) << "screen " << screen << " differs from " << golden;
    }
};

// Status 3 is what command 199 ends with. Other tests close their scripts with it, so a 3 there
// shows that the script got to its last line.
TEST_F(Demo, AProgramThatEndsByItselfExitsWithItsOwnStatus) {
    Outcome three = run("command 199\n");
    EXPECT_EQ(three.status, 3);
    EXPECT_EQ(three.err, "");
    Outcome zero = run("key ctrl+x\n");  // Exit through its accelerator
    EXPECT_EQ(zero.status, 0);
    EXPECT_EQ(zero.err, "");
}

TEST_F(Demo, AFailedExpectEndsTheRunWithStatusOneAndALineNamingBothSides) {
    Outcome r = run("# first\nexpect caption  Wrong \ncommand 199\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "s.kvts:2: expect caption  Wrong : expected caption \" Wrong \", found caption \" "
              "KVT Demo - 1 \"\n");
}

TEST_F(Demo, ACommandThatCannotActEndsTheRunWithStatusOne) {
    struct Case {
        const char* script;
        const char* err;
    };
    const Case cases[] = {
        {"click 999\n",
         "s.kvts:1: click 999: expected a control 999 in the frame window, found none\n"},
        {"answer ok\n", "s.kvts:1: answer ok: expected a message box, found the frame window\n"},
        {"command 201\nanswer cancel\n",
         "s.kvts:2: answer cancel: expected a button cancel in message box \"KVT "
         "demonstration\\nof the window system\", found none\n"},
        {"command 102\ntype 103 x\n",
         "s.kvts:2: type 103 x: expected an edit control 103, found a window of another class\n"},
        {"insert D: no-such-dir\n",
         "s.kvts:1: insert D: no-such-dir: expected a host directory no-such-dir, found none\n"},
    };
    for (const auto& c : cases) {
        Outcome r = run(c.script);
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_EQ(r.err, c.err);
    }
}

// Status 2 is for a script that runs out while the SETTINGS dialog still waits; the transcript
// then has its opening line but no end line. An unknown command gives status 1 like a failed
// expect, with the line number 2 in its message.
TEST_F(Demo, AScriptThatEndsWhileTheProgramWaitsEndsItWithStatusTwo) {
    Outcome r = run("command 102\nexpect dialog SETTINGS\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "s.kvts: the script ended while the program waits for input\n");
    EXPECT_EQ(r.transcript, "dialog SETTINGS\n");
    Outcome bad = run("command 1\nfly away\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("s.kvts:2: no such command: fly"), std::string::npos) << bad.err;
}

TEST_F(Demo, TheTranscriptHasOneLinePerEvent) {
    Outcome r =
        run("command 102\n"
            "type 101 \n"
            "key ENTER\n"  // OK with an empty name: a message box inside the dialog
            "expect message A name is needed.\n"
            "answer ok\n"
            "expect dialog SETTINGS\n"
            "type 101 Bob \n"  // the trailing blank belongs to the text
            "click 1\n"
            "command 104\n"
            "expect message Saved Bob .\n"
            "answer cancel\n"
            "command 202\n"
            "command 203\n"
            "answer ok\n"
            "key shift+F1\n"
            "expect cursor DemoCursor\n"
            "command 102\n"  // in help mode a command asks for help instead
            "expect cursor IDC_ARROW\n"
            "command 201\n"
            "expect message KVT demonstration\\nof the window system\n"
            "answer ok\n"
            "command 105\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // Expects and answers leave no lines here. SETTINGS opens once and ends once with 1, because
    // the first OK brought up the message and left the dialog open. The second command 102 comes
    // in help mode and so shows up as "help DEMO.HLP 1 102" and not as another dialog line.
    EXPECT_EQ(r.transcript,
              "dialog SETTINGS\n"
              "message A name is needed.\n"
              "end SETTINGS 1\n"
              "message Saved Bob .\n"
              "help DEMO.HLP 3 0\n"
              "exec CLOCK.EXE\n"
              "message The clock is a stand-in.\n"
              "help DEMO.HLP 1 102\n"
              "message KVT demonstration\\nof the window system\n");
}

// The number 104 is used twice: outside the dialog it is a menu command, grayed until the settings
// are accepted, and inside it is one of the radio buttons. Of the 16 letters typed the field keeps
// 12, a to l. A failed expect would end the run with 1, so the final status 3 stands for all the
// expects in the script.
TEST_F(Demo, TypingKeepsTheLimitAndMenuStatesAndCheckedButtonsCanBeExpected) {
    Outcome r =
        run("expect grayed 104\n"
            "command 102\n"
            "type 101 abcdefghijklmnop\n"
            "expect text 101 abcdefghijkl\n"
            "expect checked 103\n"
            "key TAB\nkey TAB\nkey DOWN\n"  // from the name field over the password to the radios
            "expect checked 104\n"
            "expect unchecked 103\n"
            "key alt+b\n"
            "expect checked 105\n"
            "click 1\n"
            "expect enabled 104\n"
            "command 106\n"
            "expect cursor IDC_WAIT\n"
            "command 199\n");
    EXPECT_EQ(r.status, 3) << r.err;
}

// The files are picked as ibm.txt and then aapl.txt, yet the field shows aapl.txt first, so the
// text does not follow the order of picking. The double click then adds notes.doc to the two and
// accepts the choice.
TEST_F(Demo, TheScreensOfTheMenuTheSettingsAndTheFileListStayAsTheyWere) {
    fs::path disk = fs::path(DEMO_TESTS_DIR) / "fixtures" / "disk";
    Outcome r =
        run("key alt+f\n"
            "screen menu.txt\n"
            "key ESC\nkey ESC\n"
            "command 102\n"
            "type 101 Alice\n"
            "type 102 secret\n"
            "click 104\n"
            "screen settings.txt\n"
            "click 2\n"
            "insert D: " +
            disk.string() +
            "\n"
            "key ctrl+o\n"
            "expect dialog 300\n"
            "pick 404 [-d-]\n"
            "expect text 403 d:\\\n"
            "pick 404 [data]\n"
            "expect text 403 d:\\data\n"
            "pick 404 [..]\n"
            "pick 404 ibm.txt\n"
            "pick 404 aapl.txt\n"
            "expect text 404 aapl.txt, ibm.txt\n"
            "screen open.txt\n"
            "dblclick 404 notes.doc\n"
            "expect message Chosen:\\naapl.txt ibm.txt notes.doc\n"
            "answer ok\n"
            "command 199\n");
    // This has to stop the test: after a run that broke off early, update mode would write missing
    // or stale screens over the golden files.
    ASSERT_EQ(r.status, 3) << r.err;
    expect_golden(r, "menu.txt");
    expect_golden(r, "settings.txt");
    expect_golden(r, "open.txt");
}

TEST_F(Demo, KvtScreenSetsTheSizeOfTheHeadlessSurface) {
    Outcome r = run("screen small.txt\ncommand 199\n", "KVT_SCREEN=40x12");
    ASSERT_EQ(r.status, 3) << r.err;
    std::string s = r.screen("small.txt");
    // Each of the 12 rows ends in a newline, the last one too, so the newlines count the rows.
    EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 12);
    // 38 line characters and the two corners make up the 40 columns.
    std::string bottom;
    for (int i = 0; i < 38; ++i) bottom += "\u2500";
    EXPECT_TRUE(s.ends_with("\u2514" + bottom + "\u2518\n"))
        << s;  // the frame fills the 40 columns
}

// Command 110 is sent four times while the dialog is open, and that takes the gauge to its end:
// control 500 reads Done and the screen holds 100%. The transcript has no end line for PROGRESS,
// unlike the one SETTINGS leaves.
TEST_F(Demo, TheModelessDialogWithItsCustomControlPaintsWhileTheScriptDrivesIt) {
    Outcome r =
        run("command 103\n"
            "expect dialog PROGRESS\n"
            "command 110\ncommand 110\ncommand 110\ncommand 110\n"
            "expect text 500 Done\n"
            "screen progress.txt\n"
            "click 2\n"
            "expect message Stopped\n"
            "answer ok\n"
            "command 199\n");
    ASSERT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.screen("progress.txt").find("100%"), std::string::npos);
    EXPECT_EQ(r.transcript, "dialog PROGRESS\nmessage Stopped\n");
}

}  // namespace
