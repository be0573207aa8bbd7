/*
 * Passes progress texts and bar values on to the shared progress dialog, cut to 16 bits where they
 * are numbers; with no dialog open they have no effect.
 */
#include <kvt/installer_ui/progress_disk_ui.h>

#include <kvt/installer_ui/progress.h>

namespace kvt::installer {

void ProgressDiskUi::set_text(int control, const std::string& text) {
    ProSetText(control, text.c_str());
}

void ProgressDiskUi::set_bar_range(unsigned range) {
    ProSetBarRange(static_cast<WORD>(range));
}
void ProgressDiskUi::set_bar_pos(unsigned position) {
    ProSetBarPos(static_cast<WORD>(position));
}
void ProgressDiskUi::delta_pos(unsigned delta) {
    ProDeltaPos(static_cast<WORD>(delta));
}

// Pair each call with end_wait: a second begin would overwrite the saved cursor with the
// hourglass.
void ProgressDiskUi::begin_wait() {
    SetCapture(frame_);
    saved_cursor_ = SetCursor(hour_cursor_);
}

void ProgressDiskUi::end_wait() {
    SetCursor(saved_cursor_);
    ReleaseCapture();
}

void ProgressDiskUi::show_message(const std::string& text) {
    if (message_) message_(text);
}

}  // namespace kvt::installer
