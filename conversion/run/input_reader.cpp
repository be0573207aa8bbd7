/*
 * Reads a file through one block: read() copies bytes out, view() lends them in place, and seek()
 * moves within the bytes held where it can. The block is a read area with slack in front, so that
 * bytes still unread can be moved ahead of the next ones without a gap. start() comes first; from
 * then on block_offset_ is the file offset of the byte at base_, and position_ counts from base_.
 */
#include <kvt/conversion/input_reader.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kvt::conversion {

namespace {
std::size_t round_up_to_page(std::size_t n) {
    return (n + AlignedBlock::alignment - 1) / AlignedBlock::alignment * AlignedBlock::alignment;
}
}  // namespace

InputReader::InputReader(std::size_t block_size, std::size_t max_view)
    : slack_(round_up_to_page(std::max<std::size_t>(max_view, 1))),
      block_size_(std::max<std::size_t>({block_size, max_view, 1})),
      block_(slack_ + block_size_),
      base_(slack_) {}

void InputReader::start(HFILE file) {
    file_ = file;
    block_offset_ = 0;
    base_ = slack_;
    length_ = 0;
    position_ = 0;
    at_end_ = false;
    failed_ = false;
}

bool InputReader::refill() {
    if (at_end_ || failed_) return false;
    // The kept bytes end where the read area starts, which stays page-aligned.
    const std::size_t kept = std::min(length_ - position_, slack_);
    // With slack_ 4096 and 100 bytes unread, they move to 3996, which becomes base_, and the read
    // continues at 4096.
    const std::size_t from = base_ + length_ - kept;
    std::memmove(block_.data() + slack_ - kept, block_.data() + from, kept);
    block_offset_ += length_ - kept;
    base_ = slack_ - kept;
    length_ = kept;
    position_ = 0;
    const UINT got = _lread(file_, block_.data() + slack_, static_cast<UINT>(block_size_));
    if (got == static_cast<UINT>(HFILE_ERROR)) {
        failed_ = true;
        return false;
    }
    length_ += got;
    if (got < block_size_) at_end_ = true;
    return got > 0;
}

std::size_t InputReader::read(char* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        if (position_ == length_ && !refill()) break;
        const std::size_t n = std::min(count - done, length_ - position_);
        std::memcpy(out + done, block_.data() + base_ + position_, n);
        position_ += n;
        done += n;
    }
    return done;
}

std::span<const char> InputReader::view(std::size_t count) {
    if (count > slack_) throw std::length_error("a view longer than the reader keeps");
    // One refill is enough for a count up to max_view, as block_size_ is no smaller. It overwrites
    // the block, so spans lent earlier no longer hold.
    if (length_ - position_ < count) refill();
    const std::size_t n = std::min(count, length_ - position_);
    const char* at = block_.data() + base_ + position_;
    position_ += n;
    return {at, n};
}

void InputReader::seek(std::uint64_t offset) {
    // The file itself stands at the end of the held bytes, so the next refill still follows on.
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
    base_ = slack_;
    length_ = 0;
    position_ = 0;
    at_end_ = false;
}

}  // namespace kvt::conversion
