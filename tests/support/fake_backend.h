// A backend for tests: each wait for input runs the next step the test gave it, and the
// transcript lines are kept. A wait with no step left throws NoMoreInput, so a test that would
// hang fails instead.
#pragma once

#include <kvt/backend.h>
#include <kvt/user.h>

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvt::test {

struct NoMoreInput : std::runtime_error {
    NoMoreInput() : std::runtime_error("the program waited for input with no step left") {}
};

class FakeBackend : public Backend {
  public:
    using Step = std::function<std::optional<InputEvent>()>;

    CellSize size{80, 30};
    std::deque<Step> steps;
    std::vector<std::string> transcript;
    std::vector<std::string> pointers;
    int waits = 0;

    CellSize initial_size() override { return size; }
    void present(Surface& s) override { s.clear_changes(); }
    std::deque<InputEvent> arrived;  // input already there, as a fast typist or a paste gives it
    std::optional<InputEvent> poll_input() override {
        if (arrived.empty()) return std::nullopt;
        InputEvent e = arrived.front();
        arrived.pop_front();
        return e;
    }
    std::optional<InputEvent> wait_input(std::optional<std::chrono::milliseconds>) override {
        ++waits;
        if (steps.empty()) throw NoMoreInput();
        Step step = std::move(steps.front());
        steps.pop_front();
        return step();
    }
    void record(std::string_view line) override { transcript.emplace_back(line); }
    void pointer_changed(std::string_view name) override { pointers.emplace_back(name); }

    // Steps that give one event, or run `f` first (to look at the state mid-loop) and give none.
    void then(InputEvent e) {
        steps.push_back([e] { return std::optional<InputEvent>(e); });
    }
    void then_do(std::function<void()> f) {
        steps.push_back([f = std::move(f)] {
            f();
            return std::optional<InputEvent>();
        });
    }
    // A step after which all these events are there at once: the program reads them in one go.
    void burst(std::vector<InputEvent> events) {
        then_do([this, events] { arrived.insert(arrived.end(), events.begin(), events.end()); });
    }
    void key(Key k, Modifiers m = {}) { then(KeyEvent{k, 0, m}); }
    void chr(char c, Modifiers m = {}) {
        then(KeyEvent{Key::Character, static_cast<char32_t>(static_cast<unsigned char>(c)), m});
    }
};

inline Modifiers shift() {
    return Modifiers{true, false, false};
}
inline Modifiers ctrl() {
    return Modifiers{false, true, false};
}
inline Modifiers alt() {
    return Modifiers{false, false, true};
}

// Runs the queue until it is empty (dispatching as a program's loop would), without waiting.
inline void pump() {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// A window class whose procedure is `proc` (DefWindowProc when it returns nothing).
inline void register_test_class(const char* name, WNDPROC proc, int extra = 0) {
    WNDCLASS wc;
    wc.lpfnWndProc = std::move(proc);
    wc.cbWndExtra = extra;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

}  // namespace kvt::test
