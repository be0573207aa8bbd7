// The services beside windows: the formatter, string tables, cursors, other programs, help,
// hooks and the screen's size.
#include <kvt/wsprintf.h>

#include "user_fixture.h"

namespace kvt::test {
namespace {

using Services = UserTest;

TEST(Formatter, FormatsAsTheWindowsFormatterDoes) {
    struct Case {
        std::string got, want;
    };
    // Plain integer conversions are 16 bits wide, so -1 prints as 65535 under %u; the l prefix
    // widens them to 32 bits, so -1L gives FFFFFFFF. Zero padding goes after the sign: -42 in four
    // places is -042.
    const Case cases[] = {
        {format_windows("%3d%%", 0), "  0%"},
        {format_windows("%3d%%", 42), " 42%"},
        {format_windows("%3d%%", 100), "100%"},
        {format_windows(" Data Manager - %d ", 2), " Data Manager - 2 "},
        {format_windows("Copying Disk Number #%d", 3), "Copying Disk Number #3"},
        {format_windows("[additem(%s,\"%s\",%s,0)]", "C:\\A.EXE", "A b", "C:\\A.EXE"),
         "[additem(C:\\A.EXE,\"A b\",C:\\A.EXE,0)]"},
        {format_windows("%ld|%lu|%u|%x|%lX", 70000L, 70000UL, -1, 255, -1L),
         "70000|70000|65535|ff|FFFFFFFF"},
        {format_windows("%-4d|%04d|%5s|%-5s|%.2s", 7, -42, "ab", "ab", "abc"),
         "7   |-042|   ab|ab   |ab"},
        {format_windows("%c%c|%#x", 'o', 'k', 26), "ok|0x1a"},
        {format_windows("%d %s", 1), "1 "},  // a missing argument prints as nothing
        {format_windows("100%"), "100%"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    char small[6];
    // Six bytes hold five characters and the terminator. The result counts what was written, not
    // the eleven characters the full text has.
    EXPECT_EQ(wsprintf(small, "%s", "overflowing"), 5);  // cut to the buffer, never past it
    EXPECT_STREQ(small, "overf");
    // The limit includes the terminator, so the longest text is one character shorter.
    EXPECT_EQ(format_windows("%s", std::string(2000, 'x')).size(), wsprintf_limit - 1);
}

TEST_F(Services, LoadStringCopiesAtMostItsLimit) {
    HINSTANCE inst = instance(Resources{{{1, "Conversion Finished"}}, {}, {}, {}, {}, {}});
    char buffer[8];
    // The limit counts the terminator as well: eight bytes give seven characters, "Convers".
    EXPECT_EQ(LoadString(inst, 1, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "Convers");
    // An unknown id returns 0 and also empties the buffer, which still held the text from the call
    // before.
    EXPECT_EQ(LoadString(inst, 2, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(Services, CursorsComeFromTheSystemOrTheProgramsResourcesAndTheCurrentOneIsKnown) {
    Resources r;
    r.cursors = {"HelpCursor"};
    HINSTANCE inst = instance(std::move(r));
    HCURSOR arrow = LoadCursor(0, IDC_ARROW), wait = LoadCursor(0, IDC_WAIT);
    // Resource names are matched without regard to case, and the same cursor gives the same handle
    // each time.
    HCURSOR help = LoadCursor(inst, "helpcursor");
    ASSERT_NE(help, 0);
    EXPECT_EQ(LoadCursor(inst, "HelpCursor"), help);
    EXPECT_EQ(LoadCursor(inst, "Missing"), 0);
    EXPECT_EQ(GetCursor(), arrow);
    // SetCursor returns the cursor it replaces, so each call here checks the one before it.
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(SetCursor(help), wait);
    EXPECT_EQ(cursor_name(GetCursor()), "HelpCursor");
    // Only the two SetCursor calls are reported to the backend; loading a cursor is not.
    EXPECT_EQ(backend.pointers, (std::vector<std::string>{"IDC_WAIT", "HelpCursor"}));
    register_test_class("Arrowed", DefWindowProc);
    HWND w = CreateWindow("Arrowed", "", WS_POPUP, 0, 0, 8, 16, 0, 0, 0, nullptr);
    // register_test_class gives its classes the arrow, which is read back here through the class
    // word.
    SetCursor(GetClassWord(w, GCW_HCURSOR));
    EXPECT_EQ(cursor_name(GetCursor()), "IDC_ARROW");
}

TEST_F(Services, WinExecStartsAStandInOrAHostProgramAndWritesItsLine) {
    std::string started;
    register_standin("PROGMAN", [&](std::string_view line, int) -> UINT {
        started = line;
        return 42;
    });
    EXPECT_EQ(WinExec("C:\\WINDOWS\\progman.exe /x", SW_SHOWNORMAL), 42u);
    EXPECT_EQ(started, "C:\\WINDOWS\\progman.exe /x");
    EXPECT_GT(WinExec("true", SW_SHOWNORMAL), 31u);  // a host program on PATH
    // 2 is the code for a file not found; results above 31 mean success. The failed start is still
    // written to the transcript.
    EXPECT_EQ(WinExec("KVTNOSUCHPROGRAM", SW_SHOWNORMAL), 2u);
    EXPECT_EQ(backend.transcript, (std::vector<std::string>{"exec C:\\WINDOWS\\progman.exe /x",
                                                            "exec true", "exec KVTNOSUCHPROGRAM"}));
    register_standin("PROGMAN", nullptr);  // taken away: nothing of that name is left
    started.clear();
    EXPECT_EQ(WinExec("PROGMAN", SW_SHOWNORMAL), 2u);
    EXPECT_TRUE(started.empty());
}

TEST_F(Services, WinHelpWritesItsLineAndAsksTheHelpHandler) {
    std::vector<DWORD> asked;
    set_help_handler([&](HWND, std::string_view file, UINT command, DWORD data) -> BOOL {
        EXPECT_EQ(file, "ORBANEX.HLP");
        // Packs both values into one number: command 1 with data 20110 becomes 120110, and command
        // 2 with 0 becomes 200000.
        asked.push_back(command * 100000 + data);
        return TRUE;
    });
    EXPECT_TRUE(WinHelp(0, "ORBANEX.HLP", HELP_CONTEXT, 20110));
    EXPECT_TRUE(WinHelp(0, "ORBANEX.HLP", HELP_QUIT, 0));
    set_help_handler(nullptr);
    EXPECT_EQ(asked, (std::vector<DWORD>{120110, 200000}));
    EXPECT_EQ(backend.transcript,
              (std::vector<std::string>{"help ORBANEX.HLP 1 20110", "help ORBANEX.HLP 2 0"}));
}

TEST_F(Services, AKeyboardHookSeesKeysInEveryLoopAndCanDropThem) {
    std::vector<WPARAM> keys;
    register_test_class("Keys", [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_KEYDOWN) keys.push_back(w);
        return DefWindowProc(h, m, w, l);
    });
    HWND h = CreateWindow("Keys", "", WS_POPUP | WS_VISIBLE, 0, 0, 8, 16, 0, 0, 0, nullptr);
    SetFocus(h);
    int f1_seen = 0;
    HHOOK hook = SetWindowsHookEx(
        WH_KEYBOARD,
        [&](int, WPARAM vk, LPARAM l) -> LRESULT {
            if (vk != VK_F1) return 0;
            // Bit 31 of lParam is set when a key is released. The hook is asked about releases
            // too, so only presses are counted.
            if (!(l & (LPARAM{1} << 31))) ++f1_seen;
            // Any result but 0 drops the key, so the window never hears F1, while F2 passes with
            // 0.
            return 1;
        },
        0, GetCurrentTask());
    backend.key(Key::F1);
    backend.key(Key::F2);
    while (!backend.steps.empty()) {
        WaitMessage();
        pump();
    }
    EXPECT_EQ(f1_seen, 1);
    EXPECT_EQ(keys, (std::vector<WPARAM>{VK_F2}));
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    // A hook can be removed once; its handle is no longer valid after that.
    EXPECT_FALSE(UnhookWindowsHookEx(hook));
}

TEST_F(Services, TheScreenIsTheSurfaceInPixels) {
    // A cell is 8 by 16 pixels, so the backend's default of 80 by 30 cells gives 640 by 480.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    backend.size = CellSize{100, 40};
    // The size is read when the system starts, so it is started again here: 100 by 40 cells make
    // 800 by 640.
    start_window_system(backend);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 640);
}

}  // namespace
}  // namespace kvt::test
