// The dialog manager's keyboard: Tab order, arrows in a group of radio buttons, Enter, Esc and
// mnemonics, and keys typed ahead.
#include "user_fixture.h"

namespace kvt::test {
namespace {

class DialogKeys : public UserTest {
  protected:
    HINSTANCE inst = 0;
    HWND frame = 0;
    std::vector<std::string> clicks;  // "id" of each WM_COMMAND with BN_CLICKED (or from a key)

    void SetUp() override {
        UserTest::SetUp();
        Resources r;
        r.dialogs.push_back(dialog(
            "KEYS",
            {
                {100, "static", "&Label:", 4, 4, 28, 8, SS_LEFT},
                {101, "edit", "", 36, 4, 60, 8, WS_TABSTOP},
                {102, "button", "&Red", 4, 16, 40, 8, BS_RADIOBUTTON | WS_TABSTOP | WS_GROUP},
                {103, "button", "&Green", 4, 24, 40, 8, BS_RADIOBUTTON | WS_DISABLED},
                {104, "button", "&Blue", 4, 32, 40, 8, BS_RADIOBUTTON},
                {105, "button", "&Apply", 60, 16, 40, 8, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
                {106, "button", "&Wrap", 60, 28, 40, 8, BS_AUTOCHECKBOX | WS_TABSTOP},
                {IDOK, "button", "OK", 4, 60, 40, 8, BS_DEFPUSHBUTTON | WS_TABSTOP},
                {IDCANCEL, "button", "Cancel", 48, 60, 40, 8, WS_TABSTOP},
                {107, "button", "Skip", 92, 60, 40, 8, BS_PUSHBUTTON},
            }));
        inst = instance(std::move(r));
        register_test_class("Frame", DefWindowProc);
        frame = CreateWindow("Frame", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, 0,
                             CW_USEDEFAULT, 0, 0, 0, inst, nullptr);
    }

    // Runs the dialog with the focus first on `start`, the keys given, then `probe` and the end.
    void run(int start, std::function<void()> keys, std::function<void(HWND)> probe) {
        HWND dlg = 0;
        backend.then_do([&, start] {
            dlg = automation::active_window().hwnd;
            if (start) SetFocus(GetDlgItem(dlg, start));
        });
        keys();
        backend.then_do([&] {
            probe(dlg);
            PostMessage(dlg, WM_COMMAND, 999, 0);
        });
        DialogBox(inst, "KEYS", frame, [this](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
            if (m != WM_COMMAND) return FALSE;
            if (w == 999) {
                EndDialog(d, 0);
                return TRUE;
            }
            if (HIWORD(l) == BN_CLICKED) clicks.push_back(std::to_string(w));
            if (w >= 102 && w <= 104) CheckRadioButton(d, 102, 104, w);
            return TRUE;
        });
    }
    static int focus_id() { return GetDlgCtrlID(GetFocus()); }
};

TEST_F(DialogKeys, TabAndShiftTabGoOverTheEnabledTabStopsInOrder) {
    std::vector<int> order;
    run(
        0,
        [&] {
            backend.then_do([&] { order.push_back(focus_id()); });
            for (int i = 0; i < 6; ++i) {
                backend.key(Key::Tab);
                backend.then_do([&] { order.push_back(focus_id()); });
            }
            backend.key(Key::Tab, shift());
            backend.then_do([&] { order.push_back(focus_id()); });
        },
        [](HWND) {});
    // The first tab stop has the focus at the start; 103 is disabled and 107 no tab stop.
    EXPECT_EQ(order, (std::vector<int>{101, 102, 105, 106, IDOK, IDCANCEL, 101, IDCANCEL}));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(DialogKeys, ArrowsMoveWithinTheGroupAndClickThePlainRadioButtonReached) {
    std::vector<int> order;
    run(
        102,
        [&] {
            for (Key k : {Key::Down, Key::Down, Key::Up}) {
                backend.key(k);
                backend.then_do([&] { order.push_back(focus_id()); });
            }
        },
        [](HWND d) {
            EXPECT_EQ(IsDlgButtonChecked(d, 102), 0u);
            EXPECT_EQ(IsDlgButtonChecked(d, 104), 1u);  // the procedure checked what was clicked
        });
    EXPECT_EQ(order, (std::vector<int>{104, 102, 104}));  // around the group, past 103
    EXPECT_EQ(clicks, (std::vector<std::string>{"104", "102", "104"}));
}

TEST_F(DialogKeys, EnterPressesTheDefaultButtonAndEscSendsCancel) {
    run(
        101,
        [&] {
            backend.key(Key::Enter);
            backend.then_do([] { SetFocus(GetDlgItem(GetParent(GetFocus()), 105)); });
            backend.key(
                Key::Enter);  // a plain push button with the focus leaves Enter to the default
            backend.key(Key::Escape);
            backend.chr(' ');  // Space presses the button that has the focus
        },
        [](HWND) {});
    EXPECT_EQ(clicks, (std::vector<std::string>{"1", "1", "2", "105"}));
}

TEST_F(DialogKeys, AMnemonicActsByItsLetterOrWithAltExceptWhereAnEditTakesLetters) {
    run(
        102,
        [&] {
            backend.chr('a');         // Apply is pressed
            backend.chr('w', alt());  // Wrap toggles itself
            backend.chr('l');         // the label gives the focus to the edit after it
            backend.chr('r');         // the edit takes the letter
            backend.chr('r', alt());  // with Alt it is the mnemonic of Red
        },
        [](HWND d) {
            EXPECT_EQ(IsDlgButtonChecked(d, 106), 1u);
            EXPECT_EQ(IsDlgButtonChecked(d, 102), 1u);
            char text[8];
            GetDlgItemText(d, 101, text, sizeof text);
            EXPECT_STREQ(text, "r");
            EXPECT_EQ(focus_id(), 102);
        });
    EXPECT_EQ(clicks, (std::vector<std::string>{"105", "106", "102"}));
}

TEST_F(DialogKeys, KeysTypedAheadGoToTheFocusTheKeysBeforeThemMoved) {
    run(
        101,
        [&] {
            // Read in one go: "x" for the edit, Tab to Red, Space presses Red.
            backend.burst({KeyEvent{Key::Character, U'x', {}}, KeyEvent{Key::Tab, 0, {}},
                           KeyEvent{Key::Character, U' ', {}}});
        },
        [](HWND d) {
            char text[8];
            GetDlgItemText(d, 101, text, sizeof text);
            EXPECT_STREQ(text, "x");
            EXPECT_EQ(focus_id(), 102);
        });
    EXPECT_EQ(clicks, (std::vector<std::string>{"102"}));
}

// Esc (and closing the dialog) sends IDCANCEL; a procedure that leaves it unhandled gets a
// click on its push button labelled Cancel or Stop instead, when there is one.
TEST_F(DialogKeys, EscClicksTheCancelButtonWhenIdCancelIsNotHandled) {
    struct Case {
        const char* label;
        bool handles_idcancel;
        std::vector<std::string> heard;  // the commands the procedure got
    };
    const std::vector<Case> cases{
        {"Cancel", false, {"2", "199"}},
        {"&Stop", false, {"2", "199"}},
        {" Cancel ", true, {"2"}},  // handled: nothing more
        {"Skip", false, {"2"}},     // no such button: nothing more
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Resources r;
        r.dialogs.push_back(
            dialog("ESC", {
                              {101, "edit", "", 4, 4, 60, 8, WS_TABSTOP},
                              {198, "button", "OK", 4, 20, 40, 8, BS_DEFPUSHBUTTON},
                              {199, "button", c.label, 48, 20, 40, 8, BS_PUSHBUTTON},
                          }));
        HINSTANCE esc = instance(std::move(r));
        std::vector<std::string> heard;
        backend.key(Key::Escape);
        backend.then_do([] { SendMessage(automation::active_window().hwnd, WM_CLOSE, 0, 0); });
        backend.then_do([] { PostMessage(automation::active_window().hwnd, WM_COMMAND, 999, 0); });
        DialogBox(esc, "ESC", frame, [&](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
            if (m != WM_COMMAND || HIWORD(l) != BN_CLICKED) return FALSE;
            if (w == 999) {
                EndDialog(d, 0);
                return TRUE;
            }
            heard.push_back(std::to_string(w));
            return w != IDCANCEL || c.handles_idcancel;
        });
        // Once by Esc, once by closing.
        std::vector<std::string> twice = c.heard;
        twice.insert(twice.end(), c.heard.begin(), c.heard.end());
        EXPECT_EQ(heard, twice);
    }
}

}  // namespace
}  // namespace kvt::test
