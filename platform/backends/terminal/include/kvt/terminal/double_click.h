// Terminals report single mouse presses only; a double click is two presses of the same button
// on the same cell in quick succession, as a desktop would count it.
#pragma once

#include <kvt/backend.h>

#include <chrono>
#include <optional>

namespace kvt::terminal {

class DoubleClickDetector {
  public:
    using Clock = std::chrono::steady_clock;

    explicit DoubleClickDetector(
        std::chrono::milliseconds interval = std::chrono::milliseconds(500))
        : interval_(interval) {}

    // Returns the event as the window system should see it: the second press of a pair becomes
    // a DoubleClick. A third press starts a new pair, as on the desktop.
    MouseEvent take(MouseEvent event, Clock::time_point when);

  private:
    struct Press {
        MouseButton button;
        CellPos at;
        Clock::time_point when;
    };
    std::chrono::milliseconds interval_;
    std::optional<Press> last_press_;
};

}  // namespace kvt::terminal
