// Menus from data, menu mode by keyboard and mouse, and accelerators.
#include "user_fixture.h"

namespace kvt::test {
namespace {

// Runs a frame window with a menu and an accelerator table built from data, and checks which
// messages menu mode and accelerators send it. Tests queue keys and clicks in `backend`, then
// `run` works through them with an ordinary message loop. The window procedure logs the messages
// of interest in `heard` and passes them on to DefWindowProc. The expected lists therefore give
// the order of messages as well as their presence.
class Menus : public UserTest {
  protected:
    HWND frame = 0;
    HACCEL keys = 0;
    std::vector<std::string> heard;  // "command 101", "initmenu", "popup 2", "key 81"

    void SetUp() override {
        UserTest::SetUp();
        Resources r;
        r.menus.push_back(
            {"MAIN",
             {popup("&File", {item("&Open\tCtrl+O", 101), item("&Gray", 102, MF_GRAYED),
                              separator(), item("E&xit", 105)}),
              item("&Help", 400), popup("&Edit", {item("&Copy", 201)})}});
        // 'X' - 64 is 24, the control character that Ctrl+X types. F5 points at the grayed item
        // 102 to test that its command is held back.
        r.accelerators.push_back(
            {"KEYS",
             {{FVIRTKEY | FCONTROL, 'O', 101}, {0, 'X' - 64, 105}, {FVIRTKEY, VK_F5, 102}}});
        HINSTANCE inst = instance(std::move(r));
        WNDCLASS wc;
        wc.lpfnWndProc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // A high word of 1 marks a command from an accelerator; one chosen in the menu has 0
            // there and gets no " key".
            if (m == WM_COMMAND)
                heard.push_back("command " + std::to_string(w) + (HIWORD(l) == 1 ? " key" : ""));
            if (m == WM_INITMENU) heard.push_back("initmenu");
            if (m == WM_INITMENUPOPUP) heard.push_back("popup " + std::to_string(LOWORD(l)));
            if (m == WM_KEYDOWN) heard.push_back("key " + std::to_string(w));
            // Everything must reach DefWindowProc, logged or not, since menu mode starts from its
            // handling of keys and mouse.
            return DefWindowProc(h, m, w, l);
        };
        wc.hInstance = inst;
        wc.lpszMenuName = "MAIN";
        wc.lpszClassName = "MenuFrame";
        RegisterClass(&wc);
        // The menu handle passed is 0, so the window takes the menu named by its class.
        frame = CreateWindow("MenuFrame", "Menus", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                             CW_USEDEFAULT, 0, 0, 0, inst, nullptr);
        ShowWindow(frame, SW_SHOWNORMAL);
        keys = LoadAccelerators(inst, "KEYS");
    }

    // The program's loop, run until the test's input is used up and the queue is empty.
    void run() {
        MSG m;
        // Both conditions are needed: queued input may not be messages yet, and messages may
        // remain after the last input. Stopping when both run out keeps GetMessage from waiting
        // forever.
        while (!backend.steps.empty() || PeekMessage(&m, 0, 0, 0, PM_NOREMOVE)) {
            if (!GetMessage(&m, 0, 0, 0)) return;
            // A message taken as an accelerator must not be dispatched too, or the window would
            // also see the key.
            if (!TranslateAccelerator(frame, keys, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
        }
    }
    void mouse_at(int col, int row) {
        // Positions are screen cells, counted from 0, not pixels.
        backend.then(MouseEvent{MouseAction::Press, MouseButton::Left, {col, row}, {}});
        backend.then(MouseEvent{MouseAction::Release, MouseButton::Left, {col, row}, {}});
    }
    using Heard = std::vector<std::string>;
};

TEST_F(Menus, TheClassMenuIsTheWindowsAndItsItemsKeepTheirStates) {
    HMENU menu = GetMenu(frame);
    ASSERT_NE(menu, 0);
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(GetMenuState(menu, 102, MF_BYCOMMAND), MF_GRAYED);
    // The return value is the state before the change, so this shows GRAYED while the item becomes
    // enabled.
    EXPECT_EQ(EnableMenuItem(menu, 102, MF_BYCOMMAND | MF_ENABLED), static_cast<int>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(menu, 101, MF_BYCOMMAND | MF_DISABLED), static_cast<int>(MF_ENABLED));
    EXPECT_EQ(GetMenuState(menu, 101, MF_BYCOMMAND), MF_DISABLED);
    // An unknown id gives -1, which can't be mistaken for MF_ENABLED, which is 0.
    EXPECT_EQ(EnableMenuItem(menu, 999, MF_BYCOMMAND | MF_GRAYED), -1);
    EXPECT_EQ(GetMenuState(menu, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
    // Help is a plain command at position 1, so Edit is at 2, the same number WM_INITMENUPOPUP
    // reports.
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 2), 0), 201u);
    EXPECT_EQ(shown(frame, 1).substr(0, 20), "? File  Help  Edit  ");
}

TEST_F(Menus, F10AndTheArrowsWalkTheMenuAndEnterChoosesAnItem) {
    // F10 starts on File, two steps right reach Edit, and Down opens it. Passing over File and
    // Help opens nothing, so "popup 2" is the single popup logged.
    backend.key(Key::F10);
    backend.key(Key::Right);
    backend.key(Key::Right);
    backend.key(Key::Down);
    backend.key(Key::Enter);
    run();
    EXPECT_EQ(heard, (Heard{"initmenu", "popup 2", "command 201"}));
}

TEST_F(Menus, AltAndALetterOpenAMenuWhoseGrayedItemsCannotBeChosen) {
    backend.chr('f', alt());
    backend.chr('g');         // grayed: nothing happens and the menu stays open
    backend.key(Key::Enter);  // Gray is the item now: still nothing
    backend.chr('x');
    backend.chr('h', alt());  // a bar item that is a command is chosen at once
    run();
    // The second "initmenu" shows that choosing Exit ended menu mode and Alt+H began it anew. Help
    // has no popup, so its command follows directly.
    EXPECT_EQ(heard, (Heard{"initmenu", "popup 0", "command 105", "initmenu", "command 400"}));
}

TEST_F(Menus, EscCloseThePopupThenTheMenuAndKeysGoToTheWindowAgain) {
    backend.chr('f', alt());
    backend.key(Key::Escape);
    backend.key(Key::Escape);
    backend.chr('q');
    run();
    // 81 is the virtual key of Q. It arrives only because the second Esc left the menu bar; until
    // then menu mode takes the keys.
    EXPECT_EQ(heard, (Heard{"initmenu", "popup 0", "key 81"}));
}

TEST_F(Menus, AClickOnTheBarOpensAPopupAndAClickOnAnItemChoosesIt) {
    mouse_at(2, 1);  // "File" on the menu bar row
    mouse_at(3, 3);  // the popup's first item, under its top border
    run();
    EXPECT_EQ(heard, (Heard{"initmenu", "popup 0", "command 101"}));
}

TEST_F(Menus, AcceleratorsSendTheirCommandsButNotForAGrayedItem) {
    backend.chr('o', ctrl());
    backend.chr('x', ctrl());  // a character accelerator, matched on WM_CHAR
    backend.key(Key::F5);      // item 102 is grayed
    backend.chr('q');
    run();
    // "initmenu" precedes each accelerator, so a program can update its items first. "key 88"
    // appears because Ctrl+X matches on its character, after the key press was dispatched. F5
    // leaves just "initmenu": the grayed item sends no command, yet the key is used up and isn't
    // logged.
    EXPECT_EQ(heard, (Heard{"initmenu", "command 101 key", "key 88", "initmenu", "command 105 key",
                            "initmenu", "key 81"}));
}

}  // namespace
}  // namespace kvt::test
