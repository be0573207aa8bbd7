/*
 * Carries SIGWINCH from a signal handler to ordinary code through a non-blocking pipe; the handler
 * takes no context, so the write end and the previous action are file-level state that serves one
 * ResizeWatch at a time.
 */
#include "resize_watch.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace kvt::terminal {

namespace {

int write_end = -1;
struct sigaction previous_action {};

void on_resize(int) {
    // write() may change errno while the interrupted code is still about to read its own.
    int saved_errno = errno;
    char byte = 1;
    // The pipe does not block; a full pipe already says "changed".
    [[maybe_unused]] ssize_t n = ::write(write_end, &byte, 1);
    errno = saved_errno;
}

}  // namespace

ResizeWatch::ResizeWatch() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot create the resize pipe");
    read_end_ = ends[0];
    // Set before the handler is installed, so the first signal already finds the pipe.
    write_end = ends[1];
    struct sigaction ours {};
    ours.sa_handler = on_resize;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &ours, &previous_action);
}

ResizeWatch::~ResizeWatch() {
    struct sigaction current {};
    // A handler installed later by other code is left in place.
    if (sigaction(SIGWINCH, nullptr, &current) == 0 && current.sa_handler == on_resize)
        sigaction(SIGWINCH, &previous_action, nullptr);
    ::close(read_end_);
    ::close(write_end);
    write_end = -1;
}

bool ResizeWatch::take() {
    // Three signals before a call leave three bytes but give one true; the loop ends when the
    // empty pipe makes read() fail instead of wait.
    bool any = false;
    char buffer[64];
    while (::read(read_end_, buffer, sizeof buffer) > 0) any = true;
    return any;
}

}  // namespace kvt::terminal
