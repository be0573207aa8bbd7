// Copies between two open files inside the host kernel.
#include "machine_state.h"

#include <unistd.h>

#include <cerrno>

namespace kvt {

using detail::machine;

long copy_file_bytes(HFILE from, HFILE to, long count) {
    auto& files = machine().open_files;
    auto in = files.find(from), out = files.find(to);
    if (in == files.end() || out == files.end() || count < 0) return HFILE_ERROR;
    if (machine().fail_read_at >= 0) {
        count = detail::readable_before_damage(in->second, count);
        if (count < 0) return HFILE_ERROR;
    }
    for (;;) {
        ssize_t n = ::copy_file_range(in->second, nullptr, out->second, nullptr,
                                      static_cast<std::size_t>(count), 0);
        if (n >= 0) return static_cast<long>(n);
        switch (errno) {
            case EINTR:
                continue;
            case EXDEV:       // across file systems on an older host
            case EINVAL:      // a kind of file the host does not copy this way
            case EOPNOTSUPP:  // a file system that does not copy this way
            case ENOSYS:      // a host without the call
                return 0;
            default:
                return HFILE_ERROR;
        }
    }
}

}  // namespace kvt
