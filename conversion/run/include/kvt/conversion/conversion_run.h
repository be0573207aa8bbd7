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
#pragma once

#include <kvt/conversion/computrac.h>
#include <kvt/conversion/conversion_definition.h>
#include <kvt/conversion/delimited.h>
#include <kvt/conversion/fixed_records.h>
#include <kvt/conversion/global_block.h>
#include <kvt/conversion/input_reader.h>
#include <kvt/conversion/parallel_conversion.h>
#include <kvt/kernel.h>
#include <kvt/pricefile/price_file_writer.h>
#include <kvt/pricefile/record_buffers.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvt::conversion {

enum class FileResult {
    converted,  // read to its end (a chunk lost to a floating-point error included)
    declined,   // its output existed and the answer was not to overwrite it
    skipped,    // not converted: the message says why (none for an item MASTER does not list)
    stopped,    // converted in part, then stopped: the message says why
};

struct FileReport {
    std::size_t index = 0;
    std::string input;   // the name as it stands in the selection
    std::string output;  // the DOS path of the price file, when one was named
    FileResult result = FileResult::converted;
    int message = 0;  // the message shown for it, 0 for none
    std::uint64_t bytes_written = 0;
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
    const std::string& input_name() const { return input_name_; }
    const std::string& output_path() const { return output_path_; }
    // Delimited input: where the next chunk starts. Fixed and Computrac input: bytes read.
    std::uint64_t byte_offset() const { return byte_offset_; }
    // Where the chunk being (or last) converted starts in its file.
    std::uint64_t chunk_offset() const { return chunk_offset_; }

  private:
    bool open_ascii_file();
    bool open_computrac_item();
    bool finish_opening(const std::string& output_name, std::size_t chunk_unit);
    void skip_file(FileResult result, int message);
    bool convert_chunk();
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
    HFILE output_ = HFILE_ERROR;
    PeriodKind kind_ = PeriodKind::none;
    std::size_t chunk_unit_ = 0;
    std::vector<FieldSpan> fields_;
    std::optional<DelimitedLayout> delimited_;
    char delimiter_ = ',';
    bool starts_after_cr_ = false;
    int stop_message_ = 0;

    std::uint64_t byte_offset_ = 0;
    std::uint64_t chunk_offset_ = 0;
    GlobalBlock chunk_;
    InputReader reader_;
    PriceFileWriter writer_;
    ParallelSettings parallel_settings_;
    std::unique_ptr<ParallelConversion> parallel_;
};

}  // namespace kvt::conversion
