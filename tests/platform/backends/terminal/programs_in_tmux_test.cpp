// The programs as a person uses them in a real terminal (tmux): keys typed ahead, Esc, focus
// and fields without colour, where dialogs stand and how they move, the help viewer and F1.
#include "tmux_session.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kvt::testing {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

bool any_row_has(const Rows& rows, std::string_view text) {
    for (const auto& row : rows)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

// The column (in characters, from 0) and row where `text` first shows.
std::optional<std::pair<int, int>> where(const Rows& rows, std::string_view text) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        auto at = rows[r].find(text);
        if (at == std::string::npos) continue;
        int col = 0;  // count characters, not bytes, up to the match
        for (std::size_t i = 0; i < at; ++i)
            if ((static_cast<unsigned char>(rows[r][i]) & 0xC0) != 0x80) ++col;
        return std::pair{col, static_cast<int>(r)};
    }
    return std::nullopt;
}

std::string mouse(int code, std::pair<int, int> at, bool release = false) {
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(at.first + 1) + ";" +
           std::to_string(at.second + 1) + (release ? "m" : "M");
}

class ProgramsInTmux : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string base = fs::temp_directory_path() / "kvt-programs-XXXXXX";
        ASSERT_NE(mkdtemp(base.data()), nullptr);
        dir_ = base;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // `program` in a pane of cols x rows; when it ends the pane says "exit=STATUS".
    std::unique_ptr<TmuxSession> start(const std::string& program, const std::string& ready,
                                       int cols = 80, int rows = 24,
                                       const std::string& environment = "") {
        std::string run =
            "env -u LC_ALL -u LC_CTYPE -u NO_COLOR KVT_UI=terminal "
            "TERM=screen-256color LANG=C.UTF-8 " +
            environment + " KVT_HOME=" + shell_quote(dir_.string()) + " " + shell_quote(program);
        auto tmux = std::make_unique<TmuxSession>(
            "sh -c " + shell_quote(run + "; echo exit=$?; exec sleep 600"), cols, rows);
        EXPECT_TRUE(tmux->wait_for_text(ready)) << tmux->dump();
        return tmux;
    }
    static bool shows_attributed(TmuxSession& t, std::string_view text) {
        return t.wait_until([&](const Rows&) {
            return t.screen_with_attributes().find(text) != std::string::npos;
        });
    }

    fs::path dir_;
};

TEST_F(ProgramsInTmux, KeysTypedAheadFollowTheFocusAndEscCancels) {
    auto t = start(KVT_DEMO, "KVT Demo - 1");
    t->send_keys({"M-f", "s"});
    ASSERT_TRUE(t->wait_for_text("Password:")) << t->dump();
    // One burst, as a paste gives it: a name, Tab, a password.
    t->send_literal("bob\tpw");
    EXPECT_TRUE(t->wait_until([](const Rows& rows) {
        return any_row_has(rows, "Name:       bob ") && any_row_has(rows, "Password:   ** ");
    })) << t->dump();
    t->send_keys({"Escape"});
    EXPECT_TRUE(t->wait_until([](const Rows& rows) { return !any_row_has(rows, "Password:"); }))
        << t->dump();
    // Alt+F4 closes the frame, and with it the program.
    t->send_keys({"M-F4"});
    EXPECT_TRUE(t->wait_for_text("exit=0")) << t->dump();
}

// Without colour and with eight, edits and list boxes are underlined, and the list item the
// keyboard is on is marked in any depth.
TEST_F(ProgramsInTmux, FieldsAndTheListFocusShowInEveryColourDepth) {
    for (std::string depth : {"KVT_COLORS=mono", "KVT_COLORS=8", "NO_COLOR=1"}) {
        SCOPED_TRACE(depth);
        auto t = start(KVT_DEMO, "KVT Demo - 1", 80, 24, depth);
        t->send_keys({"C-o"});
        ASSERT_TRUE(t->wait_for_text("Files in")) << t->dump();
        t->send_keys({"Tab"});  // from the file name to the list
        EXPECT_TRUE(t->wait_for_text(">[")) << t->dump();
        // The marked item and an unmarked one, each starting a row of the underlined list.
        EXPECT_TRUE(shows_attributed(*t, "\x1b[4m>["))
            << ::testing::PrintToString(t->screen_with_attributes());
        EXPECT_TRUE(shows_attributed(*t, "\x1b[4m ["))
            << ::testing::PrintToString(t->screen_with_attributes());
    }
}

TEST_F(ProgramsInTmux, DialogsOpenCentredAndTheirCaptionDragsThem) {
    auto t = start(KVT_DEMO, "KVT Demo - 1", 200, 50);
    t->send_keys({"M-f", "s"});
    ASSERT_TRUE(t->wait_for_text("Password:")) << t->dump();
    Rows rows = t->screen();
    auto left = where(rows, "\u2554");   // the dialog's top left corner
    auto right = where(rows, "\u2557");  // and top right
    auto bottom = where(rows, "\u255A");
    ASSERT_TRUE(left && right && bottom) << t->dump();
    int width = right->first - left->first + 1, height = bottom->second - left->second + 1;
    EXPECT_NEAR(left->first, (200 - width) / 2, 1) << t->dump();
    EXPECT_NEAR(left->second, (50 - height) / 2, 1) << t->dump();

    // Press on the caption, move 20 left and 5 down with the button held, release.
    auto caption = where(rows, "Settings\u2550");
    ASSERT_TRUE(caption) << t->dump();
    std::pair<int, int> to{caption->first - 20, caption->second + 5};
    t->send_literal(mouse(0, *caption) + mouse(32, to) + mouse(0, to, true));
    EXPECT_TRUE(t->wait_until([&](const Rows& now) {
        auto moved = where(now, "\u2554");
        return moved && moved->first == left->first - 20 && moved->second == left->second + 5;
    })) << t->dump();
}

// A dialog taller than the screen even without its blank rows moves to show the control that
// takes the focus.
TEST_F(ProgramsInTmux, ADialogTallerThanTheScreenFollowsTheFocus) {
    auto t = start(KVT_DEMO, "KVT Demo - 1", 80, 8);
    t->send_keys({"M-f", "s"});
    ASSERT_TRUE(t->wait_for_text("Name:")) << t->dump();
    EXPECT_FALSE(any_row_has(t->screen(), "Cancel")) << t->dump();
    t->send_keys({"BTab"});  // back from the name to the last tab stop, Cancel at the bottom
    EXPECT_TRUE(t->wait_for_text("[  Cancel  ]")) << t->dump();
}

// The data manager's tallest dialog, on 80 x 24, gives up blank rows and shows whole; the keys
// that lead there are typed ahead, each taken by the dialog that is open when its turn comes.
TEST_F(ProgramsInTmux, TheTallestDialogFitsAnEightyByTwentyFourTerminal) {
    auto t = start(KVT_ORBANEX, "Data Manager");
    t->send_keys({"M-f", "d", "Enter", "Enter", "Enter", "7", "Enter"});
    ASSERT_TRUE(t->wait_for_text("Define Field # for Data")) << t->dump();
    EXPECT_TRUE(t->wait_until([](const Rows& rows) {
        return rows.size() == 24 && rows[22].find("OK") != std::string::npos &&
               rows[23].find("\u255A") != std::string::npos && any_row_has(rows, "Con. Vol");
    })) << t->dump();
}

TEST_F(ProgramsInTmux, TheHelpViewerShowsTheTopicAndClosesWithEscOrItsCloseBox) {
    auto t = start(KVT_ORBANEX, "Data Manager");
    t->send_keys({"F1"});
    ASSERT_TRUE(t->wait_for_text("Esc: close help")) << t->dump();
    EXPECT_TRUE(t->wait_for_text("The data manager turns ASCII price")) << t->dump();
    EXPECT_FALSE(any_row_has(t->screen(), "HELP_INDEX")) << t->dump();
    t->send_keys({"Escape"});
    EXPECT_TRUE(t->wait_until([](const Rows& r) { return !any_row_has(r, "close help"); }))
        << t->dump();

    // Help mode, then a command: its help, and help mode (and its marker) is over.
    t->send_keys({"S-F1"});
    ASSERT_TRUE(t->wait_for_text("? Help")) << t->dump();
    t->send_keys({"M-f", "s"});
    ASSERT_TRUE(t->wait_for_text("Selecting Files")) << t->dump();
    EXPECT_TRUE(t->wait_until([](const Rows& r) { return !any_row_has(r, "? Help"); }))
        << t->dump();
    // The viewer's close box, on its caption right above the topic's title.
    Rows shown = t->screen();
    auto title = where(shown, "Selecting Files");
    ASSERT_TRUE(title && title->second > 0) << t->dump();
    auto box = where(Rows{shown[static_cast<std::size_t>(title->second - 1)]}, "[x]");
    ASSERT_TRUE(box) << t->dump();
    std::pair<int, int> at{box->first + 1, title->second - 1};
    t->send_literal(mouse(0, at) + mouse(0, at, true));
    EXPECT_TRUE(t->wait_until([](const Rows& r) { return !any_row_has(r, "Selecting Files"); }))
        << t->dump();
    // The keyboard is back with the data manager: the File menu, its separator a line.
    t->send_keys({"M-f"});
    EXPECT_TRUE(t->wait_for_text("\u251C\u2500\u2500")) << t->dump();
}

TEST_F(ProgramsInTmux, SetupF1AndEscInADialogWithoutIdCancel) {
    auto t = start(KVT_SETUP, "Setup and Installation");
    t->send_keys({"F1"});
    ASSERT_TRUE(t->wait_for_text("No Help Available")) << t->dump();
    t->send_keys({"Enter"});
    EXPECT_TRUE(t->wait_until([](const Rows& r) { return !any_row_has(r, "No Help"); }))
        << t->dump();
    // Install's first question is the quote vendor, whose Stop button is no IDCANCEL.
    t->send_keys({"M-i"});
    ASSERT_TRUE(t->wait_for_text("Select Quote Vendor")) << t->dump();
    t->send_keys({"Escape"});
    EXPECT_TRUE(t->wait_until([](const Rows& r) { return !any_row_has(r, "Quote Vendor"); }))
        << t->dump();
}

}  // namespace
}  // namespace kvt::testing
