// The terminal backend in a real terminal (tmux), through the probe program: what a person's
// keys and mouse turn into, what the screen shows, and the state the terminal is left in.
#include "tmux_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kvt::testing {
namespace {

using namespace std::chrono_literals;

// A pane as a person would have it: a 256-colour terminal in a UTF-8 locale.
std::string probe_command(const std::string& environment = "TERM=screen-256color LANG=C.UTF-8") {
    return "exec env -u LC_ALL -u LC_CTYPE " + environment + " " + shell_quote(KVT_TERMINAL_PROBE);
}

std::string event_row(const std::string& text) {
    return "\u2502 event " + text + " ";
}

bool row_starts_with(const std::vector<std::string>& rows, std::size_t row,
                     const std::string& prefix) {
    return row < rows.size() && rows[row].starts_with(prefix);
}

class ProbeInTmux : public ::testing::Test {
  protected:
    void start(const std::string& command, int cols = 100, int rows = 60) {
        tmux_ = std::make_unique<TmuxSession>(command, cols, rows);
        ASSERT_TRUE(
            tmux_->wait_for_text("probe " + std::to_string(cols) + "x" + std::to_string(rows)))
            << tmux_->dump();
    }
    // The n-th event (from 0) the probe lists.
    bool wait_for_event(std::size_t n, const std::string& text) {
        return tmux_->wait_until(
            [&](const auto& rows) { return row_starts_with(rows, 2 + n, event_row(text)); });
    }
    std::unique_ptr<TmuxSession> tmux_;
};

TEST_F(ProbeInTmux, KeysArriveAsTheScriptsNameThem) {
    start(probe_command());
    struct Case {
        std::vector<std::string> keys;
        std::string event;
    };
    const std::vector<Case> cases = {
        {{"F1"}, "F1"},
        {{"F5"}, "F5"},
        {{"F10"}, "F10"},
        {{"F11"}, "F11"},
        {{"F12"}, "F12"},
        {{"S-F1"}, "shift+F1"},
        {{"S-F2"}, "shift+F2"},
        {{"S-F12"}, "shift+F12"},
        {{"Escape"}, "ESC"},
        {{"Enter"}, "ENTER"},
        {{"Tab"}, "TAB"},
        {{"BTab"}, "shift+TAB"},
        {{"Space"}, "SPACE"},
        {{"Up"}, "UP"},
        {{"Down"}, "DOWN"},
        {{"Left"}, "LEFT"},
        {{"Right"}, "RIGHT"},
        {{"Home"}, "HOME"},
        {{"End"}, "END"},
        {{"BSpace"}, "BACKSPACE"},
        {{"DC"}, "DELETE"},
        {{"S-Up"}, "shift+UP"},
        {{"C-Right"}, "ctrl+RIGHT"},
        {{"M-Left"}, "alt+LEFT"},
        {{"M-f"}, "alt+f"},
        {{"M-F"}, "alt+F"},
        {{"C-x"}, "ctrl+x"},
        {{"C-z"}, "ctrl+z"},
        {{"C-s"}, "ctrl+s"},
        {{"C-q"}, "ctrl+q"},
        {{"C-\\"}, "ctrl+\\"},
        {{"C-M-x"}, "ctrl+alt+x"},
        {{"b"}, "b"},
        {{"%"}, "%"},
        {{"B"}, "B"},
        {{"\u00E9"}, "\u00E9"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        tmux_->send_keys(cases[i].keys);
        // Each event is awaited before the next key goes: Esc followed at once by a key
        // would rightly be Alt and that key.
        ASSERT_TRUE(wait_for_event(i, cases[i].event)) << cases[i].keys[0] << "\n" << tmux_->dump();
    }
}

TEST_F(ProbeInTmux, ShiftedFunctionKeysOfRxvtAndTheLinuxConsole) {
    start(probe_command("TERM=rxvt LANG=C.UTF-8"));
    tmux_->send_literal("\x1b[23~");
    ASSERT_TRUE(wait_for_event(0, "shift+F1")) << tmux_->dump();
    tmux_->send_literal("\x1b[11~");
    ASSERT_TRUE(wait_for_event(1, "F1")) << tmux_->dump();

    start(probe_command("TERM=linux LANG=C.UTF-8"));
    tmux_->send_literal("\x1b[[A");
    ASSERT_TRUE(wait_for_event(0, "F1")) << tmux_->dump();
    tmux_->send_literal("\x1b[24~");
    ASSERT_TRUE(wait_for_event(1, "shift+F2")) << tmux_->dump();
}

TEST_F(ProbeInTmux, MouseClicksAndDoubleClicks) {
    start(probe_command());
    // The probe asked the terminal for mouse reports in the SGR encoding.
    ASSERT_EQ(tmux_->format("#{mouse_any_flag} #{mouse_sgr_flag}"), "1 1");
    tmux_->send_literal("\x1b[<0;11;6M\x1b[<0;11;6m");
    ASSERT_TRUE(wait_for_event(1, "release left 10,5")) << tmux_->dump();
    EXPECT_TRUE(wait_for_event(0, "press left 10,5"));
    tmux_->send_literal("\x1b[<0;21;8M\x1b[<0;21;8m\x1b[<0;21;8M\x1b[<0;21;8m");
    ASSERT_TRUE(wait_for_event(5, "release left 20,7")) << tmux_->dump();
    EXPECT_TRUE(wait_for_event(2, "press left 20,7"));
    EXPECT_TRUE(wait_for_event(4, "dblclick left 20,7"));
    tmux_->send_literal("\x1b[<2;3;4M\x1b[<2;3;4m");
    ASSERT_TRUE(wait_for_event(7, "release right 2,3")) << tmux_->dump();
}

TEST_F(ProbeInTmux, ResizeRepaintsAtTheNewSize) {
    start(probe_command(), 80, 24);
    tmux_->resize(90, 40);
    ASSERT_TRUE(tmux_->wait_for_text("probe 90x40")) << tmux_->dump();
    ASSERT_TRUE(tmux_->wait_for_text("event resize 90x40")) << tmux_->dump();
    auto rows = tmux_->screen();
    ASSERT_GE(rows.size(), 40u);
    EXPECT_EQ(
        rows[1], "\u250C" + [] {
            std::string line;
            for (int i = 0; i < 88; ++i) line += "\u2500";
            return line;
        }() + "\u2510");
    EXPECT_TRUE(rows[39].starts_with("\u2514") && rows[39].ends_with("\u2518")) << rows[39];
}

TEST_F(ProbeInTmux, BusyAndHelpCursorsShowAsAMarkerAndTheCaretAsTheCursor) {
    start(probe_command());
    auto top_row_ends_with = [&](const std::string& text) {
        return tmux_->wait_until(
            [&](const auto& rows) { return !rows.empty() && rows[0].ends_with(text); });
    };
    tmux_->send_keys({"w"});
    EXPECT_TRUE(top_row_ends_with("\u29D7 Wait")) << tmux_->dump();
    tmux_->send_keys({"h"});
    EXPECT_TRUE(top_row_ends_with("? Help")) << tmux_->dump();
    tmux_->send_keys({"a"});
    // The marker is gone and what it covered is back.
    EXPECT_TRUE(tmux_->wait_until([](const auto& rows) {
        return !rows.empty() && rows[0] == " probe 100x60";
    })) << tmux_->dump();

    EXPECT_EQ(tmux_->format("#{cursor_flag}"), "0");
    tmux_->send_keys({"c"});
    EXPECT_TRUE(tmux_->wait_for_format("#{cursor_flag} #{cursor_x},#{cursor_y}", "1 10,3"))
        << tmux_->format("#{cursor_flag} #{cursor_x},#{cursor_y}");

    // A program busy with the hourglass presents nothing until it is done; the marker shows
    // at once all the same, and the caret stays where it was.
    tmux_->send_keys({"W"});
    EXPECT_TRUE(tmux_->wait_until([](const auto& rows) {
        bool busy_still = true;
        for (const auto& row : rows)
            if (row.find("event W") != std::string::npos) busy_still = false;
        return busy_still && !rows.empty() && rows[0].ends_with("\u29D7 Wait");
    })) << tmux_->dump();
    EXPECT_EQ(tmux_->format("#{cursor_x},#{cursor_y}"), "10,3");
}

TEST_F(ProbeInTmux, ColoursFollowWhatTheTerminalOffers) {
    struct Case {
        std::string environment;
        std::vector<std::string> title_attributes;  // escape sequences on the navy title row
    };
    const std::vector<Case> cases = {
        {"TERM=screen-256color LANG=C.UTF-8", {"38;5;231m", "48;5;18m"}},
        {"TERM=screen LANG=C.UTF-8", {"\x1b[1m", "37m", "44m"}},
        {"TERM=screen-256color KVT_COLORS=16 LANG=C.UTF-8", {"97m", "44m"}},
        {"TERM=screen-256color KVT_COLORS=mono LANG=C.UTF-8", {"\x1b[7m"}},
        {"TERM=screen-256color NO_COLOR=1 LANG=C.UTF-8", {"\x1b[7m"}},
    };
    for (const auto& c : cases) {
        start(probe_command(c.environment), 40, 10);
        std::string text = tmux_->screen_with_attributes();
        std::string title = text.substr(0, text.find('\n'));
        for (const auto& attribute : c.title_attributes)
            EXPECT_NE(title.find(attribute), std::string::npos)
                << c.environment << ": " << ::testing::PrintToString(title);
    }
}

TEST_F(ProbeInTmux, WithoutUnicodeFramesUseTheLineDrawingSet) {
    start(probe_command("TERM=screen LANG=C"), 40, 10);
    auto rows = tmux_->screen();
    EXPECT_EQ(rows[1], "lqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqk");
    // Shown in the alternate character set (shift-out), not as letters.
    EXPECT_NE(tmux_->screen_with_attributes().find("\x0elqqq"), std::string::npos);
}

TEST_F(ProbeInTmux, AChangedCellCostsAFewBytesNotARepaint) {
    start(probe_command());
    std::string log = tmux_->directory() + "/output";
    ASSERT_TRUE(tmux_->pipe_output("cat > " + shell_quote(log)));
    auto output = [&] {
        std::ifstream in(log, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    tmux_->send_keys({"x"});
    ASSERT_TRUE(tmux_->wait_until([](const auto& rows) {
        return rows.size() > 58 && rows[58].ends_with("X\u2502");
    })) << tmux_->dump();
    // The pipe may lag behind the screen.
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (output().find('X') == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    std::string bytes = output();
    EXPECT_NE(bytes.find('X'), std::string::npos);
    EXPECT_LT(bytes.size(), 64u) << ::testing::PrintToString(bytes);
}

TEST_F(ProbeInTmux, IdleWaitUsesNoProcessorTime) {
    start(probe_command());
    tmux_->send_keys({"Escape"});  // also the pending-Esc wait must not spin
    ASSERT_TRUE(wait_for_event(0, "ESC"));
    std::string pid = tmux_->format("#{pane_pid}");
    auto cpu_ticks = [&] {
        std::ifstream in("/proc/" + pid + "/stat");
        std::string content((std::istreambuf_iterator<char>(in)), {});
        std::istringstream fields(content.substr(content.rfind(')') + 2));
        std::string field;
        long ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i == 14 || i == 15) ticks += std::stol(field);  // utime, stime
        return ticks;
    };
    long before = cpu_ticks();
    std::this_thread::sleep_for(1s);  // the span being measured
    EXPECT_LE(cpu_ticks() - before, 5) << "ticks of processor time in one idle second";
}

// However the program ends, the terminal is as it was: its modes (stty), the main screen,
// no mouse reporting, a visible cursor.
TEST_F(ProbeInTmux, TerminalIsRestoredHoweverTheProgramEnds) {
    struct Case {
        std::string key;
        std::string status;
    };
    const std::vector<Case> cases = {
        {"q", "status=0"},   {"S", "status=139"},   {"F", "status=136"},
        {"A", "status=134"}, {"C-c", "status=130"},
    };
    for (const auto& c : cases) {
        // The sanitizers' own fault handlers would take the place of the backend's.
        std::string script =
            "ulimit -c 0; trap true INT; stty -g > before; "
            "env -u LC_ALL "
            "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0 "
            "TERM=screen-256color LANG=C.UTF-8 " +
            shell_quote(KVT_TERMINAL_PROBE) +
            "; echo status=$?; stty -g > after; cmp -s before after && echo modes-kept; exec sleep "
            "600";
        start("sh -c " + shell_quote(script));
        tmux_->send_keys({c.key});
        ASSERT_TRUE(tmux_->wait_for_text(c.status)) << c.key << "\n" << tmux_->dump();
        EXPECT_TRUE(tmux_->wait_for_text("modes-kept", 2s)) << c.key << "\n" << tmux_->dump();
        EXPECT_EQ(tmux_->format("#{alternate_on} #{mouse_any_flag} #{cursor_flag}"), "0 0 1")
            << c.key;
    }
}

}  // namespace
}  // namespace kvt::testing
