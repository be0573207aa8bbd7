// Learns of terminal size changes (SIGWINCH) in a way a poll() loop can wait for: the signal
// writes a byte to a pipe whose other end is polled along with the terminal.
#pragma once

namespace kvt::terminal {

class ResizeWatch {
  public:
    ResizeWatch();   // takes SIGWINCH
    ~ResizeWatch();  // gives it back
    ResizeWatch(const ResizeWatch&) = delete;
    ResizeWatch& operator=(const ResizeWatch&) = delete;

    // Becomes readable when the size changed.
    int fd() const { return read_end_; }
    // Empties the pipe; true when a change had been signalled.
    bool take();

  private:
    int read_end_ = -1;
};

}  // namespace kvt::terminal
