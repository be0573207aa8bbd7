// The one backend for tests: each wait for input runs the next step the test gave it, input
// already there (`arrived`) is read as it is polled, and the transcript lines are kept. What a
// wait with nothing left does is the test's choice (WhenIdle): by default it throws NoMoreInput,
// so a test that would hang fails instead.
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

// What a wait for input gives when no step and no input is left.
enum class WhenIdle {
    fail,    // throw NoMoreInput
    escape,  // an Esc, which ends any modal loop the program is in
    nothing  // no input: the test pumps the queue itself
};

class FakeBackend : public Backend {
  public:
    using Step = std::function<std::optional<InputEvent>()>;

    explicit FakeBackend(WhenIdle idle = WhenIdle::fail) : when_idle(idle) {}

    CellSize size{80, 30};
    std::deque<Step> steps;
    std::vector<std::string> transcript;
    std::vector<std::string> pointers;
    int waits = 0;
    WhenIdle when_idle;

    CellSize initial_size() override { return size; }
    void present(Surface& s) override { s.clear_changes(); }
    std::deque<InputEvent> arrived;  // input already there, as a fast typist or a paste gives it
    std::optional<InputEvent> poll_input() override { return take_arrived(); }
    std::optional<InputEvent> wait_input(std::optional<std::chrono::milliseconds>) override {
        ++waits;
        if (!steps.empty()) {
            Step step = std::move(steps.front());
            steps.pop_front();
            return step();
        }
        if (!arrived.empty()) return take_arrived();
        switch (when_idle) {
            case WhenIdle::fail:
                throw NoMoreInput();
            case WhenIdle::escape:
                return KeyEvent{Key::Escape, 0, {}};
            case WhenIdle::nothing:
                break;
        }
        return std::nullopt;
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
    // A key already there, read by the next poll or wait, before any step.
    void key_arrived(Key k, Modifiers m = {}) { arrived.push_back(KeyEvent{k, 0, m}); }

  private:
    std::optional<InputEvent> take_arrived() {
        if (arrived.empty()) return std::nullopt;
        InputEvent e = arrived.front();
        arrived.pop_front();
        return e;
    }
};

// The window system on a backend that answers an idle wait with Esc, for the length of a test.
class WindowSystemFixture {
  public:
    WindowSystemFixture() { start_window_system(backend); }
    ~WindowSystemFixture() { stop_window_system(); }
    WindowSystemFixture(const WindowSystemFixture&) = delete;
    WindowSystemFixture& operator=(const WindowSystemFixture&) = delete;
    // Dispatches every queued message; returns true when WM_QUIT was among them.
    bool pump() {
        MSG msg;
        bool quit = false;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return quit;
    }
    FakeBackend backend{WhenIdle::escape};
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
