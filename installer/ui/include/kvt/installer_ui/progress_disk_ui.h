// What a disk copy shows, put on the copy progress dialog, the frame window's cursor and
// capture, and the program's message box.
#pragma once

#include <kvt/installer_disks/disk_ui.h>

#include <kvt/user.h>

#include <functional>
#include <string>

namespace kvt::installer {

class ProgressDiskUi : public DiskUi {
  public:
    using Message = std::function<void(const std::string& text)>;

    // `saved_cursor` is the program's hSaveCursor: the abort command restores it too.
    ProgressDiskUi(HWND frame, HCURSOR hour_cursor, HCURSOR& saved_cursor, Message message)
        : frame_(frame),
          hour_cursor_(hour_cursor),
          saved_cursor_(saved_cursor),
          message_(std::move(message)) {}

    void set_text(int control, const std::string& text) override;
    void set_bar_range(unsigned range) override;
    void set_bar_pos(unsigned position) override;
    void delta_pos(unsigned delta) override;
    void begin_wait() override;
    void end_wait() override;
    void show_message(const std::string& text) override;

  private:
    HWND frame_;
    HCURSOR hour_cursor_;
    HCURSOR& saved_cursor_;
    Message message_;
};

}  // namespace kvt::installer
