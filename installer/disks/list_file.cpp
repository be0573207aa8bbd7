/*
 * Splits a stream of bytes into file names. next() takes one character at a time and calls fill()
 * when the buffer is used up. Position and state stay in the reader between calls, so a name may
 * span two pieces.
 */
#include <kvt/installer_disks/list_file.h>

#include <kvt/kernel.h>

#include <algorithm>

namespace kvt::installer {

namespace {
// Lists are read in pieces rather than byte by byte; the names come out the same.
constexpr std::size_t read_size = 512;
constexpr char carriage_return = '\r';
constexpr char line_feed = '\n';
}  // namespace

ListNameReader::ListNameReader(Source source) : source_(std::move(source)), buffer_(read_size) {}

bool ListNameReader::fill() {
    // Once the source has reported its end or an error, it isn't called again.
    if (state_ != State::reading) return false;
    long got = source_(buffer_.data(), buffer_.size());
    if (got <= 0) {
        state_ = got == 0 ? State::at_end : State::failed;
        return false;
    }
    pos_ = 0;
    end_ = std::min(static_cast<std::size_t>(got), buffer_.size());
    return true;
}

std::optional<ListName> ListNameReader::next() {
    for (;;) {
        ListName name;
        std::size_t length = 0;  // characters of the line, kept or not
        bool ended_by_cr = false;
        for (;;) {
            if (pos_ == end_ && !fill()) break;
            char c = buffer_[pos_++];
            if (c == line_feed) continue;
            if (c == carriage_return) {
                ended_by_cr = true;
                break;
            }
            // Counting goes on past the limit: a line of 60 characters keeps 59 and is marked
            // overlong.
            if (length++ < list_name_limit) name.text += c;
        }
        if (!ended_by_cr && state_ == State::failed) return std::nullopt;
        // A last line without a carriage return still counts; the next call then finds nothing and
        // ends.
        if (length >= 2) {
            name.overlong = length > list_name_limit;
            return name;
        }
        if (!ended_by_cr) return std::nullopt;
    }
}

ListNameReader read_list_names(HFILE list) {
    return ListNameReader([list](char* buffer, std::size_t size) -> long {
        UINT got = _lread(list, buffer, static_cast<UINT>(size));
        return got == static_cast<UINT>(HFILE_ERROR) ? -1 : static_cast<long>(got);
    });
}

std::vector<ListName> list_names(std::string_view bytes) {
    // Each call drops what it copied from the lambda's own view; once that is empty, 0 marks the
    // end.
    ListNameReader reader([bytes](char* buffer, std::size_t size) mutable -> long {
        std::size_t n = std::min(size, bytes.size());
        std::copy_n(bytes.data(), n, buffer);
        bytes.remove_prefix(n);
        return static_cast<long>(n);
    });
    std::vector<ListName> names;
    while (auto name = reader.next()) names.push_back(std::move(*name));
    return names;
}

}  // namespace kvt::installer
