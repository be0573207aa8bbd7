#include <kvt/interplib/text_mode_reader.h>

namespace kvt::interplib {

namespace {

constexpr unsigned char kCarriageReturn = '\r';
constexpr unsigned char kLineFeed = '\n';
constexpr unsigned char kEndOfData = 0x1A;  // Ctrl-Z

}  // namespace

ssize_t TextModeReader::read(std::span<unsigned char> buffer) {
    if (ended_ || buffer.empty()) return 0;

    std::size_t raw = 0;
    if (held_byte_ >= 0) {
        buffer[raw++] = static_cast<unsigned char>(held_byte_);
        held_byte_ = -1;
    }
    if (raw < buffer.size()) {
        const ssize_t got = source_(context_, buffer.data() + raw, buffer.size() - raw);
        if (got < 0) {
            ended_ = true;
            return -1;
        }
        raw += static_cast<std::size_t>(got);
    }

    // Converts in place: the write position never passes the read position.
    std::size_t out = 0;
    for (std::size_t in = 0; in < raw; ++in) {
        const unsigned char byte = buffer[in];
        if (byte == kEndOfData) {
            ended_ = true;
            break;
        }
        if (byte != kCarriageReturn) {
            buffer[out++] = byte;
            continue;
        }
        if (in + 1 < raw) {
            if (buffer[in + 1] == kLineFeed) {
                buffer[out++] = kLineFeed;
                ++in;
            } else {
                buffer[out++] = kCarriageReturn;
            }
            continue;
        }
        // The carriage return is the last raw byte: look one byte ahead so that a pair split
        // between two reads still becomes one line feed.
        unsigned char next = 0;
        if (source_(context_, &next, 1) == 1) {
            if (next == kLineFeed) {
                buffer[out++] = kLineFeed;
                continue;
            }
            held_byte_ = next;
        }
        buffer[out++] = kCarriageReturn;
    }
    return static_cast<ssize_t>(out);
}

}  // namespace kvt::interplib
