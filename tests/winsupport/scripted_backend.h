// A backend for tests: input comes from a queue the test fills, transcript lines are kept.
#pragma once

#include <kvt/backend.h>
#include <kvt/user.h>

#include <deque>
#include <string>
#include <vector>

namespace kvt::test {

class ScriptedBackend : public Backend {
public:
    CellSize initial_size() override { return {80, 30}; }
    void present(Surface& surface) override { surface.clear_changes(); }
    std::optional<InputEvent> poll_input() override { return take(); }
    std::optional<InputEvent> wait_input(std::optional<std::chrono::milliseconds>) override {
        // A test that waits with nothing queued has a bug; Esc ends any modal loop it is in.
        if (input.empty()) return KeyEvent{Key::Escape, 0, {}};
        return take();
    }
    void record(std::string_view line) override { transcript.emplace_back(line); }

    void key(Key k, Modifiers mods = {}) { input.push_back(KeyEvent{k, 0, mods}); }

    std::deque<InputEvent> input;
    std::vector<std::string> transcript;

private:
    std::optional<InputEvent> take() {
        if (input.empty()) return std::nullopt;
        InputEvent e = input.front();
        input.pop_front();
        return e;
    }
};

// The window system on a scripted backend for the length of a test.
class WindowSystemFixture {
public:
    WindowSystemFixture() { start_window_system(backend); }
    ~WindowSystemFixture() { stop_window_system(); }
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
    ScriptedBackend backend;
};

}  // namespace kvt::test
