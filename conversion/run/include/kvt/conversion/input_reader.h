// Reads an open input file through a large read-ahead block.
//
// The conversions take small chunks (50 records, or 10,000 bytes) so that a step stays short;
// reading each chunk with its own call to the file system would cost more than converting it.
// The reader fetches large blocks and hands out the chunks from memory, in place when asked:
// the bytes not yet handed out move in front of the next block, so a chunk is always one run
// of memory. Seeks inside the block are free; others go to the file.
#pragma once

#include <kvt/kernel.h>
#include <kvt/pricefile/aligned_block.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace kvt::conversion {

class InputReader {
  public:
    static constexpr std::size_t default_block_size = 256 * 1024;
    // The largest run view() hands out whole.
    static constexpr std::size_t default_max_view = 64 * 1024;

    explicit InputReader(std::size_t block_size = default_block_size,
                         std::size_t max_view = default_max_view);

    // Starts reading `file` (not owned) from its current position, taken as offset 0.
    void start(HFILE file);
    // Copies up to `count` bytes to `out`; returns how many. Fewer than `count` means the end
    // of the file, or a read error (then failed() is true).
    std::size_t read(char* out, std::size_t count);
    // Hands out the next `count` bytes (at most max_view) where they lie; fewer at the end of
    // the file or after a read error, as read() does. They stay valid until the next call.
    std::span<const char> view(std::size_t count);
    // Moves to `offset` from the start of the file.
    void seek(std::uint64_t offset);
    bool failed() const { return failed_; }

  private:
    // Keeps the bytes not yet handed out and reads the next block behind them.
    bool refill();

    std::size_t slack_;  // room in front of the read area for the bytes kept
    std::size_t block_size_;
    AlignedBlock block_;
    HFILE file_ = HFILE_ERROR;
    std::uint64_t block_offset_ = 0;  // file offset of block_[base_]
    std::size_t base_ = 0;            // where the valid bytes start in block_
    std::size_t length_ = 0;          // valid bytes from base_
    std::size_t position_ = 0;        // next byte to hand out, from base_
    bool at_end_ = false;
    bool failed_ = false;
};

}  // namespace kvt::conversion
