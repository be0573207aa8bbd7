/*
 * Collects converted records in one block and hands them to the file with _lwrite when the block
 * is flushed. start() must set the handle first, and finish() writes the remainder and tells
 * whether every write succeeded; one failure sticks until the next start().
 */
#include <kvt/pricefile/price_file_writer.h>

#include <algorithm>

namespace kvt::conversion {

PriceFileWriter::PriceFileWriter(std::size_t block_size)
    : block_(std::max(block_size, largest_record_size)) {}

void PriceFileWriter::start(HFILE file) {
    file_ = file;
    pending_ = 0;
    flushed_ = 0;
    failed_ = file == HFILE_ERROR;
}

void PriceFileWriter::flush() {
    if (pending_ == 0) return;
    if (!failed_) {
        const UINT written = _lwrite(file_, block_.data(), static_cast<UINT>(pending_));
        // An error return and a short count both differ from pending_, so this one test catches
        // both.
        if (written != pending_) failed_ = true;
    }
    // Bytes are counted even after a failure.
    flushed_ += pending_;
    pending_ = 0;
}

void PriceFileWriter::append_block(const char* bytes, std::size_t count) {
    if (count == 0) return;
    flush();
    // In pieces of a block, as append() writes them: a large write gains nothing more.
    for (std::size_t done = 0; done < count && !failed_;) {
        const std::size_t piece = std::min(count - done, block_.size());
        const UINT written = _lwrite(file_, bytes + done, static_cast<UINT>(piece));
        if (written != piece) failed_ = true;
        done += piece;
    }
    flushed_ += count;
}

bool PriceFileWriter::finish() {
    flush();
    file_ = HFILE_ERROR;
    return !failed_;
}

}  // namespace kvt::conversion
