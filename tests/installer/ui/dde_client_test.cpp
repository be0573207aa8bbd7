#include <gtest/gtest.h>

#include <fstream>

#include <kvt/kernel.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <kvt/installer_ui/dde_client.h>
#include "support/fake_backend.h"

using namespace kvt;
using namespace kvt::installer;

namespace {

// How the test server answers an execute.
enum class Answer { accept, refuse, terminate, silent, data, stray_then_refuse, vanish };

// A server whose reaction to a command is chosen through `answer` before the command is sent. It
// records the commands and terminates it receives, for the tests to compare.
struct TestServer {
    std::string application = "TESTSRV";
    std::string topic = "TESTSRV";
    Answer answer = Answer::accept;
    HWND hwnd = 0;
    HWND other = 0;  // a second window of the server's, for stray answers
    std::vector<std::string> commands;
    int terminates = 0;

    LRESULT proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
        switch (msg) {
            case WM_DDE_INITIATE: {
                char app[64] = "", top[64] = "";
                // The low word of l carries the application atom and the high word the topic atom.
                GlobalGetAtomName(LOWORD(l), app, sizeof app);
                GlobalGetAtomName(HIWORD(l), top, sizeof top);
                // A broadcast reaches other windows too, so only a match of both names is
                // answered. This answer is sent, not posted, so the client has it before its own
                // broadcast returns. The atoms added here are the client's to release.
                if (application == app && topic == top)
                    SendMessage(w, WM_DDE_ACK, h, MAKELONG(GlobalAddAtom(app), GlobalAddAtom(top)));
                return 0;
            }
            case WM_DDE_EXECUTE: {
                const HGLOBAL mem = HIWORD(l);
                // Copied while the memory is locked, since the text belongs to the client's block.
                commands.emplace_back(static_cast<const char*>(GlobalLock(mem)));
                GlobalUnlock(mem);
                switch (answer) {
                    case Answer::accept:
                        // 0x8000 is the bit for a positive answer, and the high word hands the
                        // command's memory handle back. It is posted, so the client finds it in
                        // the queue while waiting.
                        PostMessage(w, WM_DDE_ACK, h, MAKELONG(0x8000, mem));
                        break;
                    case Answer::refuse:
                        PostMessage(w, WM_DDE_ACK, h, MAKELONG(0, mem));
                        break;
                    case Answer::terminate:
                        PostMessage(w, WM_DDE_TERMINATE, h, 0);
                        break;
                    case Answer::silent:
                        // The client gets nothing and has to run into its wait limit.
                        break;
                    case Answer::data:
                        PostMessage(w, WM_DDE_DATA, h, 0);
                        break;
                    case Answer::stray_then_refuse:
                        // The stray answer is positive and comes first, so a client that failed to
                        // check the sender would report 0x8000 instead of 0.
                        PostMessage(w, WM_DDE_ACK, other, MAKELONG(0x8000, mem));
                        PostMessage(w, WM_DDE_ACK, h, MAKELONG(0, mem));
                        break;
                    case Answer::vanish:
                        DestroyWindow(h);
                        break;
                }
                return 0;
            }
            case WM_DDE_TERMINATE:
                // Only counted, not answered, so the count shows how many the client sent.
                ++terminates;
                return 0;
        }
        return DefWindowProc(h, msg, w, l);
    }

    void start() {
        WNDCLASS wc;
        // Both windows run this procedure, and it captures this object, so the object must exist
        // while they receive messages.
        wc.lpfnWndProc = [this](HWND h, UINT m, WPARAM w, LPARAM l) { return proc(h, m, w, l); };
        wc.lpszClassName = "TestDdeServer";
        RegisterClass(&wc);
        hwnd = CreateWindow("TestDdeServer", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
        other = CreateWindow("TestDdeServer", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    }
};

class DdeClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(ddeInit(1, 0), 0);
        // Short, so that the case of a silent server ends quickly.
        set_dde_wait_limit(std::chrono::milliseconds(200));
    }
    void TearDown() override {
        set_dde_wait_limit(std::chrono::milliseconds(30000));
        // Nothing of that name can be started in the next test.
        register_standin("TESTSRV", [](std::string_view, int) -> UINT { return 2; });
    }
    // Counts attempts to start the program, including those that fail.
    int execs() const {
        return static_cast<int>(
            std::count(ws.backend.transcript.begin(), ws.backend.transcript.end(), "exec TESTSRV"));
    }
    test::WindowSystemFixture ws;
    TestServer server;
};

TEST_F(DdeClientTest, ARunningServerIsFoundByTheBroadcastAndItsAtomsAreReleased) {
    server.start();
    EXPECT_EQ(ddeInitiate("TESTSRV", "TESTSRV"), server.hwnd);
    EXPECT_EQ(dde_server_window(), server.hwnd);
    EXPECT_EQ(execs(), 0);
    // The name is gone from the global table only if the atoms of both the broadcast and the
    // server's answer were released.
    EXPECT_EQ(GlobalFindAtom("TESTSRV"), 0);
}

TEST_F(DdeClientTest, AMissingServerIsStartedOnceAndAskedAgain) {
    int starts = 0;
    register_standin("TESTSRV", [&](std::string_view, int) -> UINT {
        ++starts;
        // The server's windows appear only once the program is started, so the first broadcast
        // finds nobody.
        server.start();
        // A result above 32 means the program was started, by the convention of WinExec.
        return 33;
    });
    EXPECT_EQ(ddeInitiate("TESTSRV", "TESTSRV"), server.hwnd);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(execs(), 1);
}

TEST_F(DdeClientTest, AStartedProgramThatDoesNotAnswerGivesNoConversation) {
    int starts = 0;
    register_standin("TESTSRV", [&](std::string_view, int) -> UINT {
        ++starts;
        return 33;
    });
    EXPECT_EQ(ddeInitiate("TESTSRV", "TESTSRV"), 0);
    // A reported start without an answer must not lead to another start.
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(GlobalFindAtom("TESTSRV"), 0);
}

TEST_F(DdeClientTest, NothingToStartGivesNoConversation) {
    EXPECT_EQ(ddeInitiate("TESTSRV", "TESTSRV"), 0);
    EXPECT_EQ(execs(), 1);
}

TEST_F(DdeClientTest, TheServersAnswerDecidesTheResult) {
    // A data message ends the wait with the result 1; a refusal, a terminate and a timeout all
    // give 0. Only where conversation_stays is false does the loop check the conversation's state.
    struct Case {
        Answer answer;
        WORD result;
        bool conversation_stays;
    } cases[] = {
        {Answer::accept, 0x8000, true},       {Answer::refuse, 0, true}, {Answer::data, 1, true},
        {Answer::stray_then_refuse, 0, true},  // another window's answer does not end the wait
        {Answer::terminate, 0, false},        {Answer::silent, 0, true}, {Answer::vanish, 0, true},
    };
    server.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // Only the vanish case destroys the window. It stands last now, but a row added after it
        // would need this restart.
        if (!IsWindow(server.hwnd)) server.start();
        // Opened anew for each row, because a terminate ends the conversation.
        ASSERT_EQ(ddeInitiate("TESTSRV", "TESTSRV"), server.hwnd);
        server.answer = c.answer;
        EXPECT_EQ(ddeExec(server.hwnd, "[creategroup(Vortane)]"), c.result);
        EXPECT_EQ(server.commands.back(), "[creategroup(Vortane)]");
        if (!c.conversation_stays) {
            EXPECT_EQ(dde_server_window(), 0);
        }
        // Clears messages still queued by this row, so the next one cannot take them for its own
        // answer.
        ws.pump();
    }
}

TEST_F(DdeClientTest, AServersTerminateIsAnsweredWithExactlyOneTerminate) {
    server.start();
    ASSERT_EQ(ddeInitiate("TESTSRV", "TESTSRV"), server.hwnd);
    server.answer = Answer::terminate;
    EXPECT_EQ(ddeExec(server.hwnd, "[ExitProgman(1)]"), 0);
    // The client's terminate must reach the server before it is counted.
    ws.pump();
    EXPECT_EQ(server.terminates, 1);
    EXPECT_EQ(dde_server_window(), 0);
}

TEST_F(DdeClientTest, ALongCommandReachesTheServerWhole) {
    server.start();
    ASSERT_EQ(ddeInitiate("TESTSRV", "TESTSRV"), server.hwnd);
    // Longer than a small fixed buffer would hold, with a comma inside the quoted title as well.
    std::string command =
        "[additem(D:\\" + std::string(3000, 'V') + ".EXE,\"Vortane, Charts\",,0)]";
    EXPECT_EQ(ddeExec(server.hwnd, command.c_str()), 0x8000);
    EXPECT_EQ(server.commands.back(), command);
}

TEST_F(DdeClientTest, NoMemoryForTheCommandSendsNothing) {
    server.start();
    ASSERT_EQ(ddeInitiate("TESTSRV", "TESTSRV"), server.hwnd);
    // Set only after the conversation is open, so that the failure hits the memory for the
    // command.
    kvt::testing::fail_next_global_allocs(1);
    EXPECT_EQ(ddeExec(server.hwnd, "[creategroup(Vortane)]"), 0);
    EXPECT_TRUE(server.commands.empty());
}

TEST_F(DdeClientTest, OtherMessagesWaitWhileTheAnswerIsAwaited) {
    server.start();
    ASSERT_EQ(ddeInitiate("TESTSRV", "TESTSRV"), server.hwnd);
    // Posted before the command, so it lies in the queue ahead of the answer. The wait has to pass
    // over it without removing or dispatching it, and it is still there afterwards.
    PostMessage(server.other, WM_USER + 9, 0, 0);
    EXPECT_EQ(ddeExec(server.hwnd, "[x]"), 0x8000);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 9);
}

}  // namespace

#include <cstdlib>
#include <filesystem>

#include <kvt/progman/progman_server.h>

namespace {

// The real stand-in, started the way the installation starts it, on a desktop in a temporary
// directory.
class DdeWithProgmanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/kvt-dde-XXXXXX";
        root = ::mkdtemp(pattern);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::unsetenv("KVT_PROGMAN");
        // The launcher the entry of a Windows program starts, found on PATH.
        std::filesystem::create_directories(root / "bin");
        // The temporary stream closes at the end of this statement, so the script is fully written
        // before it is made executable.
        std::ofstream(root / "bin" / "kvt-unsupported") << "#!/bin/sh\n";
        std::filesystem::permissions(root / "bin" / "kvt-unsupported",
                                     std::filesystem::perms::owner_all);
        // Copied into a string before PATH is changed, and guarded because getenv returns null for
        // an unset variable.
        saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", ((root / "bin").string() + ":" + saved_path).c_str(), 1);
        // Has to precede ddeInitiate, which starts the server by this registered name.
        kvt::progman::register_progman();
        ASSERT_NE(ddeInit(1, 0), 0);
    }
    void TearDown() override {
        ::setenv("PATH", saved_path.c_str(), 1);
        std::filesystem::remove_all(root);
    }
    test::WindowSystemFixture ws;
    std::filesystem::path root;
    std::string saved_path;
};

TEST_F(DdeWithProgmanTest, TheGroupIsMadeAndProgramManagerLeavesOnExit) {
    HWND server = ddeInitiate("PROGMAN", "PROGMAN");
    ASSERT_NE(server, 0);
    // No server was running, so the first broadcast failed and exactly one start followed.
    EXPECT_EQ(
        std::count(ws.backend.transcript.begin(), ws.backend.transcript.end(), "exec PROGMAN"), 1);
    EXPECT_EQ(ddeExec(server, "[creategroup(Vortane)]"), 0x8000);
    EXPECT_EQ(ddeExec(server, "[additem(D:\\VORTANE\\VORTANE.EXE,\"Vortane Charts\",,0)]"), 0x8000);
    // The closing parenthesis and bracket are missing. The refusal does not end the conversation,
    // as the next command is still accepted.
    EXPECT_EQ(ddeExec(server, "[additem(D:\\X.EXE"), 0);  // refused: a syntax error
    EXPECT_EQ(ddeExec(server, "[ExitProgman(1)]"), 0x8000);
    ws.pump();  // its terminate arrives and is answered
    EXPECT_FALSE(IsWindow(server));
    EXPECT_EQ(dde_server_window(), 0);
    // The entry's file name is built from the group and the title in lower case, with the blank
    // turned into a hyphen.
    EXPECT_TRUE(std::filesystem::exists(root / "data" / "applications" /
                                        "kvt-vortane--vortane-charts.desktop"));
}

TEST_F(DdeWithProgmanTest, ProgramManagerTurnedOffGivesNoConversation) {
    ::setenv("KVT_PROGMAN", "off", 1);
    // The start is refused as well, so the result is the same as for a program that does not
    // exist.
    EXPECT_EQ(ddeInitiate("PROGMAN", "PROGMAN"), 0);
    ::unsetenv("KVT_PROGMAN");
}

}  // namespace
