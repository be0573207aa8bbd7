// Preloaded (LD_PRELOAD) into a program under test: raises a signal just before the Nth write()
// to a file whose path holds a given text, so that a test can kill, interrupt or stop the real
// process at a write of its choosing.
//
//   KVT_FAULT_PATH=text  KVT_FAULT_AT_WRITE=N  KVT_FAULT_SIGNAL=number
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using write_function = ssize_t (*)(int, const void*, size_t);

bool names(int fd, const char* text) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0) return false;
    target[length] = '\0';
    return std::strstr(target, text) != nullptr;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    static const auto real = reinterpret_cast<write_function>(::dlsym(RTLD_NEXT, "write"));
    static const char* path = std::getenv("KVT_FAULT_PATH");
    static const int at =
        std::getenv("KVT_FAULT_AT_WRITE") ? std::atoi(std::getenv("KVT_FAULT_AT_WRITE")) : 0;
    static const int signal =
        std::getenv("KVT_FAULT_SIGNAL") ? std::atoi(std::getenv("KVT_FAULT_SIGNAL")) : 0;
    static int seen = 0;
    if (path && at > 0 && signal > 0 && names(fd, path) && ++seen == at) std::raise(signal);
    return real(fd, buffer, count);
}
