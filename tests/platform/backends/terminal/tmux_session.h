// A real terminal for tests: a detached tmux server on a private socket, one pane running the
// program under test. Keys go in with send-keys, the screen comes out with capture-pane.
// Waiting is done by polling the screen until what is expected shows, within a time limit,
// so the tests neither sleep for fixed times nor hang.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvt::testing {

struct CommandResult {
    int status = -1;  // the exit status, or -1 when the command did not exit normally
    std::string output;
};

// Runs a program (looked up on PATH) with these arguments and collects its standard output.
CommandResult run_program(const std::vector<std::string>& argv);

// Quotes a word for the POSIX shell.
std::string shell_quote(std::string_view word);

class TmuxSession {
  public:
    // Starts the server with a pane of cols x rows running `shell_command` (through sh -c).
    // The pane stays open when the command ends, so its exit status and the terminal's state
    // can be inspected.
    TmuxSession(const std::string& shell_command, int cols, int rows);
    ~TmuxSession();  // kills the server
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // tmux key names ("F1", "S-F1", "M-a", "C-x", "Enter", "BTab") or plain text.
    void send_keys(const std::vector<std::string>& keys);
    // Bytes as they stand (escape sequences of the mouse, UTF-8 text).
    void send_literal(std::string_view bytes);
    void resize(int cols, int rows);
    // From now on what the program writes to the terminal also goes to `shell_command`.
    bool pipe_output(const std::string& shell_command);

    // The pane's text, one line per row, trailing blanks removed.
    std::vector<std::string> screen();
    // The same with the colours and attributes as escape sequences.
    std::string screen_with_attributes();
    // A tmux format of the pane ("#{cursor_x}", "#{pane_dead_status}").
    std::string format(std::string_view fmt);

    // Polls until `ready(screen)` holds; false when `limit` passes first.
    bool wait_until(const std::function<bool(const std::vector<std::string>&)>& ready,
                    std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Polls until the pane's format gives `value`.
    bool wait_for_format(std::string_view fmt, std::string_view value,
                         std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Some row holds `text`.
    bool wait_for_text(std::string_view text,
                       std::chrono::milliseconds limit = std::chrono::seconds(10));

    // The screen as one text, for failure messages.
    std::string dump();
    const std::string& directory() const { return directory_; }

  private:
    CommandResult tmux(std::vector<std::string> args);

    std::string directory_;
    std::string socket_;
    std::string config_;
};

}  // namespace kvt::testing
