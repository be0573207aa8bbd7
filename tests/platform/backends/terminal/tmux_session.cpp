/*
 * Runs a private tmux server by starting one short tmux client per operation and reading what it
 * prints. The key, capture and format calls go through tmux(), which adds the socket and config
 * paths and hands the command line to run_program. The screen is not cached, so a query shows the
 * pane as it is at that moment, and the waiters simply repeat such queries. The constructor has to
 * create the directory first because the socket and config live in it, and the destructor stops
 * the server before removing it.
 */
#include "tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace kvt::testing {

CommandResult run_program(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out these actions in the order they were added, so the write end must be
    // copied to standard output before both pipe descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    // The pointers borrow the strings in argv, which outlive the spawn; the closing null marks the
    // end of the list.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held its own write end, the read loop below would never see end of file.
    close(out[1]);
    CommandResult result;
    if (spawned != 0) {
        close(out[0]);
        return result;
    }
    char buffer[4096];
    ssize_t n;
    // The output is drained before waitpid, since a child that fills the pipe would block in its
    // write and never exit.
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal leaves the status at -1, the same as a failed spawn.
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

// A quote inside the word closes the quoting, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'. An empty word becomes ''.
std::string shell_quote(std::string_view word) {
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

TmuxSession::TmuxSession(const std::string& shell_command, int cols, int rows) {
    // mkdtemp replaces the X's in place, so the path has to sit in a string that can be written
    // to.
    std::string base = std::filesystem::temp_directory_path() / "kvt-tmux-XXXXXX";
    if (mkdtemp(base.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = base;
    socket_ = directory_ + "/socket";
    config_ = directory_ + "/tmux.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // tmux reads it. Without a status line the pane has all the rows asked for.
    std::ofstream(config_) << "set -g status off\n"
                              "set -g remain-on-exit on\n"
                              "set -g history-limit 0\n";
    auto started = tmux({"new-session", "-d", "-x", std::to_string(cols), "-y",
                         std::to_string(rows), "-c", directory_, shell_command});
    if (started.status != 0) throw std::runtime_error("tmux new-session failed");
}

TmuxSession::~TmuxSession() {
    tmux({"kill-server"});
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

CommandResult TmuxSession::tmux(std::vector<std::string> args) {
    // A UTF-8 client and server, whatever locale the tests run in; the panes choose their own.
    args.insert(args.begin(), {"env", "LC_ALL=C.UTF-8", "tmux", "-S", socket_, "-f", config_});
    return run_program(args);
}

void TmuxSession::send_keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args{"send-keys"};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux(args);
}

// With -l tmux looks up no key names, so "Enter" would be typed as five letters.
void TmuxSession::send_literal(std::string_view bytes) {
    tmux({"send-keys", "-l", std::string(bytes)});
}

void TmuxSession::resize(int cols, int rows) {
    tmux({"resize-window", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

bool TmuxSession::pipe_output(const std::string& shell_command) {
    return tmux({"pipe-pane", "-O", shell_command}).status == 0;
}

std::vector<std::string> TmuxSession::screen() {
    std::string text = tmux({"capture-pane", "-p"}).output;
    std::vector<std::string> rows;
    std::size_t start = 0;
    // Blank lines stay as empty strings, so an index is a row number. The newline that ends the
    // text adds no row: "a\nb\n" gives two.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string row = text.substr(start, end - start);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        rows.push_back(row);
        start = end + 1;
    }
    return rows;
}

std::string TmuxSession::screen_with_attributes() {
    return tmux({"capture-pane", "-p", "-e"}).output;
}

std::string TmuxSession::format(std::string_view fmt) {
    std::string out = tmux({"display-message", "-p", std::string(fmt)}).output;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

bool TmuxSession::wait_until(const std::function<bool(const std::vector<std::string>&)>& ready,
                             std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so it gets at least one try even with a limit of
    // zero.
    for (;;) {
        if (ready(screen())) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The whole value must match, unlike wait_for_text, which looks for a part of a row.
bool TmuxSession::wait_for_format(std::string_view fmt, std::string_view value,
                                  std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (format(fmt) == value) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool TmuxSession::wait_for_text(std::string_view text, std::chrono::milliseconds limit) {
    return wait_until(
        [&](const std::vector<std::string>& rows) {
            for (const auto& row : rows)
                if (row.find(text) != std::string::npos) return true;
            return false;
        },
        limit);
}

// Takes a new capture, which may already differ from the one a failed wait last saw.
std::string TmuxSession::dump() {
    std::string out;
    for (const auto& row : screen()) out += row + "\n";
    return out;
}

}  // namespace kvt::testing
