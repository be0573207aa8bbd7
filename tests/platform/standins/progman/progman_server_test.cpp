// The server through real messages: a client window initiates by broadcast, posts executes in
// global memory, and terminates, as a DDE client of Program Manager does.
#include <gtest/gtest.h>
#include <kvt/backend.h>
#include <kvt/kernel.h>
#include <kvt/user.h>

#include <cstring>

#include <kvt/progman/progman_server.h>
#include "desktop_fixture.h"
#include "support/fake_backend.h"

namespace {

using namespace kvt;
using namespace kvt::progman;
using namespace kvt::progman::test;

struct Received {
    UINT message;
    HWND from;
    WORD low;
    WORD high;
};

class ProgmanServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", desktop.config_home().c_str(), 1);
        ::setenv("XDG_DATA_HOME", desktop.data_home().c_str(), 1);
        ::unsetenv("KVT_PROGMAN");
        // The server finds the programs its entries start on PATH.
        saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (desktop.bin().string() + ":" + saved_path).c_str(), 1);
        start_window_system(backend);
        register_progman();
        WNDCLASS wc{};
        wc.lpfnWndProc = [this](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
            if (msg >= WM_DDE_FIRST && msg <= WM_DDE_LAST) {
                Received r{msg, static_cast<HWND>(w), LOWORD(l), HIWORD(l)};
                if (msg == WM_DDE_ACK && initiating) {
                    // The answer to an initiate: its atoms name the server, and are ours to
                    // delete.
                    char app[16] = {}, topic[16] = {};
                    GlobalGetAtomName(r.low, app, sizeof app);
                    GlobalGetAtomName(r.high, topic, sizeof topic);
                    answered_names.push_back(std::string(app) + "|" + topic);
                    GlobalDeleteAtom(r.low);
                    GlobalDeleteAtom(r.high);
                }
                received.push_back(r);
                return 0;
            }
            return DefWindowProc(h, msg, w, l);
        };
        wc.lpszClassName = "testDdeClient";
        RegisterClass(&wc);
        client = CreateWindow("testDdeClient", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
        ASSERT_NE(client, 0);
    }
    void TearDown() override {
        stop_window_system();
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("KVT_PROGMAN");
        ::setenv("PATH", saved_path.c_str(), 1);
    }

    // Broadcasts an initiate; returns the servers that answered.
    std::vector<HWND> initiate(const char* app, const char* topic) {
        ATOM a = app ? GlobalAddAtom(app) : 0;
        ATOM t = topic ? GlobalAddAtom(topic) : 0;
        received.clear();
        initiating = true;
        SendMessage(0xFFFF, WM_DDE_INITIATE, client, MAKELONG(a, t));
        initiating = false;
        if (a) GlobalDeleteAtom(a);
        if (t) GlobalDeleteAtom(t);
        std::vector<HWND> servers;
        for (const auto& r : received)
            if (r.message == WM_DDE_ACK) servers.push_back(r.from);
        return servers;
    }

    // Dispatches the queued DDE messages, as a client's wait for an acknowledgement does: the
    // server must get by on those alone.
    void pump() {
        MSG msg;
        while (PeekMessage(&msg, 0, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE)) DispatchMessage(&msg);
    }

    // Posts one execute to the server and returns the acknowledgement it gave, if any.
    std::optional<Received> execute(HWND server, const std::string& text) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(text.size() + 1));
        char* p = static_cast<char*>(GlobalLock(h));
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(h);
        received.clear();
        EXPECT_TRUE(PostMessage(server, WM_DDE_EXECUTE, client, MAKELONG(0, h)));
        pump();
        std::optional<Received> ack;
        for (const auto& r : received)
            if (r.message == WM_DDE_ACK && r.from == server && !ack) ack = r;
        if (ack) {
            EXPECT_EQ(ack->high, h);  // the memory handle comes back
        }
        GlobalFree(h);
        return ack;
    }

    int terminates_from(HWND server) const {
        int n = 0;
        for (const auto& r : received) n += r.message == WM_DDE_TERMINATE && r.from == server;
        return n;
    }

    TempDesktop desktop;
    std::string saved_path;
    // Never has input: the tests pump the queue themselves.
    kvt::test::FakeBackend backend{kvt::test::WhenIdle::nothing};
    HWND client = 0;
    bool initiating = false;
    std::vector<Received> received;
    std::vector<std::string> answered_names;
};

TEST_F(ProgmanServerTest, WinExecStartsOneServerThatAnswersThePROGMANInitiate) {
    EXPECT_TRUE(initiate("PROGMAN", "PROGMAN").empty());  // not running yet
    EXPECT_GT(WinExec("PROGMAN", SW_SHOWNORMAL), 31u);
    HWND server = progman_window();
    ASSERT_NE(server, 0);
    EXPECT_FALSE(IsWindowVisible(server));
    EXPECT_GT(WinExec("C:\\WINDOWS\\progman.exe", SW_SHOWNORMAL), 31u);  // the same one again
    EXPECT_EQ(progman_window(), server);

    EXPECT_EQ(initiate("PROGMAN", "PROGMAN"), std::vector<HWND>{server});
    EXPECT_EQ(answered_names, std::vector<std::string>{"PROGMAN|PROGMAN"});
    EXPECT_EQ(initiate("progman", nullptr), std::vector<HWND>{server});  // any topic
    EXPECT_TRUE(initiate("PROGMAN", "Groups").empty());
    EXPECT_TRUE(initiate("Other", "PROGMAN").empty());
}

TEST_F(ProgmanServerTest, EachExecuteIsAcknowledgedAndCarriedOut) {
    ASSERT_GT(WinExec("PROGMAN", SW_SHOWNORMAL), 31u);
    HWND server = initiate("PROGMAN", "PROGMAN").at(0);
    // The setup program raises, restores and disables Program Manager's window around its
    // first command; none of that may keep the server from working or spoil the screen.
    paint_and_present();
    const std::string before = screen_surface().text();
    BringWindowToTop(server);
    ShowWindow(server, SW_RESTORE);
    EnableWindow(server, FALSE);
    paint_and_present();
    EXPECT_EQ(screen_surface().text(), before);

    struct Case {
        std::string text;
        WORD status;
    };
    const Case cases[] = {
        {"[creategroup(Vortane)]", 0x8000},
        {R"([additem(D:\VORTANE\VORTANE.EXE,"Vortane Charts",,0)])", 0x8000},
        {R"([additem(D:\VORTANE\ORBANEX.EXE,"Data Manager",,0)][AddItem(C:\X.EXE,"X, Y")])",
         0x8000},
        {"[additem(C:\\X.EXE,\"unterminated)]", 0},
        {"[nosuchcommand()]", 0},
        {std::string("[creategroup(") + std::string(5000, 'L') + ")]", 0x8000},  // any length
    };
    for (const auto& c : cases) {
        auto ack = execute(server, c.text);
        ASSERT_TRUE(ack.has_value()) << c.text;
        EXPECT_EQ(ack->low, c.status) << c.text << ": " << progman_last_refusal();
    }
    GroupStore store(DesktopPaths::under(desktop.config_home(), desktop.data_home()),
                     ProgramFinder({}));
    EXPECT_EQ(key_value(store.item_file("Vortane", "Vortane Charts"), "Name"), "Vortane Charts");
    EXPECT_EQ(key_value(store.item_file("Vortane", "Data Manager"), "Terminal"), "true");
    EXPECT_EQ(key_value(store.item_file("Vortane", "X, Y"), "Name"), "X, Y");
    EXPECT_TRUE(fs::exists(store.menu_file("Vortane")));
    EXPECT_EQ(terminates_from(server), 0);
}

TEST_F(ProgmanServerTest, ATerminateIsAnsweredOnceAndEndsTheConversation) {
    ASSERT_GT(WinExec("PROGMAN", SW_SHOWNORMAL), 31u);
    HWND server = initiate("PROGMAN", "PROGMAN").at(0);
    received.clear();
    PostMessage(server, WM_DDE_TERMINATE, client, 0);
    pump();
    EXPECT_EQ(terminates_from(server), 1);
    // A second terminate, or an execute outside a conversation, gets no service.
    received.clear();
    PostMessage(server, WM_DDE_TERMINATE, client, 0);
    pump();
    EXPECT_EQ(terminates_from(server), 0);
    auto ack = execute(server, "[creategroup(Late)]");
    ASSERT_TRUE(ack.has_value());
    EXPECT_EQ(ack->low, 0);
    EXPECT_TRUE(desktop.files().empty());
    EXPECT_NE(progman_window(), 0);  // the server itself goes on
}

TEST_F(ProgmanServerTest, ExitProgmanAcknowledgesThenEndsTheServer) {
    ASSERT_GT(WinExec("PROGMAN", SW_SHOWNORMAL), 31u);
    HWND server = initiate("PROGMAN", "PROGMAN").at(0);
    ASSERT_EQ(execute(server, "[creategroup(Vortane)]")->low, 0x8000);
    auto ack = execute(server, "[ExitProgman(1)]");
    ASSERT_TRUE(ack.has_value());
    EXPECT_EQ(ack->low, 0x8000);
    // The acknowledgement comes first, then the server's terminate.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, static_cast<UINT>(WM_DDE_ACK));
    EXPECT_EQ(received[1].message, static_cast<UINT>(WM_DDE_TERMINATE));
    EXPECT_EQ(received[1].from, server);
    EXPECT_FALSE(IsWindow(server));
    EXPECT_EQ(progman_window(), 0);
    EXPECT_TRUE(initiate("PROGMAN", "PROGMAN").empty());

    // It can be started again, and keeps the groups made before.
    ASSERT_GT(WinExec("PROGMAN", SW_SHOWNORMAL), 31u);
    HWND again = initiate("PROGMAN", "PROGMAN").at(0);
    EXPECT_EQ(execute(again, "[creategroup(Vortane)][additem(C:\\A.EXE,\"A\")]")->low, 0x8000);
    EXPECT_EQ(desktop.files().size(), 3u);
}

TEST_F(ProgmanServerTest, KVT_PROGMAN_offMakesItUnavailable) {
    ::setenv("KVT_PROGMAN", "off", 1);
    EXPECT_LE(WinExec("PROGMAN", SW_SHOWNORMAL), 31u);
    EXPECT_EQ(progman_window(), 0);
    EXPECT_TRUE(initiate("PROGMAN", "PROGMAN").empty());
    ::setenv("KVT_PROGMAN", "on", 1);
    EXPECT_GT(WinExec("PROGMAN", SW_SHOWNORMAL), 31u);
}

}  // namespace
