// What copying a disk shows the user. The setup program puts these on its copy progress dialog,
// its frame window and its message box; tests record them.
#pragma once

#include <string>

namespace kvt::installer {

// The lines of the copy progress dialog that a copy writes.
constexpr int disk_line = 4001;  // which disk is being copied
constexpr int file_line = 4003;  // which file, or which file failed

class DiskUi {
  public:
    virtual ~DiskUi() = default;

    // ProSetText(control, text).
    virtual void set_text(int control, const std::string& text) = 0;
    // ProSetBarRange(range), ProSetBarPos(position), ProDeltaPos(delta).
    virtual void set_bar_range(unsigned range) = 0;
    virtual void set_bar_pos(unsigned position) = 0;
    virtual void delta_pos(unsigned delta) = 0;

    // The copy keeps the mouse and shows the hourglass while it runs: SetCapture(frame window),
    // then hSaveCursor = SetCursor(hHourCursor).
    virtual void begin_wait() = 0;
    // SetCursor(hSaveCursor), then ReleaseCapture().
    virtual void end_wait() = 0;

    // A message box through the message box object.
    virtual void show_message(const std::string& text) = 0;
};

}  // namespace kvt::installer
