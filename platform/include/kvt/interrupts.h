// Ctrl+C, SIGTERM and SIGHUP as a request to stop, for programs that must put their files in
// order first (remove a half-written temporary, say what was not done) instead of dying at once.
#pragma once

namespace kvt {

// From now on SIGINT, SIGTERM and SIGHUP are only noted (those ignored when the program started
// stay ignored). A call that waits (reading an answer from the terminal) returns early when one
// arrives.
void catch_interrupts();
// The signal that asked the program to stop, 0 while none has.
int interrupt_signal();
// "SIGINT", "SIGTERM", "SIGHUP".
const char* interrupt_name(int signal);
// The exit status that reports an interruption by `signal`: 128 + its number (130, 143, 129).
inline int interrupted_exit_status(int signal) {
    return 128 + signal;
}

}  // namespace kvt
