// The demonstration program used by a person in a real terminal (tmux), compared with a
// headless run given the same input: the screens must match cell for cell at every
// checkpoint, the transcripts line for line, and the exit status must be the same.
#include "tmux_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace kvt::testing {
namespace {

namespace fs = std::filesystem;

using Rows = std::vector<std::string>;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Rows without trailing blanks, and without the empty rows at the bottom.
Rows normalised(Rows rows) {
    for (auto& row : rows)
        while (!row.empty() && row.back() == ' ') row.pop_back();
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

Rows lines_of(const std::string& text) {
    Rows rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return normalised(rows);
}

std::u32string code_points(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < text.size(); ++k)
            code = (code << 6) |
                   (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        out += code;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// The cell (column, row; from 0) where `label` first shows on the screen.
std::optional<std::pair<int, int>> find_on_screen(const Rows& rows, std::string_view label) {
    std::u32string wanted = code_points(label);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        auto at = code_points(rows[r]).find(wanted);
        if (at != std::u32string::npos) return std::pair{static_cast<int>(at), static_cast<int>(r)};
    }
    return std::nullopt;
}

std::string join(const Rows& rows) {
    std::string out;
    for (const auto& row : rows) out += row + "\n";
    return out;
}

// One run of input, written once and played twice: as a headless script, and as keys and
// mouse reports sent to the program in tmux.
class TwinRun {
  public:
    explicit TwinRun(fs::path directory) : directory_(std::move(directory)) {}

    // A key as the script names it and as tmux names it.
    void key(const std::string& script_key, const std::string& tmux_key) {
        script_.push_back("key " + script_key);
        actions_.push_back([tmux_key](TmuxSession& t) { t.send_keys({tmux_key}); });
    }
    // Printable text, one key per character.
    void type(const std::string& text) {
        for (char c : text) script_.push_back(std::string("key ") + c);
        actions_.push_back([text](TmuxSession& t) { t.send_literal(text); });
    }
    // A mouse click on the control with this id, whose label the last checkpoint shows; a
    // double click on a list item.
    void click(int id, const std::string& label) { mouse("click " + std::to_string(id), label, 1); }
    void double_click(int id, const std::string& item) {
        mouse("dblclick " + std::to_string(id) + " " + item, item, 2);
    }
    // A mouse click on `label` in the terminal where the script says `script_line` (a menu
    // opened by its mnemonic in the script, by a click in the terminal).
    void click_for(const std::string& script_line, const std::string& label) {
        mouse(script_line, label, 1);
    }
    // The screens must agree here.
    void checkpoint() {
        int n = ++screens_;
        script_.push_back("screen " + screen_file(n).string());
        actions_.push_back([this, n](TmuxSession& t) {
            Rows expected = lines_of(read_file(screen_file(n)));
            bool same =
                t.wait_until([&](const Rows& rows) { return normalised(rows) == expected; });
            EXPECT_TRUE(same) << "checkpoint " << n << "\nheadless:\n"
                              << join(expected) << "terminal:\n"
                              << join(normalised(t.screen()));
        });
    }
    // The cursor is `cursor_name`, which the terminal shows as a marker ending the top row.
    void cursor(const std::string& cursor_name, const std::string& marker) {
        script_.push_back("expect cursor " + cursor_name);
        actions_.push_back([marker, cursor_name](TmuxSession& t) {
            bool shown = t.wait_until([&](const Rows& rows) {
                if (rows.empty()) return false;
                std::string top = rows[0];
                while (!top.empty() && top.back() == ' ') top.pop_back();
                return top.ends_with(marker);
            });
            EXPECT_TRUE(shown) << cursor_name << "\n" << t.dump();
        });
    }

    std::string script() const {
        std::string out;
        for (const auto& line : script_) out += line + "\n";
        return out;
    }
    void play(TmuxSession& tmux) {
        for (auto& action : actions_) {
            action(tmux);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }

  private:
    fs::path screen_file(int n) const {
        return directory_ / ("screen" + std::to_string(n) + ".txt");
    }

    void mouse(const std::string& script_line, const std::string& label, int clicks) {
        script_.push_back(script_line);
        int n = screens_;
        actions_.push_back([this, n, label, clicks](TmuxSession& t) {
            ASSERT_GT(n, 0) << "a click needs a checkpoint before it";
            auto at = find_on_screen(lines_of(read_file(screen_file(n))), label);
            ASSERT_TRUE(at) << label << " is not on screen " << n;
            std::string x = std::to_string(at->first + 1), y = std::to_string(at->second + 1);
            std::string once = "\x1b[<0;" + x + ";" + y + "M\x1b[<0;" + x + ";" + y + "m";
            std::string report;
            for (int i = 0; i < clicks; ++i) report += once;
            t.send_literal(report);
        });
    }

    fs::path directory_;
    std::vector<std::string> script_;
    std::vector<std::function<void(TmuxSession&)>> actions_;
    int screens_ = 0;
};

class DemoInTmux : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string base = fs::temp_directory_path() / "kvt-demo-XXXXXX";
        ASSERT_NE(mkdtemp(base.data()), nullptr);
        dir_ = base;
        fs::create_directories(dir_ / "home-headless");
        fs::create_directories(dir_ / "home-terminal");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Runs the script headless; returns the exit status.
    int run_headless(const std::string& script, const std::string& size = "80x30") {
        std::ofstream(dir_ / "script.txt") << script;
        return run_program({"env", "KVT_UI=headless",
                            "KVT_HOME=" + (dir_ / "home-headless").string(),
                            "KVT_SCRIPT=" + (dir_ / "script.txt").string(),
                            "KVT_TRANSCRIPT=" + (dir_ / "headless-transcript.txt").string(),
                            "KVT_SCREEN=" + size, KVT_DEMO})
            .status;
    }

    // The demo in a pane; when it ends, the shell tells its exit status ("demo-exit=0") and
    // the pane stays, showing also what the program wrote to standard error.
    std::unique_ptr<TmuxSession> start_in_tmux(const std::string& extra_environment = "") {
        std::string demo =
            "env -u LC_ALL -u LC_CTYPE KVT_UI=terminal TERM=screen-256color LANG=C.UTF-8 " +
            extra_environment + " KVT_HOME=" + shell_quote((dir_ / "home-terminal").string()) +
            " KVT_TRANSCRIPT=" + shell_quote((dir_ / "terminal-transcript.txt").string()) + " " +
            shell_quote(KVT_DEMO);
        std::string command = "sh -c " + shell_quote(demo + "; echo demo-exit=$?; exec sleep 600");
        auto tmux = std::make_unique<TmuxSession>(command, 80, 30);
        EXPECT_TRUE(tmux->wait_for_text("KVT Demo - 1")) << tmux->dump();
        return tmux;
    }

    fs::path dir_;
};

TEST_F(DemoInTmux, KeyboardAndMouseGiveTheHeadlessScreens) {
    TwinRun run(dir_);
    run.checkpoint();
    // Open the File menu with the keyboard and choose Settings.
    run.key("alt+f", "M-f");
    run.checkpoint();
    run.key("DOWN", "Down");
    run.key("ENTER", "Enter");
    run.checkpoint();
    // Fill the dialog: a name over the selected one, a password, a radio button, the check box.
    run.type("alice");
    run.key("TAB", "Tab");
    run.type("pw");
    run.key("TAB", "Tab");
    run.key("DOWN", "Down");
    run.key("TAB", "Tab");
    run.key("SPACE", "Space");
    run.checkpoint();
    // Press OK with the mouse.
    run.click(1, "OK");
    run.checkpoint();
    // The command enabled by the dialog, through the menu's mnemonic; its message box.
    run.key("alt+f", "M-f");
    run.key("v", "v");
    run.checkpoint();
    run.key("ENTER", "Enter");
    run.checkpoint();
    // The Open dialog by its accelerator; a double click on a list item; its message box.
    run.key("ctrl+o", "C-o");
    run.checkpoint();
    run.double_click(404, "[windows]");
    run.checkpoint();
    run.key("ENTER", "Enter");
    run.checkpoint();
    // The cursors: context help mode (Shift+F1, left with Esc) and the hourglass.
    run.key("shift+F1", "S-F1");
    run.cursor("DemoCursor", "?");
    run.key("ESC", "Escape");
    run.cursor("IDC_ARROW", "\u2510");
    run.checkpoint();
    run.key("alt+f", "M-f");
    run.key("b", "b");
    run.cursor("IDC_WAIT", "\u29D7 Wait");
    run.key("alt+f", "M-f");
    run.key("b", "b");
    run.cursor("IDC_ARROW", "\u2510");
    run.checkpoint();
    // Exit by the accelerator.
    run.key("ctrl+x", "C-x");

    ASSERT_EQ(run_headless(run.script()), 0) << run.script();
    auto tmux = start_in_tmux();
    run.play(*tmux);
    EXPECT_TRUE(tmux->wait_for_text("demo-exit=0")) << tmux->dump();
    EXPECT_EQ(read_file(dir_ / "terminal-transcript.txt"),
              read_file(dir_ / "headless-transcript.txt"));
    EXPECT_NE(read_file(dir_ / "headless-transcript.txt"), "");
}

TEST_F(DemoInTmux, MouseOnMenusButtonsAndMessageBoxes) {
    TwinRun run(dir_);
    run.checkpoint();
    run.click_for("key alt+f", "File");
    run.checkpoint();
    run.click_for("key p", "Progress");
    run.checkpoint();
    run.click(2, "Stop");
    run.checkpoint();
    run.click_for("answer ok", "OK");
    run.checkpoint();
    run.click_for("key alt+h", "Help");
    run.checkpoint();
    run.click_for("key a", "About");
    run.checkpoint();
    run.click_for("answer ok", "OK");
    run.checkpoint();
    run.key("ctrl+x", "C-x");

    ASSERT_EQ(run_headless(run.script()), 0) << run.script();
    auto tmux = start_in_tmux();
    run.play(*tmux);
    EXPECT_TRUE(tmux->wait_for_text("demo-exit=0")) << tmux->dump();
    EXPECT_EQ(read_file(dir_ / "terminal-transcript.txt"),
              read_file(dir_ / "headless-transcript.txt"));
}

// A resized terminal shows what a headless run of that size shows from the start.
TEST_F(DemoInTmux, ResizeRepaintsAtTheNewSize) {
    auto tmux = start_in_tmux();
    for (auto [cols, rows] : {std::pair{100, 35}, std::pair{60, 20}}) {
        std::string size = std::to_string(cols) + "x" + std::to_string(rows);
        fs::path screen = dir_ / ("screen-" + size + ".txt");
        fs::remove_all(dir_ / "home-headless");
        fs::create_directories(dir_ / "home-headless");
        ASSERT_EQ(run_headless("screen " + screen.string() + "\n", size), 2);
        Rows expected = lines_of(read_file(screen));
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(rows));
        tmux->resize(cols, rows);
        EXPECT_TRUE(tmux->wait_until([&](const Rows& shown) {
            return normalised(shown) == expected;
        })) << "headless:\n"
            << join(expected) << "terminal:\n"
            << join(normalised(tmux->screen()));
    }
}

// Without colour, the selected text and the focused button still stand out.
TEST_F(DemoInTmux, MonochromeShowsSelectionAndFocus) {
    auto tmux = start_in_tmux("KVT_COLORS=mono");
    auto shows = [&](const std::string& attributed) {
        return tmux->wait_until([&](const Rows&) {
            return tmux->screen_with_attributes().find(attributed) != std::string::npos;
        });
    };
    tmux->send_keys({"M-f"});
    tmux->send_keys({"s"});
    // The name is selected, as an edit control's text is when it gets the focus.
    EXPECT_TRUE(shows("\x1b[4;7mguest"))
        << ::testing::PrintToString(tmux->screen_with_attributes());
    // Tab to the OK button, then to Cancel: the focused one is drawn in reverse video.
    for (int i = 0; i < 4; ++i) tmux->send_keys({"Tab"});
    EXPECT_TRUE(shows("\x1b[7m<    OK    >\x1b[0m"))
        << ::testing::PrintToString(tmux->screen_with_attributes());
    EXPECT_TRUE(shows("      [  Cancel  ]"));
    tmux->send_keys({"Tab"});
    EXPECT_TRUE(shows("\x1b[7m[  Cancel  ]\x1b[0m"))
        << ::testing::PrintToString(tmux->screen_with_attributes());
    EXPECT_TRUE(shows("      <    OK    >"));
}

}  // namespace
}  // namespace kvt::testing
