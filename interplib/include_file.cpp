// C_INCLUDE: copies an include file into a file the caller has open.
#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstring>

#include <kvt/interplib/text_mode_reader.h>
#include "kvtlib1.h"

namespace {

// Raw reads of this size, before the line-end conversion.
constexpr std::size_t kCopyBufferSize = 500;

ssize_t read_descriptor(void* context, unsigned char* buffer, std::size_t size) {
    const int fd = *static_cast<const int*>(context);
    ssize_t got;
    do {
        got = ::read(fd, buffer, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

bool write_all(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

extern "C" void C_INCLUDE(int fd, const char* name) {
    // A longer name is refused rather than cut: a cut name would open some other file.
    if (::strnlen(name, KVTLIB1_INCLUDE_NAME_MAX + 1) > KVTLIB1_INCLUDE_NAME_MAX) return;

    int input;
    do {
        input = ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (input < 0 && errno == EINTR);
    if (input < 0) return;

    // Everything lives on this call's stack, so calls from several threads do not meet.
    kvt::interplib::TextModeReader reader{read_descriptor, &input};
    std::array<unsigned char, kCopyBufferSize> buffer;
    for (;;) {
        const ssize_t delivered = reader.read(buffer);
        if (delivered <= 0) break;
        // A failed write ends the copy: carrying on would leave a gap inside the output.
        if (!write_all(fd, buffer.data(), static_cast<std::size_t>(delivered))) break;
    }
    ::close(input);
}
