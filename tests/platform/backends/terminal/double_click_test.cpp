/*
 * Plays scripted mouse events through a detector and checks the action each one comes back with. A
 * run is a list of steps, and one loop takes the runs in turn. The times are made up and passed in
 * with the events, so the test never has to wait.
 */
#include <kvt/terminal/double_click.h>

#include <gtest/gtest.h>

#include <vector>

namespace kvt::terminal {
namespace {

using namespace std::chrono_literals;

MouseEvent press(int col, int row, MouseButton button = MouseButton::Left) {
    return MouseEvent{MouseAction::Press, button, CellPos{col, row}, {}};
}

// `at` counts from the start of the run, not from the step before: presses at 100, 200 and 300 ms
// are 100 ms apart.
struct Step {
    MouseEvent event;
    std::chrono::milliseconds at;
    MouseAction expected;
};

TEST(DoubleClickDetector, CountsTwoQuickPressesOnOneCell) {
    MouseEvent release{MouseAction::Release, MouseButton::Left, CellPos{3, 4}, {}};
    const std::vector<std::vector<Step>> runs = {
        // A quick pair, with its releases passing unchanged.
        {{press(3, 4), 0ms, MouseAction::Press},
         {release, 50ms, MouseAction::Release},
         {press(3, 4), 200ms, MouseAction::DoubleClick},
         {release, 250ms, MouseAction::Release}},
        // Too slow: two single clicks.
        {{press(3, 4), 0ms, MouseAction::Press}, {press(3, 4), 501ms, MouseAction::Press}},
        // Another cell, another button: single clicks.
        {{press(3, 4), 0ms, MouseAction::Press}, {press(4, 4), 100ms, MouseAction::Press}},
        {{press(3, 4), 0ms, MouseAction::Press},
         {press(3, 4, MouseButton::Right), 100ms, MouseAction::Press}},
        // A third press starts a new pair.
        {{press(3, 4), 0ms, MouseAction::Press},
         {press(3, 4), 100ms, MouseAction::DoubleClick},
         {press(3, 4), 200ms, MouseAction::Press},
         {press(3, 4), 300ms, MouseAction::DoubleClick}},
    };
    for (std::size_t r = 0; r < runs.size(); ++r) {
        // A new detector for each run, because it carries the last press from call to call; a
        // shared one could let one run's presses affect the next.
        DoubleClickDetector detector;
        DoubleClickDetector::Clock::time_point start{};
        for (std::size_t i = 0; i < runs[r].size(); ++i) {
            const Step& s = runs[r][i];
            EXPECT_EQ(detector.take(s.event, start + s.at).action, s.expected)
                << "run " << r << " step " << i;
        }
    }
}

}  // namespace
}  // namespace kvt::terminal
