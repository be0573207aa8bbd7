// The standard controls and what they tell their parent.
#include "user_fixture.h"

namespace kvt::test {
namespace {

// Drives buttons, edits, list boxes and a static through one modeless dialog, and checks the state
// they end in and the notifications they send their parent. The dialog procedure records
// WM_COMMAND in `heard` as "id code" strings, which the tests compare with literals such as "20
// 768". Mouse input is followed by `pump` before results are read, while SendMessage acts before
// it returns. Tests clear `heard` between steps, so an expected list covers what came since the
// last clear.
class Controls : public UserTest {
  protected:
    HINSTANCE inst = 0;
    HWND dlg = 0;
    Commands heard;

    void SetUp() override {
        UserTest::SetUp();
        Resources r;
        // WS_GROUP on 13, 15 and 20 starts new groups, so 13 and 14 exclude each other and 15
        // stands apart. Four units across make one cell and eight down make one row.
        r.dialogs.push_back(
            dialog("CONTROLS",
                   {
                       {10, "button", "Push", 4, 4, 40, 8, BS_PUSHBUTTON | WS_TABSTOP},
                       {11, "button", "Auto", 4, 16, 40, 8, BS_AUTOCHECKBOX},
                       {12, "button", "Plain", 4, 28, 40, 8, BS_CHECKBOX},
                       {13, "button", "One", 4, 40, 40, 8, BS_AUTORADIOBUTTON | WS_GROUP},
                       {14, "button", "Two", 4, 48, 40, 8, BS_AUTORADIOBUTTON},
                       {15, "button", "Radio", 4, 56, 40, 8, BS_RADIOBUTTON | WS_GROUP},
                       {20, "edit", "", 60, 4, 40, 8, WS_TABSTOP | WS_GROUP},  // ten cells wide
                       {21, "edit", "", 60, 16, 40, 8, ES_PASSWORD},
                       {30, "listbox", "", 60, 28, 60, 32, LBS_SORT | LBS_NOTIFY},
                       {31, "listbox", "", 124, 28, 32, 32, LBS_MULTIPLESEL | LBS_NOTIFY},
                       {32, "listbox", "", 124, 64, 32, 16, 0},
                       {40, "static", "Number", 4, 72, 40, 8, SS_LEFT},
                   }));
        inst = instance(std::move(r));
        dlg = CreateDialog(inst, "CONTROLS", 0, [this](HWND, UINT m, WPARAM w, LPARAM l) -> BOOL {
            // Only listens: the FALSE below leaves the command unhandled, so a check mark that
            // appears was set by the control itself.
            if (m == WM_COMMAND) heard.add(w, l);
            return FALSE;
        });
        ASSERT_NE(dlg, 0);
        ShowWindow(dlg, SW_SHOWNORMAL);
        pump();
        // Creating and showing the dialog may already have sent commands; tests start from an
        // empty list.
        heard.seen.clear();
    }
    HWND item(int id) { return GetDlgItem(dlg, id); }
    void click(int id) {
        automation::click(item(id), POINT{4, 4}, false);
        pump();
    }
    void type(int id, std::string_view text) {
        // WM_CHAR goes straight to the control, past the queue and the focus. The cast keeps a
        // character above 127 from being sign-extended into a huge WPARAM.
        for (char c : text) SendMessage(item(id), WM_CHAR, static_cast<unsigned char>(c), 1);
    }
};

TEST_F(Controls, ButtonsTellClicksAndTheAutomaticOnesCheckThemselves) {
    click(10);
    click(11);
    click(12);
    click(14);
    click(15);
    // The whole list is compared, so a second notification for a click, or one for a focus change,
    // would fail here. Code 0 is BN_CLICKED.
    EXPECT_EQ(heard.seen, (std::vector<std::string>{"10 0", "11 0", "12 0", "14 0", "15 0"}));
    EXPECT_EQ(IsDlgButtonChecked(dlg, 11), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 12), 0u);  // a plain one is checked by its dialog
    EXPECT_EQ(IsDlgButtonChecked(dlg, 14), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 15), 0u);
    click(13);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 13), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 14), 0u);  // its group is unchecked
    EXPECT_EQ(GetFocus(), item(13));             // a click takes the focus

    heard.seen.clear();
    // The low word 0xFFF0 is read as a signed x of -16, left of the button, so the release must
    // not count as a click.
    PostMessage(item(10), WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(4, 4));
    PostMessage(item(10), WM_LBUTTONUP, 0, MAKELONG(0xFFF0, 4));  // let go outside
    pump();
    EnableWindow(item(10), FALSE);
    SendMessage(item(10), BM_CLICK, 0, 0);
    EXPECT_TRUE(heard.seen.empty());
    // Works by the range of ids, not by WS_GROUP: 13 was checked by the click above and is cleared
    // although 15 is in another group.
    CheckRadioButton(dlg, 13, 15, 15);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 13) + IsDlgButtonChecked(dlg, 14), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 15), 1u);
}

TEST_F(Controls, AnEditTellsChangesKeepsItsLimitAndScrollsSideways) {
    // The focus comes first so that EN_SETFOCUS is the front entry, ahead of the changes.
    SetFocus(item(20));
    SendMessage(item(20), EM_LIMITTEXT, 12, 0);
    type(20, "abc");
    EXPECT_EQ(heard.seen.front(), "20 256");                                   // EN_SETFOCUS
    EXPECT_EQ(std::count(heard.seen.begin(), heard.seen.end(), "20 768"), 3);  // EN_CHANGE each
    heard.seen.clear();
    // Three characters are in already, so "d" to "l" fill the limit of 12, and "m" and "n" are
    // refused.
    type(20, "defghijklmn");
    EXPECT_EQ(window_text(item(20)), "abcdefghijkl");
    EXPECT_EQ(heard.seen.back(), "20 1281");   // EN_MAXTEXT for the 13th
    EXPECT_EQ(shown(item(20)), "defghijkl ");  // the tail, and room for the caret
    // The low word is the start and the high word the end, so 0 to 0xFFFF selects everything.
    // Typing "Z" then replaces the selection, which is why a full edit still accepts it.
    SendMessage(item(20), EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
    type(20, "Z");
    EXPECT_EQ(window_text(item(20)), "Z");
    SendMessage(item(20), WM_CHAR, 8, 1);
    EXPECT_EQ(window_text(item(20)), "");
    // Moving the focus tells both edits: 20 sends EN_KILLFOCUS (512), and the last entry is
    // EN_SETFOCUS from 21.
    SetFocus(item(21));
    EXPECT_EQ(heard.seen.back(), "21 256");
    EXPECT_NE(std::find(heard.seen.begin(), heard.seen.end(), "20 512"), heard.seen.end());
    type(21, "secret");
    EXPECT_EQ(window_text(item(21)), "secret");
    EXPECT_EQ(shown(item(21)), "******    ");  // one asterisk per character
}

TEST_F(Controls, DialogItemTextAndNumbersComeBackWithinTheirLimits) {
    struct Case {
        const char* text;
        BOOL is_signed;
        UINT value;
        BOOL ok;
    };
    // Values must fit 16 bits: unsigned up to 65535, signed up to 32767, so 40000 fails when
    // signed. A signed -3 comes back as 65536 - 3 = 0xFFFD. Blanks around the number are accepted,
    // trailing letters are not, and a failure gives 0.
    const Case cases[] = {
        {"12", FALSE, 12, TRUE},  {" 7 ", FALSE, 7, TRUE},       {"", FALSE, 0, FALSE},
        {"12a", FALSE, 0, FALSE}, {"65535", FALSE, 65535, TRUE}, {"65536", FALSE, 0, FALSE},
        {"-3", FALSE, 0, FALSE},  {"-3", TRUE, 0xFFFD, TRUE},    {"40000", TRUE, 0, FALSE},
    };
    for (const auto& c : cases) {
        SetDlgItemText(dlg, 20, c.text);
        // Neither TRUE nor FALSE, so a call that left the flag unwritten would show.
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(dlg, 20, &ok, c.is_signed), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    SetDlgItemText(dlg, 20, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");  // text set directly is not limited
    char small[20];
    // The 20 bytes hold 19 letters, "A" to "S", and the terminator, which the returned length
    // leaves out.
    EXPECT_EQ(GetDlgItemText(dlg, 20, small, sizeof small), 19);
    EXPECT_STREQ(small, "ABCDEFGHIJKLMNOPQRS");
}

TEST_F(Controls, ASortedListBoxOrdersItsItemsAndTellsSelectionsAndDoubleClicks) {
    HWND list = item(30);
    for (const char* s : {"ibm.txt", "[sub]", "Aapl.txt", "[-c-]", "msft.txt"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    std::vector<std::string> order;
    for (int i = 0; i < 5; ++i) order.push_back(list_box_text(list, i));
    // This is the order of the upper-cased texts: "[" comes right after "Z", so bracketed entries
    // follow the file names, and "-" puts the drive before the directory.
    EXPECT_EQ(order,
              (std::vector<std::string>{"Aapl.txt", "ibm.txt", "msft.txt", "[-c-]", "[sub]"}));

    // Rows are 16 pixels high; y = 24 is the middle of row 1, counted from 0.
    automation::click(list, POINT{4, 16 + 8}, false);  // the second row
    pump();
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(heard.seen.back(), "30 1");  // LBN_SELCHANGE
    heard.seen.clear();
    // The first press moves the selection from row 1 to row 0, hence a change before the double
    // click.
    automation::click(list, POINT{4, 8}, true);
    pump();
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(heard.seen, (std::vector<std::string>{"30 1", "30 2"}));  // change, double
    heard.seen.clear();
    SendMessage(list, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(heard.seen, (std::vector<std::string>{"30 1"}));
    // A start of -1 searches from the first item. The match ignores case but takes the whole text.
    EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>("MSFT.TXT")),
              2);

    HWND quiet = item(32);  // without LBS_NOTIFY it tells nothing
    SendMessage(quiet, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
    heard.seen.clear();
    automation::click(quiet, POINT{4, 8}, true);
    pump();
    // Looks for the prefix "32 " rather than an empty list, so commands from other controls don't
    // matter.
    EXPECT_TRUE(std::none_of(heard.seen.begin(), heard.seen.end(),
                             [](const std::string& s) { return s.starts_with("32 "); }));
}

TEST_F(Controls, AMultipleSelectionListBoxTogglesEachItemClicked) {
    HWND list = item(31);
    for (const char* s : {"a", "b", "c"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // Row 0 is clicked twice and ends unselected, which leaves rows 1 and 2.
    for (int row : {0, 2, 0, 1}) automation::click(list, POINT{4, row * 16 + 8}, false);
    pump();
    int picked[3] = {};
    ASSERT_EQ(SendMessage(list, LB_GETSELITEMS, 3, reinterpret_cast<LPARAM>(picked)), 2);
    EXPECT_EQ(picked[0], 1);
    EXPECT_EQ(picked[1], 2);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);  // the item clicked last
    // Each click notifies, including the one that takes a selection away.
    EXPECT_EQ(std::count(heard.seen.begin(), heard.seen.end(), "31 1"), 4);
    // An index of -1 means all items, here to unselect them.
    SendMessage(list, LB_SETSEL, FALSE, -1);
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 0);
}

}  // namespace
}  // namespace kvt::test
