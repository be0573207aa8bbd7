// The stepped conversion run: a list of input files converted one chunk per step.
//
// A conversion can take long, so it never runs in one piece. The program calls start_run(),
// then run_one_step() whenever it has nothing else to do, until is_running() turns false. Each
// step converts at most one chunk of one file (50 records, or 10,000 bytes of delimited text)
// and returns. The data directory, the one question and the messages come through the
// operations the program gives the run.
//
// A value that cannot be stored makes run_one_step() throw FloatingPointError; the program
// shows "Floating Point Error" and goes on stepping: the rest of that chunk is lost and the run
// continues with the next chunk of the same file.
//
// Each price file is written under a temporary name beside its own and put in place whole when
// its input has been read (kvt::StagedFile): until then an existing file of that name stays as
// it was, and a run that is abandoned (the object destroyed mid-file) leaves it so. The first
// opening in a directory removes the temporaries that killed runs left there.
#pragma once

#include <kvt/conversion/computrac.h>
#include <kvt/conversion/conversion_definition.h>
#include <kvt/conversion/delimited.h>
#include <kvt/conversion/delimited_reading.h>
#include <kvt/conversion/fixed_records.h>
#include <kvt/conversion/global_block.h>
#include <kvt/conversion/input_reader.h>
#include <kvt/conversion/parallel_conversion.h>
#include <kvt/kernel.h>
#include <kvt/pricefile/price_file_writer.h>
#include <kvt/pricefile/record_buffers.h>
#include <kvt/staged_file.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kvt::conversion {

enum class FileResult {
    converted,    // read to its end (a chunk lost to a floating-point error included)
    declined,     // its output existed and the answer was not to overwrite it
    skipped,      // not converted: the message says why (none for an item MASTER does not list)
    stopped,      // converted in part, then stopped: the message says why; the part is in place
    not_written,  // its price file could not be put in place: the name keeps what it held
};

struct FileReport {
    std::size_t index = 0;
    std::string input;   // the name as it stands in the selection
    std::string output;  // the DOS path of the price file, when one was named
    FileResult result = FileResult::converted;
    int message = 0;  // the message shown for it, 0 for none
    std::uint64_t bytes_written = 0;
};

// How to convert one Computrac item, for programs that read items by rules of their own.
struct ComputracItemPlan {
    PeriodKind kind = PeriodKind::none;
    std::uint16_t period_multiplier = 1;  // as the output name tells it
    std::uint16_t record_length = 0;      // bytes per data record
    std::vector<FieldSpan> fields;        // each 4 bytes of MBF, inside the record
    std::uint32_t skip_bytes = 0;         // a header before the first data record
    std::string output_name;              // the bare name of the price file
};

struct RunOperations {
    // The data directory, asked afresh each time a file is opened.
    std::function<std::string()> data_directory;
    // A yes/no question; true for yes.
    std::function<bool(std::string_view prompt)> ask_yes_no;
    // Shows the message with this string number (messages.h).
    std::function<void(int number)> show_message;
    // Told when the run is done with a file, whatever became of it. May be left empty.
    std::function<void(const FileReport& report)> file_finished;
    // Told of each field a definition with a DelimitedReading cannot read, at its byte offset in
    // the file being converted (input_name()), and of a header line it skipped. May be left
    // empty. A strict reading that meets such a field writes no price file for that input: it
    // is reported stopped.
    std::function<void(const InputProblem& problem)> input_problem;
    // Left empty, a Computrac item is read by the family's MASTER and name list. Given, it is
    // asked how to read each item (by the item's name in the selection) instead; nothing skips
    // the item without a message, so the operation tells why itself.
    std::function<std::optional<ComputracItemPlan>(const std::string& item)> plan_computrac_item;
    // Asked now and then by work done in one piece (the extraction): true ends it at once,
    // its output not put in place. May be left empty.
    std::function<bool()> stop_requested;
};

inline constexpr std::string_view overwrite_prompt = "File Exists - Overwrite it?";

class ConversionRun {
  public:
    // The definition, the selection and the record buffers are the program's and outlive the
    // run; the run resets the definition and empties the selection when it ends.
    ConversionRun(ConversionDefinition& definition, FileSelection& selection,
                  RecordBuffers& buffers, RunOperations operations);
    ~ConversionRun();
    ConversionRun(const ConversionRun&) = delete;
    ConversionRun& operator=(const ConversionRun&) = delete;

    // Starts a run over the selection, or shows why it cannot: "Position or Type Not Defined"
    // without a complete definition; a fixed-record definition whose record length or
    // positions cannot be read. Does nothing while a run is under way.
    void start_run();
    // One step: opens the next file when one is due, converts one chunk, closes a file that
    // has ended, and ends the run after the last file.
    void run_one_step();
    bool is_running() const { return running_; }
    // Converts each regular input file on this many threads, with the same output, the same
    // messages and the same lost chunks (parallel_conversion.h). Taken when a file is opened.
    void set_parallel(const ParallelSettings& settings) { parallel_settings_ = settings; }

    // Where the run stands, for progress displays and messages.
    std::size_t file_index() const { return file_index_; }
    bool file_open() const { return !need_open_ && input_ != HFILE_ERROR; }
    // A price file is being written (under its temporary name).
    bool output_open() const { return output_.is_open(); }
    const std::string& input_name() const { return input_name_; }
    const std::string& output_path() const { return output_path_; }
    // Delimited input: where the next chunk starts. Fixed and Computrac input: bytes read.
    std::uint64_t byte_offset() const { return byte_offset_; }
    // Where the chunk being (or last) converted starts in its file.
    std::uint64_t chunk_offset() const { return chunk_offset_; }

  private:
    bool open_ascii_file();
    bool open_computrac_item();
    bool open_planned_item(const std::string& item);
    bool finish_opening(const std::string& output_name, std::size_t chunk_unit);
    bool open_output();
    void skip_file(FileResult result, int message);
    bool convert_chunk();
    bool begin_careful_file();
    bool read_chunk(std::size_t count, std::span<const char>& got);
    void start_parallel();
    bool convert_parallel_chunk();
    void finish_file();
    void close_files();
    void end_run();
    void report(FileResult result, int message);

    ConversionDefinition& definition_;
    FileSelection& selection_;
    RecordBuffers& buffers_;
    RunOperations operations_;

    bool running_ = false;
    bool just_started_ = false;
    bool need_open_ = false;
    std::size_t file_count_ = 0;
    std::size_t file_index_ = 0;
    SourceKind source_ = SourceKind::none;

    // The file being converted, and how: taken from the definition when the file is opened.
    std::string directory_;
    std::string input_name_;
    std::string output_path_;
    HFILE input_ = HFILE_ERROR;
    StagedFile output_;
    PeriodKind kind_ = PeriodKind::none;
    std::size_t chunk_unit_ = 0;
    std::vector<FieldSpan> fields_;
    std::optional<DelimitedLayout> delimited_;
    // Delimited input read as people export it: the reading, taken when the file is opened, and
    // what it needs of the file's definition, known once its first chunk has been seen.
    std::optional<DelimitedReading> reading_;
    std::optional<CarefulFields> careful_;
    bool input_refused_ = false;  // the input cannot be read by its reading: no price file
    std::uint64_t faults_ = 0;    // fields of the file its reading could not read
    char delimiter_ = ',';
    bool starts_after_cr_ = false;
    int stop_message_ = 0;

    // Per run: the directories already swept of stale temporaries, and the output names given
    // to a file so far (full, upper case).
    std::set<std::string> swept_directories_;
    std::set<std::string> claimed_outputs_;

    std::uint64_t byte_offset_ = 0;
    std::uint64_t chunk_offset_ = 0;
    GlobalBlock chunk_;
    InputReader reader_;
    PriceFileWriter writer_;
    ParallelSettings parallel_settings_;
    std::unique_ptr<ParallelConversion> parallel_;
    long input_start_ = -1;
};

}  // namespace kvt::conversion
