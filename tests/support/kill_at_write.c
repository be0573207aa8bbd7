/* Kills the process in the middle of its Nth write into a directory, as a power switch or a
 * kill -9 would: loaded with LD_PRELOAD, it counts the write() and copy_file_range() calls whose
 * destination lies under KVT_KILL_DIR and, at call number KVT_KILL_AT_WRITE, lets part of that
 * write through and then raises SIGKILL. Without both variables it does nothing. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static long writes_seen;

/* Whether the write to `fd` is one to count, and the one to die in. */
static int dies_here(int fd) {
    const char* dir = getenv("KVT_KILL_DIR");
    const char* at = getenv("KVT_KILL_AT_WRITE");
    if (!dir || !at) return 0;
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return 0;
    target[n] = '\0';
    size_t len = strlen(dir);
    if (strncmp(target, dir, len) != 0 || (target[len] != '/' && target[len] != '\0')) return 0;
    return ++writes_seen == atol(at);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    static ssize_t (*real)(int, const void*, size_t);
    if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (dies_here(fd)) {
        if (count > 1) real(fd, buffer, count / 2);
        raise(SIGKILL);
    }
    return real(fd, buffer, count);
}

ssize_t copy_file_range(int in, off_t* in_offset, int out, off_t* out_offset, size_t count,
                        unsigned flags) {
    static ssize_t (*real)(int, off_t*, int, off_t*, size_t, unsigned);
    if (!real)
        real = (ssize_t(*)(int, off_t*, int, off_t*, size_t, unsigned))dlsym(RTLD_NEXT,
                                                                             "copy_file_range");
    if (dies_here(out)) {
        real(in, in_offset, out, out_offset, 4096, flags);
        raise(SIGKILL);
    }
    return real(in, in_offset, out, out_offset, count, flags);
}
