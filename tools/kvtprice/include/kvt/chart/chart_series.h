// The bars a chart draws: a price file read in one streaming pass, its records in a date range
// folded into at most a given number of bars, so memory stays flat whatever the file's size.
#pragma once

#include <kvt/pricefile/record_layout.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvtprice::chart {

// When a bar (or a record) starts: the date as the file stores it (YYMMDD, 1YYMMDD) and the time
// (HHMM, or HHMMSS for ticks that carry seconds); time is 0 in daily files.
struct Stamp {
    std::int32_t date = 0;
    std::int32_t time = 0;
    friend auto operator<=>(const Stamp&, const Stamp&) = default;
};

// One drawn bar: one record, or consecutive records folded together.
struct Bar {
    Stamp first;
    Stamp last;
    float open = 0;
    float high = 0;
    float low = 0;
    float close = 0;
    double volume = 0;          // the sum over its records
    std::uint64_t records = 1;  // how many records it holds

    // The volume of an average record: what a folded chart draws, so that a last bar holding
    // fewer records than the others does not look like a quiet spell.
    double volume_per_record() const { return records ? volume / records : 0; }
};

// A file, or a range in it, that cannot be charted; the text names the file.
class ChartError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Merges `later` into `bar`: the open of the first, the close of the last, the extremes and the
// volume of both.
inline void merge_into(Bar& bar, const Bar& later) {
    bar.last = later.last;
    bar.high = later.high > bar.high ? later.high : bar.high;
    bar.low = later.low < bar.low ? later.low : bar.low;
    bar.close = later.close;
    bar.volume += later.volume;
    bar.records += later.records;
}

// Folds records into bars of equal record counts: while there are fewer records than
// `max_bars`, one bar each; when the bars run full, neighbours are merged in pairs and each bar
// from then on takes twice as many records. The result has at most `max_bars` bars and, once
// folding began, at least half as many.
class BarFolder {
  public:
    explicit BarFolder(std::size_t max_bars);
    void add(const Bar& record) {
        if (pending_count_ == 0)
            pending_ = record;
        else
            merge_into(pending_, record);
        if (++pending_count_ == width_) push_pending();
    }
    // The bars, the last one possibly holding fewer records than the others.
    std::vector<Bar> finish();
    std::uint64_t records_per_bar() const { return width_; }

  private:
    void push_pending();

    std::size_t max_bars_;
    std::uint64_t width_ = 1;
    std::uint64_t pending_count_ = 0;
    Bar pending_;
    std::vector<Bar> bars_;
};

struct SeriesRequest {
    std::string file;
    kvt::conversion::PeriodKind kind = kvt::conversion::PeriodKind::none;
    std::optional<std::int32_t> start;  // dates compared as the numbers they are
    std::optional<std::int32_t> stop;
    std::size_t max_bars = 1000;
};

struct Series {
    std::string name;  // the file name without its directory
    kvt::conversion::PeriodKind kind = kvt::conversion::PeriodKind::none;
    std::vector<Bar> bars;
    std::uint64_t records = 0;  // records in the range
    std::uint64_t records_per_bar = 1;
};

// Reads the file once. Throws ChartError for a file that cannot be read, a size that is not a
// whole number of records, or a range without records.
Series read_series(const SeriesRequest& request);

}  // namespace kvtprice::chart
