#include <kvt/conversion/input_reader.h>

#include <algorithm>
#include <cstring>

namespace kvt::conversion {

InputReader::InputReader(std::size_t block_size) : block_(std::max<std::size_t>(block_size, 1)) {}

void InputReader::start(HFILE file) {
    file_ = file;
    block_offset_ = 0;
    length_ = 0;
    position_ = 0;
    at_end_ = false;
    failed_ = false;
}

bool InputReader::refill() {
    if (at_end_ || failed_) return false;
    block_offset_ += length_;
    length_ = 0;
    position_ = 0;
    const UINT got = _lread(file_, block_.data(), static_cast<UINT>(block_.size()));
    if (got == static_cast<UINT>(HFILE_ERROR)) {
        failed_ = true;
        return false;
    }
    length_ = got;
    if (got < block_.size()) at_end_ = true;
    return got > 0;
}

std::size_t InputReader::read(char* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        if (position_ == length_ && !refill()) break;
        const std::size_t n = std::min(count - done, length_ - position_);
        std::memcpy(out + done, block_.data() + position_, n);
        position_ += n;
        done += n;
    }
    return done;
}

void InputReader::seek(std::uint64_t offset) {
    if (offset >= block_offset_ && offset <= block_offset_ + length_) {
        position_ = static_cast<std::size_t>(offset - block_offset_);
        return;
    }
    if (failed_) return;
    if (_llseek(file_, static_cast<long>(offset), 0) < 0) {
        failed_ = true;
        return;
    }
    block_offset_ = offset;
    length_ = 0;
    position_ = 0;
    at_end_ = false;
}

}  // namespace kvt::conversion
