#include "terminal_guard.h"

#include <gtest/gtest.h>

#include <csignal>

namespace kvt::terminal {
namespace {

void program_handler(int) {}
void later_handler(int) {}

using Handler = void (*)(int);

Handler handler_of(int sig) {
    struct sigaction current {};
    sigaction(sig, nullptr, &current);
    return current.sa_handler;
}

void set_handler(int sig, Handler handler) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

// The guard takes only the signals nobody handles, and gives back only what is still its own:
// a program's own handlers (a floating-point recovery, say) must survive the terminal.
TEST(TerminalGuard, LeavesTheProgramsOwnSignalHandlersAlone) {
    set_handler(SIGTERM, program_handler);
    set_handler(SIGHUP, SIG_DFL);
    set_handler(SIGQUIT, SIG_DFL);

    guard::install();
    EXPECT_EQ(handler_of(SIGTERM), program_handler);
    EXPECT_NE(handler_of(SIGHUP), SIG_DFL);
    EXPECT_NE(handler_of(SIGQUIT), SIG_DFL);

    set_handler(SIGHUP, later_handler);  // the program takes a signal after the guard did
    guard::uninstall();
    EXPECT_EQ(handler_of(SIGTERM), program_handler);
    EXPECT_EQ(handler_of(SIGHUP), later_handler);
    EXPECT_EQ(handler_of(SIGQUIT), SIG_DFL);

    set_handler(SIGTERM, SIG_DFL);
    set_handler(SIGHUP, SIG_DFL);
}

}  // namespace
}  // namespace kvt::terminal
