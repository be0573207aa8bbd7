// Positioned reads and file facts for work spread over threads.
#include "machine_state.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace kvt {

namespace {

// The open-file table is only read here: threads that read a file while the program's own
// thread opens or closes none can share it.
int descriptor_of(HFILE file) {
    const auto& files = detail::machine().open_files;
    auto it = files.find(file);
    return it == files.end() ? -1 : it->second;
}

}  // namespace

UINT read_file_at(HFILE file, void* buffer, UINT count, unsigned long long offset) {
    const int fd = descriptor_of(file);
    if (fd < 0 || (!buffer && count)) return static_cast<UINT>(HFILE_ERROR);
    auto* out = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return static_cast<UINT>(HFILE_ERROR);
        }
        if (n == 0) break;
        done += static_cast<UINT>(n);
    }
    return done;
}

long long regular_file_length(HFILE file) {
    const int fd = descriptor_of(file);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

unsigned available_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n ? n : 1;
}

}  // namespace kvt
