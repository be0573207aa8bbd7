// Appends records to an open price file in large blocks.
//
// Records are collected in memory and written when the block is full and when the file is
// finished, so a conversion makes one write per block instead of one per record. Everything
// appended is in the file, in order, once flush() has returned.
#pragma once

#include <kvt/kernel.h>
#include <kvt/pricefile/aligned_block.h>
#include <kvt/pricefile/record_buffers.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace kvt::conversion {

class PriceFileWriter {
  public:
    static constexpr std::size_t default_block_size = 128 * 1024;

    explicit PriceFileWriter(std::size_t block_size = default_block_size);

    // Starts appending to `file` (not owned: the caller closes it after finish()).
    void start(HFILE file);
    // Writes what is pending; true when every byte appended since start() reached the file.
    bool finish();

    void append(const unsigned char* bytes, std::size_t count) {
        if (pending_ + count > block_.size()) flush();
        char* to = block_.data() + pending_;
        // Records come one at a time: a copy of a known size is a few moves, not a call.
        switch (count) {
            case daily_record_size:
                std::memcpy(to, bytes, daily_record_size);
                break;
            case minute_record_size:
                std::memcpy(to, bytes, minute_record_size);
                break;
            case tick_record_size:
                std::memcpy(to, bytes, tick_record_size);
                break;
            default:
                std::memcpy(to, bytes, count);
                break;
        }
        pending_ += count;
    }

    // Appends many records at once, written straight from `bytes` after what is pending.
    void append_block(const char* bytes, std::size_t count);
    // What is appended and not yet written. A writer started on no file (HFILE_ERROR) with a
    // block large enough for everything appended to it keeps it all here, in memory.
    std::span<const char> pending() const { return {block_.data(), pending_}; }

    // Writes the pending block now. A failed write is remembered; later appends are dropped.
    void flush();
    bool failed() const { return failed_; }
    // Bytes appended since start(), written or pending.
    std::uint64_t bytes_appended() const { return flushed_ + pending_; }

  private:
    AlignedBlock block_;
    std::size_t pending_ = 0;
    std::uint64_t flushed_ = 0;
    HFILE file_ = HFILE_ERROR;
    bool failed_ = false;
};

// Appends the buffer of `kind` (40, 28 or 16 bytes) to the output.
inline void append_record(const RecordBuffers& buffers, PeriodKind kind, PriceFileWriter& output) {
    auto record = buffers.record(kind);
    output.append(record.data(), record.size());
}

}  // namespace kvt::conversion
