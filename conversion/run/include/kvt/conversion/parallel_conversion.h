// One file of a conversion run converted on several threads, with the output the stepped run
// gives, byte for byte.
//
// The file is cut into segments of about `segment_size` bytes. Delimited input: a segment starts
// at the first line start at or after a multiple of the segment size (a CR LF pair is never
// parted). Fixed records and Computrac data: a segment is a whole number of 50-record chunks.
// Worker threads convert segments ahead into their own record blocks, each starting from record
// buffers that mark every mapped field "not yet given". One committer (the thread that calls
// step()) takes the blocks strictly in order: it gives the marked fields of a segment's first
// records the values the previous segment left (the record buffers are never cleared), and
// appends the block to the output.
//
// Delimited text is read in chunks of 10,000 bytes whose chain (each chunk starts after the last
// line end of the one before) decides which records a floating-point error loses, and a line of
// 10,000 bytes or more stops the file. Neither depends on the chain while neither happens, so a
// worker only notes them: a segment that met a value that cannot be stored, a line that long,
// more records than its block holds or a start or end inside a line is done again by the
// committer with the stepped run's own chunk conversion, from the chunk of the chain that holds
// the segment's start, until a chunk or part of one ends at the start of a segment without a
// mark. A segment boundary inside a chunk splits that chunk into parts converted one after the
// other, which gives what converting it whole gives while no value fails.
#pragma once

#include <kvt/conversion/conversion_definition.h>
#include <kvt/conversion/delimited.h>
#include <kvt/conversion/delimited_reading.h>
#include <kvt/conversion/fixed_records.h>
#include <kvt/kernel.h>
#include <kvt/pricefile/price_file_writer.h>
#include <kvt/pricefile/record_buffers.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace kvt::conversion {

struct ParallelSettings {
    static constexpr std::size_t default_segment_size = 1 << 20;
    // Worker threads; 1 or less keeps the stepped, single-threaded path.
    unsigned jobs = 1;
    // Bytes per segment (rounded up to whole 50-record chunks for fixed records and Computrac).
    std::size_t segment_size = default_segment_size;
};

// The number of worker threads a run uses by default: the processors available, at most 8.
unsigned default_jobs();

// What a file is converted from and how.
struct ParallelSource {
    SourceKind source = SourceKind::none;
    PeriodKind kind = PeriodKind::none;
    // Delimited input; with `careful`, read by convert_delimited_chunk_carefully, whose
    // problems go to `report_problem` in file order (a segment holding a quote character, which
    // may hide line ends, is stepped).
    char delimiter = ',';
    const DelimitedLayout* layout = nullptr;
    const CarefulFields* careful = nullptr;
    std::function<void(const InputProblem&)> report_problem;
    // Added to the offsets the conversion tells (chunks lost, problems): where the run counts
    // from when it starts past the data's start itself (a header line).
    std::uint64_t told_from = 0;
    // Where the data starts in the input file (a Computrac header is passed over).
    std::uint64_t data_start = 0;
    // Fixed records and Computrac.
    std::size_t record_length = 0;
    std::span<const FieldSpan> fields;
};

class ParallelConversion {
  public:
    // Starts the workers on `input` (a regular file, read at offsets; its position is left
    // alone), appending to `output` in order. `buffers` are the run's record buffers: they
    // give the first segment what it does not give itself and hold, after the file, what the
    // stepped run would leave in them. Nothing when the input is not a regular file.
    static std::unique_ptr<ParallelConversion> start(const ParallelSettings& settings,
                                                     const ParallelSource& source, HFILE input,
                                                     RecordBuffers& buffers,
                                                     PriceFileWriter& output);
    ~ParallelConversion();
    ParallelConversion(const ParallelConversion&) = delete;
    ParallelConversion& operator=(const ParallelConversion&) = delete;

    // Commits the next segment, or converts the next chunk where the stepped conversion has to
    // be followed. True when the file has ended (or stopped: see stop_message()). Throws
    // FloatingPointError where the stepped run would, after appending the records before it;
    // the next call goes on after the lost chunk, as the stepped run does.
    bool step();
    // Input bytes converted so far.
    std::uint64_t byte_offset() const;
    // Where the chunk being (or last) converted starts in the file: the offset of a lost chunk.
    std::uint64_t chunk_offset() const;
    // Why the file stopped early (messages.h), 0 when it did not.
    int stop_message() const;

    class Engine;

  private:
    explicit ParallelConversion(std::unique_ptr<Engine> engine);
    std::unique_ptr<Engine> engine_;
};

}  // namespace kvt::conversion
