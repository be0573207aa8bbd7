/*
 * Turns a second press of the same button at the same place within the interval into a double
 * click, then forgets it, so a third press starts afresh.
 */
#include <kvt/terminal/double_click.h>

namespace kvt::terminal {

MouseEvent DoubleClickDetector::take(MouseEvent event, Clock::time_point when) {
    if (event.action != MouseAction::Press) return event;
    if (last_press_ && last_press_->button == event.button && last_press_->at == event.at &&
        when - last_press_->when <= interval_) {
        last_press_.reset();
        event.action = MouseAction::DoubleClick;
        return event;
    }
    last_press_ = Press{event.button, event.at, when};
    return event;
}

}  // namespace kvt::terminal
