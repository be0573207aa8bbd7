/*
 * Reads a price file of fixed-size records and condenses it into a limited number of bars.
 * read_series loads the file block by block; fold_block decodes each record, drops those without
 * usable prices or outside the requested dates, and passes the rest to a BarFolder. The folder
 * halves its bars by merging pairs whenever it is full, so memory stays bounded however long the
 * file is. Failures, including a file that yields no records, are reported as ChartError.
 */
#include <kvt/chart/chart_series.h>

#include <kvt/pricefile/aligned_block.h>
#include <kvt/pricefile/file_naming.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

namespace conv = kvt::conversion;

namespace kvtprice::chart {

namespace {

// memcpy reads the field without any demand on the alignment of record, in the byte order of the
// machine.
float single_at(const unsigned char* record, std::size_t offset) {
    float value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

std::int32_t int32_at(const unsigned char* record, std::size_t offset) {
    std::int32_t value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// Dates and times of daily and minute records are singles holding whole numbers.
std::int32_t whole(float value) {
    // Converting a float outside the range of int32 is undefined, so NaN, infinities and values
    // beyond 2e9 become 0 instead.
    if (!std::isfinite(value) || std::fabs(value) > 2e9f) return 0;
    return static_cast<std::int32_t>(value);
}

// A price field the conversion had no column for holds zero: the candle is drawn from the
// fields that were given instead of reaching down to zero.
bool complete_missing_prices(Bar& bar) {
    if (!std::isfinite(bar.open) || !std::isfinite(bar.high) || !std::isfinite(bar.low) ||
        !std::isfinite(bar.close))
        return false;
    if (bar.close == 0 && bar.open == 0 && bar.high == 0 && bar.low == 0) return false;
    // The order matters: close is settled first, open is filled from it, and high and low from
    // those two. With only high 12 and low 8 given, close and open both become 10.
    if (bar.close == 0) bar.close = bar.open != 0 ? bar.open : (bar.high + bar.low) / 2;
    if (bar.open == 0) bar.open = bar.close;
    if (bar.high == 0) bar.high = std::max(bar.open, bar.close);
    if (bar.low == 0) bar.low = std::min(bar.open, bar.close);
    if (!std::isfinite(bar.volume)) bar.volume = 0;
    return true;
}

inline bool complete_prices(Bar& bar) {
    // Nearly every record: four finite prices, none of them zero (the sum of four finite
    // singles is finite in double).
    const double sum = static_cast<double>(bar.open) + bar.high + bar.low + bar.close;
    if (std::isfinite(sum) && std::isfinite(bar.volume) && bar.open != 0 && bar.high != 0 &&
        bar.low != 0 && bar.close != 0) [[likely]]
        return true;
    return complete_missing_prices(bar);
}

// kind is a template argument, so the switch is settled at compile time and costs nothing per
// record. Returns false for a record that is to be skipped.
template <conv::PeriodKind kind>
inline bool decode(const unsigned char* r, Bar& bar) {
    switch (kind) {
        case conv::PeriodKind::daily:
        case conv::PeriodKind::minute:
            bar.first.date = whole(single_at(r, 0));
            bar.first.time = kind == conv::PeriodKind::minute ? whole(single_at(r, 24)) : 0;
            bar.open = single_at(r, 4);
            bar.high = single_at(r, 8);
            bar.low = single_at(r, 12);
            bar.close = single_at(r, 16);
            bar.volume = single_at(r, 20);
            break;
        case conv::PeriodKind::tick:
            bar.first.date = int32_at(r, 0);
            bar.first.time = int32_at(r, 4);
            // A tick has a single price, which serves as all four.
            bar.open = bar.high = bar.low = bar.close = single_at(r, 8);
            bar.volume = int32_at(r, 12);
            break;
        case conv::PeriodKind::none:
            return false;
    }
    // A single record begins and ends at the same stamp; merging bars is what widens the span.
    bar.last = bar.first;
    return complete_prices(bar);
}

// Folds the records of one block that fall into the range; returns how many did.
template <conv::PeriodKind kind>
std::uint64_t fold_block(const unsigned char* block, std::size_t bytes,
                         const SeriesRequest& request, BarFolder& folder) {
    constexpr std::size_t size = kind == conv::PeriodKind::daily    ? conv::daily_record_size
                                 : kind == conv::PeriodKind::minute ? conv::minute_record_size
                                                                    : conv::tick_record_size;
    // Both bounds are inclusive, and a missing one becomes the extreme int32 value so that the
    // test in the loop needs no special case.
    const std::int32_t start = request.start.value_or(INT32_MIN);
    const std::int32_t stop = request.stop.value_or(INT32_MAX);
    std::uint64_t folded = 0;
    for (std::size_t at = 0; at + size <= bytes; at += size) {
        Bar bar;
        if (!decode<kind>(block + at, bar)) continue;
        if (bar.first.date < start || bar.first.date > stop) continue;
        folder.add(bar);
        ++folded;
    }
    return folded;
}

const char* kind_word(conv::PeriodKind kind) {
    switch (kind) {
        case conv::PeriodKind::daily:
            return "daily";
        case conv::PeriodKind::minute:
            return "minute";
        default:
            return "tick";
    }
}

// Closes the descriptor on each way out of read_series, including the throws; a failed open leaves
// a negative fd, which is skipped.
struct FileCloser {
    int fd;
    ~FileCloser() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// The limit is rounded down to an even number, 101 to 100, and is at least 2, so that push_pending
// can merge the full list in pairs.
BarFolder::BarFolder(std::size_t max_bars) : max_bars_(std::max<std::size_t>(2, max_bars & ~1u)) {
    bars_.reserve(max_bars_);
}

void BarFolder::push_pending() {
    bars_.push_back(pending_);
    pending_count_ = 0;
    if (bars_.size() < max_bars_) return;
    // Merging in place works because bar i is written only after bars 2i and 2i + 1 have been read
    // or are being read, and no earlier step has overwritten them. With a limit of 4, the fourth
    // bar triggers a merge into 2 bars and width_ doubles to match.
    for (std::size_t i = 0; i < bars_.size() / 2; ++i) {
        bars_[i] = bars_[2 * i];
        merge_into(bars_[i], bars_[2 * i + 1]);
    }
    bars_.resize(bars_.size() / 2);
    width_ *= 2;
}

// Adds the last bar even if it holds fewer records than the others. There is room for it, since
// push_pending leaves the list below the limit. The bars are moved out, so this is the last call
// on a folder.
std::vector<Bar> BarFolder::finish() {
    if (pending_count_) bars_.push_back(pending_);
    pending_count_ = 0;
    return std::move(bars_);
}

Series read_series(const SeriesRequest& request) {
    const std::string& file = request.file;
    const std::size_t size = conv::record_size(request.kind);
    if (size == 0) throw ChartError(file + ": no record kind");
    FileCloser fd{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0)
        throw ChartError(file + ": cannot be read: " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw ChartError(file + ": is not a file");
    const auto bytes = static_cast<std::uint64_t>(st.st_size);
    if (bytes % size != 0)
        throw ChartError(file + ": " + std::to_string(bytes) + " bytes are not a whole number of " +
                         std::to_string(size) + "-byte " + kind_word(request.kind) + " records");
    ::posix_fadvise(fd.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    Series series;
    series.name = std::string(conv::bare_name(file));
    series.kind = request.kind;
    BarFolder folder(request.max_bars);
    // A whole number of records of every kind (40, 28 and 16 bytes all divide 560), small
    // enough to stay in the cache between the copy from the file and the pass over it.
    constexpr std::size_t block_size = 560 * 256;
    conv::AlignedBlock aligned(block_size);
    auto* block = reinterpret_cast<unsigned char*>(aligned.data());
    std::size_t held = 0;
    std::uint64_t records = 0;
    for (;;) {
        // Reads behind the bytes carried over from the last round. Those are fewer than one
        // record, so the requested length is above zero and a result of 0 means the end of the
        // file.
        const ssize_t got = ::read(fd.fd, block + held, block_size - held);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw ChartError(file + ": cannot be read: " + std::strerror(errno));
        }
        held += static_cast<std::size_t>(got);
        const std::size_t whole_records = held / size * size;
        // Choosing the kind once per block keeps that choice out of the loop over records.
        switch (request.kind) {
            case conv::PeriodKind::daily:
                records +=
                    fold_block<conv::PeriodKind::daily>(block, whole_records, request, folder);
                break;
            case conv::PeriodKind::minute:
                records +=
                    fold_block<conv::PeriodKind::minute>(block, whole_records, request, folder);
                break;
            case conv::PeriodKind::tick:
                records +=
                    fold_block<conv::PeriodKind::tick>(block, whole_records, request, folder);
                break;
            case conv::PeriodKind::none:
                break;
        }
        // A read may stop inside a record. With 28-byte records, 100 bytes give 3 whole ones, and
        // the other 16 bytes move to the front to be completed by the next read.
        std::memmove(block, block + whole_records, held - whole_records);
        held -= whole_records;
        if (got == 0) break;
    }
    series.records = records;
    series.records_per_bar = folder.records_per_bar();
    series.bars = folder.finish();
    // An empty file passes the size check above and is caught here. The panels rely on this, as
    // they take the first and last bar of each series.
    if (series.records == 0) {
        if (request.start || request.stop)
            throw ChartError(file + ": no records from " +
                             (request.start ? std::to_string(*request.start) : "the start") +
                             " to " + (request.stop ? std::to_string(*request.stop) : "the end"));
        throw ChartError(file + ": holds no prices to chart");
    }
    return series;
}

}  // namespace kvtprice::chart
