// A small program on the terminal backend alone, for the tests that run it in a real terminal:
// it shows a framed screen with the last input events in the words of the headless scripts,
// and does what some keys ask:
//   w / h / a   the hourglass / the help cursor / the arrow
//   W           the hourglass, then busy for three seconds without presenting anything
//   c           shows a caret at row 3, column 10
//   x           changes one cell (the tests count the bytes that costs)
//   S / F / A   crashes with SIGSEGV / SIGFPE / abort()
//   q           ends normally
// Any resize shows the new size in the top row.
#include <kvt/backend.h>

#include <kvt/terminal/key_decoder.h>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <string>
#include <thread>
#include <variant>

namespace {

using kvt::Cell;
using kvt::RGB;

void put_text(kvt::Surface& surface, int col, int row, std::u32string_view text, kvt::COLORREF fg,
              kvt::COLORREF bg) {
    for (char32_t ch : text) surface.put(col++, row, Cell{ch, fg, bg, false});
}

// UTF-8 to code points (the event texts are UTF-8).
std::u32string widen(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out += code;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

void paint(kvt::Surface& s, const std::deque<std::string>& events, bool marked) {
    int cols = s.cols();
    int rows = s.rows();
    auto white = RGB(255, 255, 255);
    auto black = RGB(0, 0, 0);
    auto navy = RGB(0, 0, 128);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) s.put(c, r, Cell{U' ', black, white, false});
    for (int c = 0; c < cols; ++c) s.put(c, 0, Cell{U' ', white, navy, false});
    put_text(s, 1, 0, widen("probe " + std::to_string(cols) + "x" + std::to_string(rows)), white,
             navy);
    // A frame in line-drawing characters below the title.
    s.put(0, 1, Cell{U'\u250C', black, white, false});
    s.put(cols - 1, 1, Cell{U'\u2510', black, white, false});
    s.put(0, rows - 1, Cell{U'\u2514', black, white, false});
    s.put(cols - 1, rows - 1, Cell{U'\u2518', black, white, false});
    for (int c = 1; c < cols - 1; ++c) {
        s.put(c, 1, Cell{U'\u2500', black, white, false});
        s.put(c, rows - 1, Cell{U'\u2500', black, white, false});
    }
    for (int r = 2; r < rows - 1; ++r) {
        s.put(0, r, Cell{U'\u2502', black, white, false});
        s.put(cols - 1, r, Cell{U'\u2502', black, white, false});
    }
    int row = 2;
    for (const auto& text : events) put_text(s, 2, row++, widen("event " + text), black, white);
    if (marked) s.put(cols - 2, rows - 2, Cell{U'X', black, white, false});
}

}  // namespace

int main() {
    std::unique_ptr<kvt::Backend> backend;
    try {
        backend = kvt::make_terminal_backend();
    } catch (const std::exception& e) {
        std::cerr << "terminal_probe: " << e.what() << '\n';
        return 3;
    }
    kvt::Surface surface(backend->initial_size());
    std::deque<std::string> events;
    bool marked = false;
    paint(surface, events, marked);
    for (;;) {
        backend->present(surface);
        auto event = backend->wait_input(std::nullopt);
        if (!event) continue;
        std::string text = kvt::terminal::event_text(*event);
        if (const auto* resize = std::get_if<kvt::ResizeEvent>(&*event))
            surface.resize(resize->size);
        if (const auto* key = std::get_if<kvt::KeyEvent>(&*event);
            key && key->key == kvt::Key::Character && key->mods == kvt::Modifiers{}) {
            switch (key->ch) {
                case U'q':
                    return 0;
                case U'w':
                    backend->pointer_changed("IDC_WAIT");
                    break;
                case U'h':
                    backend->pointer_changed("HelpCursor");
                    break;
                case U'W':
                    backend->pointer_changed("IDC_WAIT");
                    std::this_thread::sleep_for(std::chrono::seconds(3));
                    break;
                case U'a':
                    backend->pointer_changed("IDC_ARROW");
                    break;
                case U'c':
                    surface.caret = kvt::CellPos{10, 3};
                    break;
                case U'x':
                    marked = !marked;
                    paint(surface, events, marked);
                    continue;  // only the one cell: the event list stays as it is
                case U'S':
                    std::raise(SIGSEGV);
                    break;
                case U'F':
                    std::raise(SIGFPE);
                    break;
                case U'A':
                    std::abort();
                default:
                    break;
            }
        }
        events.push_back(text);
        while (static_cast<int>(events.size()) > surface.rows() - 4) events.pop_front();
        paint(surface, events, marked);
    }
}
