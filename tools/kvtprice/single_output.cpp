/*
 * Gives one output file a private, locked work directory beside it, so a finished file can be
 * renamed into place. SingleOutput::make first sweeps out directories whose lock is free, then
 * creates and locks its own; the object holds that lock until its destructor removes the
 * directory. Standard input can be copied into the directory as a regular file, and place moves
 * the result onto the output name.
 */
#include "single_output.h"

#include <kvt/interrupts.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace fs = std::filesystem;

namespace kvtprice {

namespace {
// What the engine calls standard input: its price file becomes STDIN___.<kind><period>.
constexpr const char* standard_input_name = "STDIN";
constexpr const char* work_prefix = ".kvtprice-";

// A private directory is held by an advisory lock for as long as its run lives; one whose lock
// is free was left by a run that was killed, and goes.
void remove_abandoned_work_dirs(const fs::path& dir) {
    // Errors go to ec and are not reported: a directory that cannot be listed or removed does not
    // stop the new run.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(work_prefix, 0) != 0 || !entry.is_directory(ec)) continue;
        // The lock belongs to the open file description, so O_CLOEXEC keeps an executed child
        // program from inheriting it and holding the directory after this run ends.
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        // LOCK_NB makes a directory in use fail at once instead of waiting for its run. The
        // removal happens while the lock is held.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) fs::remove_all(entry.path(), ec);
        ::close(fd);
    }
}

// Makes and locks a fresh private directory in `dir`; -1 (errno set) when it cannot.
int make_locked_work_dir(const fs::path& dir, std::string& path) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        path = (dir / (std::string(work_prefix) + "XXXXXX")).string();
        if (!::mkdtemp(path.data())) return -1;
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return -1;
        // A directory deleted after it was opened can still be locked through its descriptor. A
        // link count of 0 reveals that, and the loop then makes another one.
        struct stat st;
        // Another run's sweep may have taken it between its making and its lock: then again.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    // A failed attempt may leave an unrelated errno, so a definite value is set for the caller's
    // message.
    errno = EAGAIN;
    return -1;
}
}  // namespace

std::optional<SingleOutput> SingleOutput::make(const fs::path& output, Console& console) {
    std::error_code ec;
    // A bare name such as prices.dat has an empty parent path; made absolute, it yields the
    // current directory.
    const fs::path absolute = fs::absolute(output, ec);
    const fs::path dir = absolute.parent_path();
    if (ec || !fs::is_directory(dir, ec)) {
        console.message(output.string(), "its directory does not exist");
        return std::nullopt;
    }
    remove_abandoned_work_dirs(dir);
    std::string path;
    const int lock = make_locked_work_dir(dir, path);
    if (lock < 0) {
        console.message(dir.string(),
                        std::string("cannot make a directory: ") + std::strerror(errno));
        return std::nullopt;
    }
    return SingleOutput(absolute, path, lock);
}

SingleOutput::SingleOutput(SingleOutput&& other) noexcept
    : output_(std::move(other.output_)), work_(std::move(other.work_)), lock_(other.lock_) {
    // An empty path and a lock of -1 make the destructor of the moved-from object do nothing, so
    // the directory and descriptor have one owner.
    other.work_.clear();
    other.lock_ = -1;
}

// The directory is removed before its lock is released, so the sweep of another run leaves it
// alone meanwhile.
SingleOutput::~SingleOutput() {
    if (!work_.empty()) {
        std::error_code ec;
        fs::remove_all(work_, ec);
    }
    if (lock_ >= 0) ::close(lock_);
}

std::optional<fs::path> SingleOutput::take_standard_input(Console& console) {
    const fs::path copy = work_ / standard_input_name;
    // O_EXCL refuses a name that already exists, so this can succeed only once per work directory
    // while the copy remains. Mode 0600 keeps the copy to its owner.
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        console.message("standard input", std::string("cannot be kept: ") + std::strerror(errno));
        return std::nullopt;
    }
    char block[1 << 16];
    bool ok = true;
    for (;;) {
        // Checked before each read, so a stop request is noticed between blocks and after a read
        // interrupted with EINTR.
        if (const int signal = kvt::interrupt_signal()) {
            console.message("standard input",
                            std::string(kvt::interrupt_name(signal)) +
                                ": stopped before its end; nothing was converted");
            ok = false;
            break;
        }
        const ssize_t got = ::read(0, block, sizeof block);
        // End of input. Empty standard input ends here on the first pass and yields an empty file,
        // not an error.
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;  // a signal to stop is seen above
            console.message("standard input",
                            std::string("cannot be read: ") + std::strerror(errno));
            ok = false;
            break;
        }
        // A write may take only part of the block: if 40000 of 65536 bytes go out, the next pass
        // writes the remaining 25536 from offset 40000.
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t put = ::write(fd, block + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) {
                console.message("standard input",
                                std::string("cannot be kept: ") + std::strerror(errno));
                ok = false;
            } else {
                done += put;
            }
        }
        if (!ok) break;
    }
    // Some file systems report a failed write only at close, so its result counts too. An earlier
    // error has already been reported and is not followed by a second message.
    if (::close(fd) != 0 && ok) {
        console.message("standard input", std::string("cannot be kept: ") + std::strerror(errno));
        ok = false;
    }
    if (!ok) return std::nullopt;
    return copy;
}

bool SingleOutput::place(const fs::path& made, Console& console) {
    std::error_code ec;
    // The work directory lies beside the output, so a file made there is normally renamed within
    // one file system, which replaces an existing output in one step.
    fs::rename(made, output_, ec);
    if (ec) {
        console.message(output_.string(), "cannot be written: " + ec.message());
        return false;
    }
    return true;
}

}  // namespace kvtprice
