// Which copy of a program this is, across processes: one lock file per instance number.
#include <kvt/kernel.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <system_error>

namespace kvt {

// Gives each running copy of a program the lowest number from 1 to 999 whose lock file it can
// lock. The InstanceLock owns the open descriptor, and a move leaves -1 and 0 behind so that just
// one object closes it. Closing it, or the end of the process, frees the number.
InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_), number_(other.number_) {
    other.fd_ = -1;
    other.number_ = 0;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        number_ = other.number_;
        other.fd_ = -1;
        other.number_ = 0;
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

InstanceLock acquire_instance(std::string_view program) {
    const auto dir = kvt_home() / "run";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec))
        throw PlatformError("cannot create directory " + dir.string());
    for (int n = 1; n < 1000; ++n) {
        const auto path = dir / (std::string(program) + "." + std::to_string(n) + ".lock");
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) throw PlatformError("cannot open lock file " + path.string());
        // A held lock fails at once instead of waiting: with 1 and 2 taken, the next copy gets 3.
        // A file left behind does not matter, only its lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            InstanceLock lock;
            lock.fd_ = fd;
            lock.number_ = n;
            return lock;
        }
        ::close(fd);
    }
    throw PlatformError("too many running copies of " + std::string(program));
}

}  // namespace kvt
