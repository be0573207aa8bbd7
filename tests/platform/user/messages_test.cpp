// Message routing: creation-time messages, sent versus posted, the broadcast, the queue's
// filters, quitting, registered messages, atoms and the key state.
#include "user_fixture.h"

namespace kvt::test {
namespace {

using Messages = UserTest;

// Drives the message queue and window procedures through the public calls, with a fresh window
// system for each test. Most tests register a class whose lambda writes what it hears into a local
// vector, create a window of that class, send or post to it, and compare the vector with an exact
// expected sequence. The procedure hands what it does not handle itself to DefWindowProc, so
// default behaviour is under test as well. Where input or a blocking wait matters, steps are
// queued on the backend first. A wait with no step left throws, so a call that blocks unexpectedly
// fails the test instead of hanging it.
TEST_F(Messages, CreationMessagesArriveBeforeCreateWindowReturnsWhileTheWordIsStillZero) {
    std::vector<std::string> log;
    register_test_class(
        "Probe",
        [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // Each entry pairs the message number with the word at offset 0 as it was at that
            // moment, so the log shows both the order and the state during creation.
            if (m == WM_NCCREATE || m == WM_CREATE || m == WM_SIZE || m == WM_MOVE)
                log.push_back(std::to_string(m) + ":" + std::to_string(GetWindowWord(h, 0)));
            return DefWindowProc(h, m, w, l);
        },
        8);
    HWND h = CreateWindow("Probe", "x", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, 0,
                          0, 0, nullptr);
    ASSERT_NE(h, 0);
    // The word is set only after CreateWindow has returned. Had any of the four messages been
    // delivered later than that, its entry would end in 77 instead of 0.
    SetWindowWord(h, 0, 77);
    // In order: WM_NCCREATE (129), WM_CREATE (1), WM_SIZE (5), WM_MOVE (3). Size comes before
    // move.
    EXPECT_EQ(log, (std::vector<std::string>{"129:0", "1:0", "5:0", "3:0"}));
    EXPECT_EQ(GetWindowWord(h, 0), 77);
    EXPECT_EQ(GetWindowWord(h, 8), 0);  // past the extra bytes
    EXPECT_EQ(window_text(h), "x");
    RECT r;
    GetWindowRect(h, &r);  // CW_USEDEFAULT: the whole screen
    EXPECT_EQ(r, (RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
}

TEST_F(Messages, AWindowThatRefusesCreationIsNotMade) {
    register_test_class("Refuser", [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // Returning -1 from WM_CREATE makes CreateWindow give 0, the same result as an unknown
        // class name, so a caller cannot tell the two apart by the handle.
        return m == WM_CREATE ? -1 : DefWindowProc(h, m, w, l);
    });
    EXPECT_EQ(CreateWindow("Refuser", "", WS_POPUP, 0, 0, 8, 16, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_POPUP, 0, 0, 8, 16, 0, 0, 0, nullptr), 0);
}

TEST_F(Messages, SentMessagesRunAtOncePostedOnesWhenTakenInOrder) {
    std::vector<UINT> seen;
    register_test_class("Log", [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m >= WM_USER) {
            seen.push_back(m);
            // Doubling wParam gives SendMessage a result that only this procedure could have
            // produced: 21 comes back as 42.
            return static_cast<LRESULT>(w) * 2;
        }
        return DefWindowProc(h, m, w, l);
    });
    HWND h = CreateWindow("Log", "", WS_POPUP, 0, 0, 8, 16, 0, 0, 0, nullptr);
    PostMessage(h, WM_USER + 1, 0, 0);
    PostMessage(h, WM_USER + 2, 0, 0);
    EXPECT_EQ(SendMessage(h, WM_USER + 3, 21, 0), 42);
    // Two messages were posted before the send, yet only the sent one has run. Posted ones stay
    // queued until a loop takes them.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 3}));
    MSG m;
    // PM_NOREMOVE only looks, so the GetMessage below takes this same WM_USER + 1 and not the one
    // after it.
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 1);
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    DispatchMessage(&m);
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    DispatchMessage(&m);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 3, WM_USER + 1, WM_USER + 2}));
    EXPECT_FALSE(PostMessage(0x7777, WM_USER, 0, 0));  // no such window
}

TEST_F(Messages, TheBroadcastReachesEveryTopLevelWindowHiddenOnesTooButNoChild) {
    std::vector<HWND> reached;
    register_test_class("Ear", [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_DDE_INITIATE) reached.push_back(h);
        return DefWindowProc(h, m, w, l);
    });
    HWND shown =
        CreateWindow("Ear", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 80, 80, 0, 0, 0, nullptr);
    // Without WS_VISIBLE and with no parent, this window is top-level but never shown, and it must
    // still hear the broadcast.
    HWND hidden = CreateWindow("Ear", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    HWND child = CreateWindow("Ear", "", WS_CHILD | WS_VISIBLE, 0, 0, 8, 8, shown, 5, 0, nullptr);
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, 1, 0);
    // The count rules out a window being reached twice. The order of delivery is left open, hence
    // the searches below.
    EXPECT_EQ(reached.size(), 2u);
    EXPECT_NE(std::find(reached.begin(), reached.end(), shown), reached.end());
    EXPECT_NE(std::find(reached.begin(), reached.end(), hidden), reached.end());
    EXPECT_EQ(std::find(reached.begin(), reached.end(), child), reached.end());
}

TEST_F(Messages, GetMessageWithARangeLeavesOtherMessagesQueued) {
    register_test_class("Plain", DefWindowProc);
    HWND h = CreateWindow("Plain", "", WS_POPUP, 0, 0, 8, 16, 0, 0, 0, nullptr);
    PostMessage(h, WM_USER, 0, 0);
    PostMessage(h, WM_DDE_ACK, 7, 0);
    MSG m;
    // WM_USER was posted first but lies outside the range, so it is passed over and stays in the
    // queue.
    ASSERT_TRUE(GetMessage(&m, 0, WM_DDE_FIRST, WM_DDE_LAST));
    EXPECT_EQ(m.message, WM_DDE_ACK);
    EXPECT_EQ(m.wParam, 7);
    // The DDE wait blocks while only other messages are there: the backend is asked.
    backend.then_do([h] { PostMessage(h, WM_DDE_DATA, 8, 0); });
    ASSERT_TRUE(GetMessage(&m, 0, WM_DDE_FIRST, WM_DDE_LAST));
    EXPECT_EQ(m.message, WM_DDE_DATA);
    // The first ranged GetMessage found its message queued and never asked the backend. The second
    // had only WM_USER to look at, so it waited once, and the step run by that wait posted
    // WM_DDE_DATA.
    EXPECT_EQ(backend.waits, 1);
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER);
}

TEST_F(Messages, TheQuitMessageEndsGetMessageAfterThePostedOnes) {
    register_test_class("Plain", DefWindowProc);
    HWND h = CreateWindow("Plain", "", WS_POPUP, 0, 0, 8, 16, 0, 0, 0, nullptr);
    PostMessage(h, WM_USER, 0, 0);
    // The quit is requested while WM_USER is still queued. GetMessage must hand that over first
    // and return false only on the next call.
    PostQuitMessage(5);
    MSG m;
    EXPECT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 5);
    // Taking WM_QUIT uses it up; a later peek does not find it again.
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

TEST_F(Messages, CloseDestroysByDefaultAndOwnedWindowsGoFirst) {
    std::vector<std::string> log;
    register_test_class("Log", [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // The text is read while WM_DESTROY is handled, so this also needs the window's text to be
        // still there at that point.
        if (m == WM_DESTROY) log.push_back(window_text(h));
        return DefWindowProc(h, m, w, l);
    });
    HWND owner = CreateWindow("Log", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 160, 0,
                              0, 0, nullptr);
    CreateWindow("Log", "owned", WS_POPUP | WS_VISIBLE, 8, 16, 80, 48, owner, 0, 0, nullptr);
    CreateWindow("Log", "child", WS_CHILD | WS_VISIBLE, 0, 0, 16, 16, owner, 3, 0, nullptr);
    // The procedure does not handle WM_CLOSE, so it is DefWindowProc that destroys the window.
    SendMessage(owner, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(owner));
    // An owned popup goes before its owner hears WM_DESTROY, while a child hears it after its
    // parent.
    EXPECT_EQ(log, (std::vector<std::string>{"owned", "owner", "child"}));
}

TEST_F(Messages, RegisteredMessagesAndAtomsAreOneNumberPerNameWithoutRegardToCase) {
    UINT f1 = RegisterWindowMessage("F1_Help");
    EXPECT_GE(f1, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("f1_help"), f1);
    EXPECT_NE(RegisterWindowMessage("Other"), f1);

    ATOM a = GlobalAddAtom("PROGMAN");
    EXPECT_GE(a, 0xC000);
    EXPECT_EQ(GlobalAddAtom("progman"), a);  // a second reference
    EXPECT_EQ(GlobalFindAtom("Progman"), a);
    char name[16];
    EXPECT_EQ(GlobalGetAtomName(a, name, sizeof name), 7u);
    // The spelling of the first add is kept; the later add as "progman" only raised the count.
    EXPECT_STREQ(name, "PROGMAN");
    // Success is 0 here, even when the atom lives on. Two adds need two deletes, and a third
    // returns the atom itself to report failure.
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtom("PROGMAN"), a);  // one reference left
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtom("PROGMAN"), 0);
    EXPECT_EQ(GlobalDeleteAtom(a), a);  // gone: the delete fails
    // A "#" and digits name an integer atom: the value is the number itself, below the 0xC000
    // where string atoms start.
    EXPECT_EQ(GlobalAddAtom("#42"), 42);
    EXPECT_NE(GetCurrentTask(), 0);
}

TEST_F(Messages, GetKeyStateTellsTheModifiersOfTheKeyBeingProcessed) {
    std::vector<std::string> seen;
    register_test_class("Keys", [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_KEYDOWN)
            seen.push_back(std::to_string(w) + (GetKeyState(VK_SHIFT) < 0 ? " shift" : "") +
                           (GetKeyState(VK_CONTROL) < 0 ? " ctrl" : "") +
                           (GetKeyState(static_cast<int>(w)) < 0 ? " down" : ""));
        if (m == WM_CHAR) seen.push_back("char " + std::to_string(w));
        if (m == WM_SYSCHAR) seen.push_back("syschar " + std::to_string(w));
        return DefWindowProc(h, m, w, l);
    });
    HWND h = CreateWindow("Keys", "", WS_POPUP | WS_VISIBLE, 0, 0, 80, 80, 0, 0, 0, nullptr);
    SetFocus(h);
    backend.key(Key::F1, shift());
    backend.key(Key::F1);
    backend.chr('x', ctrl());
    backend.chr('y', alt());
    backend.chr('A');
    // Each pass takes one key from the backend, then pump() drains what TranslateMessage posted,
    // so the next GetMessage has to wait for the next key.
    while (!backend.steps.empty()) {
        MSG m;
        GetMessage(&m, 0, 0, 0);  // one key's messages arrive per wait
        TranslateMessage(&m);
        DispatchMessage(&m);
        pump();
    }
    // 112 is F1. Ctrl+x is key 88 and control character 24. Alt+y leaves only its WM_SYSCHAR, as
    // no WM_KEYDOWN is logged for it. The plain 'A' carries no modifier, so "shift" does not
    // appear although the letter is a capital.
    EXPECT_EQ(seen, (std::vector<std::string>{"112 shift down", "112 down", "88 ctrl down",
                                              "char 24", "syschar 121", "65 down", "char 65"}));
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
}

}  // namespace
}  // namespace kvt::test
