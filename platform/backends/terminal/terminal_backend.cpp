#include "terminal_backend.h"

#include <kvt/terminal/colour_map.h>
#include <kvt/terminal/double_click.h>
#include <kvt/terminal/glyphs.h>
#include <kvt/terminal/key_decoder.h>
#include <kvt/terminal/pointer_marker.h>
#include "resize_watch.h"
#include "terminal_guard.h"

#include <curses.h>
#include <term.h>

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

// term.h defines these as macros over the current terminal; they clash with ordinary names.
#undef lines
#undef columns

namespace kvt::terminal {

namespace {

using Clock = std::chrono::steady_clock;

// Presses and releases, and moves while a button is held (a caption dragged), in the SGR
// encoding that has no limit on the column.
constexpr std::string_view kMouseOn = "\x1b[?1002h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1002l";

bool backend_exists = false;

// A terminal capability's text, without the padding delays ("$<5>") that only tputs knows.
std::string capability(const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    std::string out;
    for (const char* p = value; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* close = std::strchr(p, '>');
            if (close != nullptr) {
                p = close;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

void write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

int milliseconds_from_environment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return fallback;
    char* end = nullptr;
    long ms = std::strtol(value, &end, 10);
    if (*end != '\0' || ms < 0 || ms > 10000) return fallback;
    return static_cast<int>(ms);
}

class TerminalBackend final : public Backend {
  public:
    TerminalBackend();
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    CellSize initial_size() override { return CellSize{COLS, LINES}; }
    void present(Surface& surface) override;
    std::optional<InputEvent> poll_input() override;
    std::optional<InputEvent> wait_input(std::optional<std::chrono::milliseconds> timeout) override;
    void record(std::string_view line) override;
    void pointer_changed(std::string_view cursor_name) override;

  private:
    void set_terminal_mode();
    void learn_terminal_keys(TerminalFamily family);
    void draw_cell(int col, int row, const Cell& cell);
    // Draws the pointer marker over the top row (or takes the last one away).
    void draw_marker();
    // Reads what the terminal has sent, waiting at most `timeout_ms` (-1: for ever).
    void read_input(int timeout_ms);
    std::optional<InputEvent> take_event();
    CellSize terminal_size() const;

    SCREEN* screen_ = nullptr;
    termios user_mode_{};
    ResizeWatch resize_watch_;
    KeyDecoder decoder_;
    DoubleClickDetector clicks_;
    ColourMap colours_{ColourDepth::Monochrome};
    bool unicode_ = false;
    bool mouse_ = false;
    bool resized_ = false;
    bool redraw_all_ = true;
    std::chrono::milliseconds escape_delay_{100};
    Clock::time_point last_bytes_{};
    std::u32string marker_;
    int marker_col_ = 0;  // where the marker was drawn last
    int marker_width_ = 0;
    std::vector<Cell> top_row_;  // as last presented: what the marker covers
    std::optional<CellPos> shown_caret_;
    std::ofstream transcript_;
};

TerminalBackend::TerminalBackend() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        throw std::runtime_error(
            "the terminal backend needs a terminal on standard input and output");
    if (tcgetattr(STDIN_FILENO, &user_mode_) != 0)
        throw std::runtime_error("cannot read the terminal's mode");
    // Before the terminal is switched: past that point nothing may fail.
    if (const char* path = std::getenv("KVT_TRANSCRIPT"); path != nullptr && *path != '\0') {
        transcript_.open(path, std::ios::out | std::ios::trunc);
        if (!transcript_)
            throw std::runtime_error(std::string("cannot write the transcript ") + path);
    }

    // The character set comes from the user's locale; the rest of the locale (number formats)
    // stays as the program has it.
    std::setlocale(LC_CTYPE, "");
    unicode_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    guard::install();
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
        guard::uninstall();
        throw std::runtime_error("cannot set up the terminal (is TERM right?)");
    }
    set_term(screen_);
    noecho();
    nonl();
    cbreak();
    intrflush(stdscr, FALSE);
    // ncurses would stop drawing as soon as it sees input waiting; the input is ours to read.
    typeahead(-1);
    set_terminal_mode();

    const char* term = std::getenv("TERM");
    TerminalFamily family = terminal_family_from_name(term != nullptr ? term : "");
    decoder_ = KeyDecoder(family);
    learn_terminal_keys(family);
    escape_delay_ = std::chrono::milliseconds(milliseconds_from_environment("ESCDELAY", 100));

    // COLORS is known only after start_color(); the description says it before.
    ColourDepth depth = colour_depth_for(has_colors(), tigetnum(const_cast<char*>("colors")));
    if (const char* wanted = std::getenv("KVT_COLORS")) {
        if (auto choice = colour_depth_from_name(wanted); choice && *choice < depth)
            depth = *choice;
    }
    if (const char* no_colour = std::getenv("NO_COLOR"); no_colour != nullptr && *no_colour != '\0')
        depth = ColourDepth::Monochrome;
    if (depth != ColourDepth::Monochrome) start_color();
    colours_ = ColourMap(depth);

    mouse_ = !capability("kmous").empty();

    std::string reset = (mouse_ ? std::string(kMouseOff) : std::string()) + capability("sgr0") +
                        capability("cnorm") + capability("rmcup");
    guard::arm(STDIN_FILENO, STDOUT_FILENO, user_mode_, reset);

    curs_set(0);
    refresh();
    if (mouse_) write_all(kMouseOn);

    backend_exists = true;
}

TerminalBackend::~TerminalBackend() {
    if (mouse_) write_all(kMouseOff);
    curs_set(1);
    endwin();
    delscreen(screen_);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &user_mode_);
    guard::disarm();
    guard::uninstall();
    backend_exists = false;
}

// Beyond what cbreak() gives: Ctrl+S, Ctrl+Q, Ctrl+V, Ctrl+O, Ctrl+Z and Ctrl+\ reach the
// program as keys; Ctrl+C stays the interrupt, so a person can always end the program.
void TerminalBackend::set_terminal_mode() {
    termios mode{};
    if (tcgetattr(STDIN_FILENO, &mode) != 0) return;
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    mode.c_lflag |= ISIG;
    mode.c_cc[VSUSP] = _POSIX_VDISABLE;
    mode.c_cc[VQUIT] = _POSIX_VDISABLE;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &mode);
    def_prog_mode();
}

// What the terminal's description says its function keys send. The decoder knows the usual
// sequences; this adds what a less common terminal does differently. On xterm and its kin the
// keys past F12 are the shifted ones (F13 is Shift+F1).
void TerminalBackend::learn_terminal_keys(TerminalFamily family) {
    for (int n = 1; n <= 12; ++n) {
        std::string name = "kf" + std::to_string(n);
        std::string bytes = capability(name.c_str());
        if (!bytes.empty())
            decoder_.add_sequence(
                bytes, KeyEvent{static_cast<Key>(static_cast<int>(Key::F1) + n - 1), 0, {}});
        if (family != TerminalFamily::Xterm) continue;
        std::string shifted = capability(("kf" + std::to_string(n + 12)).c_str());
        if (!shifted.empty())
            decoder_.add_sequence(
                shifted,
                KeyEvent{
                    static_cast<Key>(static_cast<int>(Key::F1) + n - 1), 0, {true, false, false}});
    }
    struct Named {
        const char* name;
        Key key;
        bool shift;
    };
    static constexpr Named named[] = {
        {"kcuu1", Key::Up, false},     {"kcud1", Key::Down, false},   {"kcub1", Key::Left, false},
        {"kcuf1", Key::Right, false},  {"khome", Key::Home, false},   {"kend", Key::End, false},
        {"kdch1", Key::Delete, false}, {"kich1", Key::Insert, false}, {"kpp", Key::PageUp, false},
        {"knp", Key::PageDown, false}, {"kcbt", Key::Tab, true},
    };
    for (const auto& n : named) {
        std::string bytes = capability(n.name);
        if (!bytes.empty())
            decoder_.add_sequence(bytes, KeyEvent{n.key, 0, {n.shift, false, false}});
    }
}

void TerminalBackend::draw_cell(int col, int row, const Cell& cell) {
    if (row >= LINES || col >= COLS) return;
    CellStyle style = colours_.style(cell.fg, cell.bg);
    attr_t attrs = A_NORMAL;
    if (style.bold) attrs |= A_BOLD;
    if (style.reverse) attrs |= A_REVERSE;
    if (style.dim) attrs |= A_DIM;
    if (cell.underline) attrs |= A_UNDERLINE;
    // With eight colours white and light grey are one colour, and without colour there is no
    // fill at all: an edit or a list box would have no edge, an empty edit no trace.
    if (cell.field &&
        (colours_.depth() == ColourDepth::Eight || colours_.depth() == ColourDepth::Monochrome))
        attrs |= A_UNDERLINE;
    int pair = 0;
    if (style.fg >= 0) {
        pair = alloc_pair(style.fg, style.bg);
        if (pair < 0) pair = 0;
    }

    wchar_t text[2] = {static_cast<wchar_t>(cell.ch), L'\0'};
    char32_t ch = cell.ch;
    if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) {
        text[0] = L' ';
    } else if (ch >= 0x80) {
        // One cell, one column: a wide or combining character would shift the rest of the row.
        if (unicode_) {
            if (wcwidth(text[0]) != 1) text[0] = L'?';
        } else if (auto letter = line_drawing_letter(ch)) {
            text[0] = static_cast<wchar_t>(*letter);
            attrs |= A_ALTCHARSET;
        } else {
            char bytes[MB_LEN_MAX];
            std::mbstate_t state{};
            if (std::wcrtomb(bytes, text[0], &state) == static_cast<std::size_t>(-1) ||
                wcwidth(text[0]) != 1)
                text[0] = L'?';
        }
    }
    cchar_t out{};
    setcchar(&out, text, attrs, 0, &pair);
    mvwadd_wch(stdscr, row, col, &out);
}

void TerminalBackend::draw_marker() {
    int width = static_cast<int>(marker_.size());
    int col = COLS - width;
    // Put back the cells the last marker covered and the new one leaves free.
    for (int c = marker_col_; c < marker_col_ + marker_width_; ++c) {
        bool covered = width > 0 && c >= col;
        if (!covered && c >= 0 && c < static_cast<int>(top_row_.size()))
            draw_cell(c, 0, top_row_[static_cast<std::size_t>(c)]);
    }
    marker_col_ = col;
    marker_width_ = width;
    // Light on dark: in colour and, as reverse video, without.
    for (int i = 0; i < width; ++i) {
        if (col + i >= 0)
            draw_cell(col + i, 0,
                      Cell{marker_[static_cast<std::size_t>(i)], RGB(255, 255, 255), RGB(0, 0, 0),
                           false});
    }
}

void TerminalBackend::present(Surface& surface) {
    std::optional<CellPos> caret = surface.caret;
    if (caret &&
        (!surface.contains(caret->col, caret->row) || caret->row >= LINES || caret->col >= COLS))
        caret.reset();
    // Cheap when nothing changed: a program that polls for messages may present very often.
    if (!redraw_all_ && !surface.any_changed() && caret == shown_caret_) return;
    if (redraw_all_) {
        surface.mark_all_changed();
        clearok(curscr, TRUE);
        redraw_all_ = false;
    }
    surface.for_each_changed(
        [this](int col, int row, const Cell& cell) { draw_cell(col, row, cell); });
    top_row_.resize(static_cast<std::size_t>(surface.cols()));
    for (int c = 0; c < surface.cols(); ++c)
        top_row_[static_cast<std::size_t>(c)] = surface.at(c, 0);
    // The cells just drawn may lie under the marker.
    if (!marker_.empty()) draw_marker();
    if (caret) {
        curs_set(1);
        wmove(stdscr, caret->row, caret->col);
    } else {
        curs_set(0);
    }
    shown_caret_ = caret;
    surface.clear_changes();
    wnoutrefresh(stdscr);
    doupdate();
}

CellSize TerminalBackend::terminal_size() const {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
        return CellSize{ws.ws_col, ws.ws_row};
    return CellSize{COLS, LINES};
}

void TerminalBackend::read_input(int timeout_ms) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {resize_watch_.fd(), POLLIN, 0}};
    int ready = ::poll(fds, 2, timeout_ms);
    if (ready <= 0) return;
    if (fds[1].revents & POLLIN) {
        if (resize_watch_.take()) resized_ = true;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buffer[4096];
        ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0) {
            decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
            last_bytes_ = Clock::now();
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            // The terminal went away: end the way a hang-up ends a terminal program.
            raise(SIGHUP);
            std::exit(EXIT_FAILURE);
        }
    }
}

std::optional<InputEvent> TerminalBackend::take_event() {
    if (resized_) {
        resized_ = false;
        CellSize size = terminal_size();
        resize_term(size.rows, size.cols);
        redraw_all_ = true;
        return ResizeEvent{size};
    }
    if (decoder_.has_partial() && !decoder_.has_events() &&
        Clock::now() - last_bytes_ >= escape_delay_)
        decoder_.flush();
    auto event = decoder_.next();
    if (event) {
        if (auto* mouse = std::get_if<MouseEvent>(&*event))
            *mouse = clicks_.take(*mouse, Clock::now());
    }
    return event;
}

std::optional<InputEvent> TerminalBackend::poll_input() {
    if (auto event = take_event()) return event;
    read_input(0);
    return take_event();
}

std::optional<InputEvent> TerminalBackend::wait_input(
    std::optional<std::chrono::milliseconds> timeout) {
    auto start = Clock::now();
    for (;;) {
        if (auto event = take_event()) return event;
        auto now = Clock::now();
        int wait_ms = -1;
        if (timeout) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(start + *timeout - now);
            if (left.count() <= 0) return std::nullopt;
            wait_ms = static_cast<int>(left.count());
        }
        if (decoder_.has_partial()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(last_bytes_ +
                                                                              escape_delay_ - now);
            int partial_ms = left.count() > 0 ? static_cast<int>(left.count()) + 1 : 0;
            if (wait_ms < 0 || partial_ms < wait_ms) wait_ms = partial_ms;
        }
        read_input(wait_ms);
    }
}

void TerminalBackend::record(std::string_view line) {
    if (!transcript_.is_open()) return;
    transcript_ << line << '\n';
    transcript_.flush();
}

void TerminalBackend::pointer_changed(std::string_view cursor_name) {
    std::u32string marker = pointer_marker(cursor_name, unicode_);
    if (marker == marker_) return;
    marker_ = std::move(marker);
    // At once: the hourglass matters most while the program is too busy to present.
    draw_marker();
    if (shown_caret_) wmove(stdscr, shown_caret_->row, shown_caret_->col);
    wnoutrefresh(stdscr);
    doupdate();
}

}  // namespace

std::unique_ptr<Backend> make_backend() {
    if (backend_exists) throw std::logic_error("a terminal backend exists already");
    return std::make_unique<TerminalBackend>();
}

}  // namespace kvt::terminal

namespace kvt {

std::unique_ptr<Backend> make_terminal_backend() {
    return terminal::make_backend();
}

}  // namespace kvt
