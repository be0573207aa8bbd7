// The conversion inner loops on data in memory: number reading, delimited lines and fixed
// records, without the file system.
#include <kvt/conversion/ascii_number.h>
#include <kvt/conversion/delimited.h>
#include <kvt/conversion/delimited_reading.h>
#include <kvt/conversion/fixed_records.h>
#include <kvt/pricefile/price_file_writer.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace conv = kvt::conversion;

namespace {

// Both text builders print these members in the order date, open, high, low, close, volume, oi,
// and daily_definition describes that same order, so a change to one needs the others changed too.
struct Day {
    long date;
    double open, high, low, close;
    long volume, oi;
};

// The fixed seed makes every call with the same count return the same days, so the benchmarks for
// delimited and fixed text convert the same values and their runs can be compared.
std::vector<Day> days(std::size_t count) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> price(100, 150);
    std::uniform_int_distribution<long> volume(1000, 999999), oi(100, 99999);
    std::vector<Day> out;
    for (std::size_t i = 0; i < count; ++i) {
        const double open = price(random);
        // Dates run from 940101 to 940465 and then repeat, so they stay within the six digits that
        // the fixed layout gives them. The braces evaluate from left to right, so volume is drawn
        // before oi.
        out.push_back({940101 + static_cast<long>(i % 365), open, open + 1, open - 1, open + 0.5,
                       volume(random), oi(random)});
    }
    return out;
}

std::string delimited_text(const std::vector<Day>& in) {
    std::string text;
    char line[128];
    for (const Day& d : in) {
        int n = std::snprintf(line, sizeof line, "%ld,%.2f,%.2f,%.2f,%.2f,%ld,%ld\r\n", d.date,
                              d.open, d.high, d.low, d.close, d.volume, d.oi);
        // snprintf returns the length it wanted to write, which is the length written only while
        // the line fits. The longest line from days() is 49 bytes, well within the 128.
        text.append(line, static_cast<std::size_t>(n));
    }
    return text;
}

std::string fixed_text(const std::vector<Day>& in) {
    std::string text;
    char line[128];
    for (const Day& d : in) {
        // The widths add up to 6 + 6 * 10 = 66 bytes, and CR LF makes 68. The record length and
        // column positions in daily_definition and the step in FixedChunks depend on this sum.
        int n = std::snprintf(line, sizeof line, "%6ld%10.2f%10.2f%10.2f%10.2f%10ld%10ld\r\n",
                              d.date, d.open, d.high, d.low, d.close, d.volume, d.oi);
        text.append(line, static_cast<std::size_t>(n));
    }
    return text;
}

conv::ConversionDefinition daily_definition(bool fixed) {
    conv::ConversionDefinition def;
    def.period_kind = conv::PeriodKind::daily;
    // date, open, high, low, close, total_volume, total_oi in definition order indexes
    const int index[7] = {0, 4, 2, 3, 1, 7, 5};
    // f counts the columns of the text and index[f] is the slot of that value in the definition.
    // The open price is column f = 1 and has slot 4.
    for (int f = 0; f < 7; ++f) {
        if (fixed) {
            // Columns count from 1 and both ends are included: the date is 1 to 6, open is 7 to 16
            // and oi is 57 to 66. Each slot takes a pair of entries, so open goes into
            // positions[8] and positions[9].
            const int first = f == 0 ? 1 : 7 + (f - 1) * 10;
            const int width = f == 0 ? 6 : 10;
            def.positions[2 * index[f]] = static_cast<std::uint16_t>(first);
            def.positions[2 * index[f] + 1] = static_cast<std::uint16_t>(first + width - 1);
        } else {
            // Delimited text needs only one entry per slot, the field number counted from 1: open
            // gives positions[4] = 2.
            def.positions[index[f]] = static_cast<std::uint16_t>(f + 1);
        }
    }
    def.record_length = 68;
    return def;
}

void ScanNumbers(benchmark::State& state) {
    const std::string text = delimited_text(days(100000));
    for (auto _ : state) {
        double sum = 0;
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            auto n = conv::scan_ascii_number<false>(p, end);
            sum += n.value;
            // Steps over the byte the scan stopped at, which is a comma within a line.
            p = n.end + 1;
        }
        // Uses the sum, so that the compiler cannot drop the scanning as dead work.
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ScanNumbers);

void DelimitedChunks(benchmark::State& state) {
    const std::string text = delimited_text(days(100000));
    const auto def = daily_definition(false);
    const conv::DelimitedLayout layout(def, conv::PeriodKind::daily);
    // Buffers and writer are made once, outside the timed loop, so allocating the writer's block
    // is not measured.
    conv::RecordBuffers buffers;
    conv::PriceFileWriter writer;
    for (auto _ : state) {
        writer.start(kvt::HFILE_ERROR);  // a failed file: appends are counted, not written
        std::size_t at = 0;
        while (at < text.size()) {
            // Only the end of the text can give a chunk shorter than delimited_chunk_size, and the
            // call below is told so by the same comparison.
            const std::size_t n = std::min(conv::delimited_chunk_size, text.size() - at);
            auto r = conv::convert_delimited_chunk({text.data() + at, n}, false,
                                                   n < conv::delimited_chunk_size, ',', layout,
                                                   conv::PeriodKind::daily, buffers, writer);
            // A full chunk may end in the middle of a line, so the next one starts where the
            // converter stopped and reads the cut line again. The short last chunk counts as
            // wholly used, which ends the loop.
            at += n < conv::delimited_chunk_size ? n : r.consumed;
            writer.flush();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(DelimitedChunks);

// The same lines read as kvtprice reads them by default: strict, header and quotes understood.
void DelimitedChunksCarefully(benchmark::State& state) {
    const std::string text = delimited_text(days(100000));
    auto def = daily_definition(false);
    // The options must exist before fields is built, because *def.reading on an empty optional is
    // undefined.
    def.reading.emplace();
    const conv::DelimitedLayout layout(def, conv::PeriodKind::daily);
    const conv::CarefulFields fields(def, conv::PeriodKind::daily, *def.reading);
    struct Count : conv::ProblemSink {
        std::size_t problems = 0;
        void report(const conv::InputProblem&) override { ++problems; }
    } problems;
    conv::RecordBuffers buffers;
    conv::PriceFileWriter writer;
    for (auto _ : state) {
        writer.start(kvt::HFILE_ERROR);
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t n = std::min(conv::delimited_chunk_size, text.size() - at);
            auto r = conv::convert_delimited_chunk_carefully(
                {text.data() + at, n}, false, n < conv::delimited_chunk_size, ',', layout, fields,
                conv::PeriodKind::daily, buffers, writer, problems);
            at += n < conv::delimited_chunk_size ? n : r.consumed;
            writer.flush();
        }
    }
    // The count covers all iterations. A single reported problem marks the run as failed, so a
    // speed measured on lines that were refused does not pass as a result.
    if (problems.problems) state.SkipWithError("the lines did not read");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(DelimitedChunksCarefully);

void FixedChunks(benchmark::State& state) {
    const std::string text = fixed_text(days(100000));
    const auto def = daily_definition(true);
    const auto fields = conv::fixed_field_spans(def, conv::PeriodKind::daily);
    conv::RecordBuffers buffers;
    conv::PriceFileWriter writer;
    for (auto _ : state) {
        writer.start(kvt::HFILE_ERROR);
        // Each step is 50 whole records, 3400 bytes, so no record is split and nothing has to be
        // carried over as in the delimited loops.
        for (std::size_t at = 0; at < text.size(); at += 50 * 68) {
            const std::size_t n = std::min<std::size_t>(50 * 68, text.size() - at);
            conv::convert_fixed_records({text.data() + at, n}, 68, fields, conv::PeriodKind::daily,
                                        buffers, writer);
            writer.flush();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(FixedChunks);

}  // namespace

BENCHMARK_MAIN();
