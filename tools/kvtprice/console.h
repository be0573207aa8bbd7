// What kvtprice says on standard error: messages with the file they concern, the overwrite
// question on a terminal, and a progress bar for long runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvtprice {

class Console {
  public:
    Console();

    // "kvtprice: SUBJECT: TEXT", or "kvtprice: TEXT" without a subject.
    void message(std::string_view subject, std::string_view text);

    // A line of the results on standard output, with the progress bar cleared from the
    // terminal first. Quiet: nothing.
    void result(std::string_view line);
    // Quiet: no results, no progress bar; messages still go to standard error.
    void set_quiet(bool quiet) { quiet_ = quiet; }
    bool quiet() const { return quiet_; }

    // True when questions can be asked: standard input and standard error are a terminal.
    bool interactive() const { return interactive_; }
    // Asks on the terminal; anything but an answer starting with y or Y is no.
    bool ask(std::string_view subject, std::string_view question);

    // Shows "done of total" bytes, the rate and the time left when standard error is a terminal
    // and the run is large; redrawn at most a few times a second, and cleared at the end.
    void start_progress(std::uint64_t total_bytes);
    void progress(std::uint64_t done_bytes);
    void end_progress();

  private:
    void clear_bar();
    void draw_bar(std::uint64_t done);

    bool interactive_ = false;
    bool bar_wanted_ = false;
    bool bar_shown_ = false;
    bool quiet_ = false;
    std::uint64_t total_ = 0;
    std::chrono::steady_clock::time_point started_{};
    std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace kvtprice
