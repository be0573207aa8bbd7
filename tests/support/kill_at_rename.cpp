// Loaded with LD_PRELOAD, kills the process as `kill -9` would at a chosen replacement of a
// file, so tests can interrupt the real program at a point of their choosing.
//
//   KVT_FAULT_FILE=NAME   watch rename() calls whose new name ends in /NAME
//   KVT_FAULT_KILL_AT=N   SIGKILL at the Nth of them, before the rename is done (unset: never)
//   KVT_FAULT_LOG=PATH    append one line per watched rename (to count them in a first run)
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

bool names_file(const char* path, const char* name) {
    const char* slash = std::strrchr(path, '/');
    return std::strcmp(slash ? slash + 1 : path, name) == 0;
}

void log_line(const char* from, const char* to) {
    const char* log = std::getenv("KVT_FAULT_LOG");
    if (!log) return;
    int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    for (const char* part : {from, " ", to, "\n"})
        if (::write(fd, part, std::strlen(part)) < 0) break;
    ::close(fd);
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const Rename real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    static int seen = 0;
    const char* name = std::getenv("KVT_FAULT_FILE");
    if (name && to && names_file(to, name)) {
        ++seen;
        log_line(from, to);
        const char* kill_at = std::getenv("KVT_FAULT_KILL_AT");
        if (kill_at && std::atoi(kill_at) == seen) ::raise(SIGKILL);
    }
    return real(from, to);
}
