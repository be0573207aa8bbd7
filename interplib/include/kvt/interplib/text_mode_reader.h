// Reads a byte source the way a text-mode file read delivers it: a carriage return followed by
// a line feed becomes one line feed, a lone carriage return stays, and a Ctrl-Z byte ends the
// data. Each read takes at most one buffer's worth of raw bytes before the conversion.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <span>

namespace kvt::interplib {

class TextModeReader {
  public:
    // Reads up to `size` raw bytes into `buffer`: the count, 0 at the end, negative on failure.
    using Source = ssize_t (*)(void* context, unsigned char* buffer, std::size_t size);

    TextModeReader(Source source, void* context) : source_{source}, context_{context} {}

    // Fills `buffer` with at most buffer.size() raw bytes and converts them in place. Returns
    // the number of bytes delivered, 0 once the data has ended, negative if the source failed.
    ssize_t read(std::span<unsigned char> buffer);

  private:
    // A carriage return that ended one read is decided by the byte after it; when that byte is
    // not a line feed it is kept here and starts the next read.
    int held_byte_{-1};
    bool ended_{false};
    Source source_;
    void* context_;
};

}  // namespace kvt::interplib
