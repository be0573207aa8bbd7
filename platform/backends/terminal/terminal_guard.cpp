/*
 * One static record holds what is needed to undo the terminal's state, so the signal handler can
 * work without calling into the rest of the program. install() takes the signals and registers the
 * exit hook, arm() fills the record and raises its flag last, and restore_now() lowers the flag as
 * it acts, so the handler, the hook and a direct call restore once per arm(). uninstall() returns
 * the signals but leaves the exit hook registered, where it does nothing while unarmed.
 */
#include "terminal_guard.h"

#include <unistd.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace kvt::terminal::guard {

namespace {

constexpr std::array kSignals{SIGHUP, SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE, SIGSEGV, SIGTERM, SIGXCPU, SIGXFSZ, SIGSYS};

// Plain storage: the signal handler reads it and may not allocate or lock.
struct State {
    std::atomic<bool> armed{false};
    int terminal = -1;
    int output = -1;
    termios saved{};
    std::array<char, 512> reset{};
    std::size_t reset_length = 0;
    std::array<struct sigaction, kSignals.size()> previous{};
    std::array<bool, kSignals.size()> taken{};
    bool exit_hook = false;
};
State state;

void write_all(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        // Giving up quietly lets restore_now() go on to reset the terminal mode.
        if (n <= 0) return;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

void on_signal(int sig) {
    int saved_errno = errno;
    restore_now();
    // Hand the signal to what was there before us; it is delivered once this handler returns
    // (a fault signal also comes again by itself when the faulting instruction reruns).
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (kSignals[i] == sig && state.taken[i]) {
            sigaction(sig, &state.previous[i], nullptr);
            state.taken[i] = false;
        }
    }
    raise(sig);
    errno = saved_errno;
}

void at_exit() {
    restore_now();
}

}  // namespace

void install() {
    if (!state.exit_hook) {
        std::atexit(at_exit);
        state.exit_hook = true;
    }
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (state.taken[i]) continue;
        struct sigaction current {};
        if (sigaction(kSignals[i], nullptr, &current) != 0) continue;
        // With SA_SIGINFO the handler sits in another field, so the flag is tested first. An
        // ignored signal, such as SIGHUP under nohup, is not the default action and stays ignored.
        bool default_action = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
        if (!default_action) continue;
        struct sigaction ours {};
        ours.sa_handler = on_signal;
        sigemptyset(&ours.sa_mask);
        ours.sa_flags = 0;
        if (sigaction(kSignals[i], &ours, &state.previous[i]) == 0) state.taken[i] = true;
    }
}

void arm(int terminal, int output, const termios& saved, std::string_view reset) {
    // Off while the fields change, so a signal arriving here does not replay a half-written
    // record.
    state.armed = false;
    state.terminal = terminal;
    state.output = output;
    state.saved = saved;
    state.reset_length = std::min(reset.size(), state.reset.size());
    std::memcpy(state.reset.data(), reset.data(), state.reset_length);
    state.armed = true;
}

void disarm() {
    state.armed = false;
}

void uninstall() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (!state.taken[i]) continue;
        state.taken[i] = false;
        // A handler the program set since is the program's to keep.
        struct sigaction current {};
        if (sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler != on_signal)
            continue;
        sigaction(kSignals[i], &state.previous[i], nullptr);
    }
}

void restore_now() {
    if (!state.armed.exchange(false)) return;
    write_all(state.output, state.reset.data(), state.reset_length);
    // TCSADRAIN lets the reset bytes leave before the mode changes.
    tcsetattr(state.terminal, TCSADRAIN, &state.saved);
}

}  // namespace kvt::terminal::guard
