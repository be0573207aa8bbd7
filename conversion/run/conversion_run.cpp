#include <kvt/conversion/conversion_run.h>
#include <kvt/conversion/dos_names.h>
#include <kvt/conversion/extraction.h>
#include <kvt/conversion/messages.h>
#include <kvt/kernel.h>
#include <kvt/pricefile/file_naming.h>

namespace kvt::conversion {

namespace {
constexpr std::size_t records_per_chunk = 50;
// A chunk is read in place from the reader's block, so the reader must hand out a whole one.
static_assert(records_per_chunk * max_record_length <= InputReader::default_max_view);
static_assert(delimited_chunk_size <= InputReader::default_max_view);

// Problems of one chunk, told with their offsets in the file.
class FileProblems final : public ProblemSink {
  public:
    FileProblems(const RunOperations& operations, std::uint64_t chunk_offset, std::uint64_t& faults)
        : operations_(operations), chunk_offset_(chunk_offset), faults_(faults) {}
    void report(const InputProblem& problem) override {
        if (problem.kind != ProblemKind::header_skipped) ++faults_;
        if (!operations_.input_problem) return;
        InputProblem in_file = problem;
        in_file.offset += chunk_offset_;
        operations_.input_problem(in_file);
    }

  private:
    const RunOperations& operations_;
    std::uint64_t chunk_offset_;
    std::uint64_t& faults_;
};
// A DOS path in the one form two spellings of the same name share.
std::string name_key(const std::string& dos_path) {
    auto full = full_dos_path(dos_path);
    std::string key = full ? full->text() : dos_path;
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}
}  // namespace

ConversionRun::ConversionRun(ConversionDefinition& definition, FileSelection& selection,
                             RecordBuffers& buffers, RunOperations operations)
    : definition_(definition),
      selection_(selection),
      buffers_(buffers),
      operations_(std::move(operations)) {}

ConversionRun::~ConversionRun() {
    close_files();
}

void ConversionRun::start_run() {
    if (running_) return;  // one run at a time; its files stay as they are
    if (!definition_.defined || definition_.source_kind() == SourceKind::none ||
        (!definition_.computrac_choice && definition_.period_kind == PeriodKind::none)) {
        operations_.show_message(message::position_or_type_not_defined);
        return;
    }
    if (definition_.source_kind() == SourceKind::fixed_records) {
        if (auto problem = check_fixed_definition(definition_)) {
            operations_.show_message(*problem);
            return;
        }
    }
    source_ = definition_.source_kind();
    running_ = true;
    just_started_ = true;
    byte_offset_ = 0;
    file_index_ = 0;
    swept_directories_.clear();
    claimed_outputs_.clear();
}

void ConversionRun::run_one_step() {
    if (!running_) return;
    if (file_index_ >= selection_.size()) {
        end_run();
        return;
    }
    if (just_started_) {
        file_count_ = selection_.size();
        need_open_ = true;
        just_started_ = false;
    }
    if (need_open_) {
        const bool opened =
            source_ == SourceKind::computrac ? open_computrac_item() : open_ascii_file();
        if (!opened) return;
    }
    if (convert_chunk()) finish_file();
}

bool ConversionRun::open_ascii_file() {
    input_name_ = selection_[file_index_];
    output_path_.clear();
    directory_ = clip_directory(operations_.data_directory());
    make_current_directory(directory_);
    OFSTRUCT of;
    input_ = OpenFile(join_dos_path(directory_, input_name_).c_str(), &of, OF_READ);
    if (input_ == HFILE_ERROR) {
        skip_file(FileResult::skipped, message::cannot_find_file);
        return false;
    }
    kind_ = definition_.period_kind;
    delimiter_ = definition_.delimiter;
    std::size_t chunk_unit = definition_.record_length;
    if (source_ == SourceKind::delimited) {
        chunk_unit = delimited_chunk_unit;
        delimited_.emplace(definition_, kind_);
        reading_ = definition_.reading;
        careful_.reset();
    } else {
        // The definition may have been changed since the run started.
        if (auto problem = check_fixed_definition(definition_)) {
            skip_file(FileResult::skipped, *problem);
            return false;
        }
        fields_ = fixed_field_spans(definition_, kind_);
    }
    return finish_opening(output_file_name(input_name_, kind_, definition_.period_multiplier),
                          chunk_unit);
}

bool ConversionRun::open_computrac_item() {
    input_name_ = selection_[file_index_];
    output_path_.clear();
    directory_ = clip_directory(operations_.data_directory());
    make_current_directory(directory_);
    OFSTRUCT of;
    input_ = OpenFile(join_dos_path(directory_, input_name_).c_str(), &of, OF_READ);
    if (input_ == HFILE_ERROR) {
        skip_file(FileResult::skipped, message::cannot_find_file);
        return false;
    }
    if (operations_.plan_computrac_item) return open_planned_item(input_name_);
    // MASTER and the name list lie beside the data file.
    const std::string beside(directory_part(input_name_));
    const HFILE master =
        OpenFile(join_dos_path(directory_, beside + "MASTER").c_str(), &of, OF_READ);
    if (master == HFILE_ERROR) {
        skip_file(FileResult::skipped, message::cannot_find_master_file);
        return false;
    }
    if (!read_master_entry(master, computrac_item_number(input_name_), definition_)) {
        skip_file(FileResult::skipped, 0);
        return false;
    }
    const std::string dop_name = beside + std::string(computrac_item_base(input_name_)) + ".DOP";
    const HFILE dop = OpenFile(join_dos_path(directory_, dop_name).c_str(), &of, OF_READ);
    if (dop == HFILE_ERROR) {
        skip_file(FileResult::skipped, message::cannot_find_dop_file);
        return false;
    }
    switch (read_name_list(dop, definition_)) {
        case NameListResult::ok:
            break;
        case NameListResult::too_long:
            skip_file(FileResult::skipped, message::dop_file_too_long);
            return false;
        case NameListResult::invalid_record_length:
            skip_file(FileResult::skipped, message::invalid_record_length);
            return false;
        case NameListResult::no_known_field:
            skip_file(FileResult::skipped, message::dop_file_names_no_field);
            return false;
    }
    kind_ = definition_.period_kind;
    fields_ = computrac_field_spans(definition_, kind_);
    return finish_opening(output_file_name(input_name_, kind_, definition_.period_multiplier),
                          definition_.record_length);
}

bool ConversionRun::open_planned_item(const std::string& item) {
    auto plan = operations_.plan_computrac_item(item);
    if (!plan) {
        skip_file(FileResult::skipped, 0);
        return false;
    }
    if (plan->record_length == 0 || plan->record_length > max_record_length) {
        skip_file(FileResult::skipped, message::invalid_record_length);
        return false;
    }
    for (const FieldSpan& f : plan->fields) {
        if (std::size_t{f.offset} + 4 > plan->record_length) {
            skip_file(FileResult::skipped, message::field_outside_record);
            return false;
        }
    }
    // The reader takes the position it starts at as offset 0.
    if (plan->skip_bytes && _llseek(input_, static_cast<long>(plan->skip_bytes), 0) < 0) {
        skip_file(FileResult::skipped, message::cannot_read_file);
        return false;
    }
    kind_ = plan->kind;
    fields_ = std::move(plan->fields);
    return finish_opening(plan->output_name, plan->record_length);
}

bool ConversionRun::finish_opening(const std::string& output_name, std::size_t chunk_unit) {
    if (!is_usable_output_name(output_name)) {
        skip_file(FileResult::skipped, message::invalid_output_name);
        return false;
    }
    output_path_ = join_dos_path(directory_, output_name);
    // An input that bears its own output name (or is linked to it) would be replaced by its
    // own conversion.
    if (same_existing_file(join_dos_path(directory_, input_name_), output_path_)) {
        skip_file(FileResult::skipped, message::output_is_input);
        return false;
    }
    // A second input that gives the same name would replace the first one's price file.
    if (!claimed_outputs_.insert(name_key(output_path_)).second) {
        skip_file(FileResult::skipped, message::output_name_taken);
        return false;
    }
    // What killed runs left in the directory goes at the first look into it, whatever becomes of
    // this file.
    std::string output_directory(directory_part(output_path_));
    if (output_directory.empty()) output_directory = ".";
    if (swept_directories_.insert(name_key(output_directory)).second)
        remove_stale_staged_files(output_directory);
    // The chunk's memory is obtained before the output is touched, so a lack of memory costs no
    // file.
    if (!chunk_.obtain(records_per_chunk * chunk_unit)) {
        skip_file(FileResult::skipped, message::low_memory_problem);
        return false;
    }
    if (dos_file_exists(output_path_) && !operations_.ask_yes_no(overwrite_prompt)) {
        _lclose(input_);
        input_ = HFILE_ERROR;
        chunk_.release();
        report(FileResult::declined, 0);
        ++file_index_;
        if (file_index_ >= file_count_) end_run();
        return false;
    }
    if (!open_output()) return false;
    need_open_ = false;
    chunk_unit_ = chunk_unit;
    byte_offset_ = 0;
    chunk_offset_ = 0;
    starts_after_cr_ = false;
    stop_message_ = 0;
    input_refused_ = false;
    faults_ = 0;
    reader_.start(input_);
    writer_.start(output_.handle());
    start_parallel();
    return true;
}

void ConversionRun::start_parallel() {
    parallel_.reset();
    if (parallel_settings_.jobs <= 1) return;
    if (!careful_) input_start_ = _llseek(input_, 0, 1);  // where the reader starts
    // A careful reading starts once its first chunk has shown where the records start, and
    // only at the start of a line.
    if (source_ == SourceKind::delimited && reading_ && (!careful_ || starts_after_cr_)) return;
    ParallelSource source;
    source.source = source_;
    source.kind = kind_;
    source.delimiter = delimiter_;
    source.layout = delimited_ ? &*delimited_ : nullptr;
    if (careful_) {
        source.careful = &*careful_;
        source.report_problem = [this](const InputProblem& problem) {
            FileProblems problems(operations_, 0, faults_);
            problems.report(problem);
        };
    }
    source.record_length = chunk_unit_;
    // The reader takes the position it starts at as offset 0.
    if (input_start_ < 0) return;
    source.data_start = static_cast<std::uint64_t>(input_start_);
    if (careful_) {
        // The reader counts from where it starts; the records start after the header.
        source.data_start += byte_offset_;
        source.told_from = byte_offset_;
    }
    source.fields = fields_;
    parallel_ = ParallelConversion::start(parallel_settings_, source, input_, buffers_, writer_);
}

bool ConversionRun::convert_parallel_chunk() {
    bool ended;
    try {
        ended = parallel_->step();
    } catch (const FloatingPointError&) {
        byte_offset_ = parallel_->byte_offset();
        chunk_offset_ = parallel_->chunk_offset();
        throw;
    }
    byte_offset_ = parallel_->byte_offset();
    chunk_offset_ = parallel_->chunk_offset();
    if (parallel_->stop_message()) stop_message_ = parallel_->stop_message();
    if (writer_.failed()) {
        stop_message_ = message::cannot_write_output_file;
        return true;
    }
    return ended;
}

bool ConversionRun::open_output() {
    output_ = StagedFile(output_path_);
    if (output_.is_open()) return true;
    skip_file(FileResult::skipped, output_.error() == StagedFileError::not_a_regular_file
                                       ? message::output_not_regular_file
                                       : message::cannot_open_output_file);
    return false;
}

void ConversionRun::skip_file(FileResult result, int message) {
    if (message) operations_.show_message(message);
    if (input_ != HFILE_ERROR) _lclose(input_);
    input_ = HFILE_ERROR;
    chunk_.release();
    report(result, message);
    // The next step finds the next file, or the end of the selection.
    ++file_index_;
}

bool ConversionRun::read_chunk(std::size_t count, std::span<const char>& got) {
    // The chunk is converted where the reader holds it; copying it into the chunk buffer first
    // would cost a pass over every byte for nothing.
    got = reader_.view(count);
    if (reader_.failed()) {
        stop_message_ = message::cannot_read_file;
        return false;
    }
    chunk_offset_ = byte_offset_;
    byte_offset_ += got.size();
    return true;
}

bool ConversionRun::convert_chunk() {
    if (parallel_) return convert_parallel_chunk();
    const std::size_t full = records_per_chunk * chunk_unit_;
    std::span<const char> chunk;
    bool ended = false;
    if (source_ == SourceKind::delimited) {
        if (reading_ && !careful_) {
            if (!begin_careful_file()) return true;
            start_parallel();  // now that the header has given the field numbers
            if (parallel_) return convert_parallel_chunk();
        }
        reader_.seek(byte_offset_);
        if (!read_chunk(full, chunk)) return true;
        const char* data = chunk.data();
        const std::size_t got = chunk.size();
        const bool after_cr = starts_after_cr_;
        // Set before converting, so that after a lost chunk the next one knows it too.
        starts_after_cr_ = got > 0 && data[got - 1] == '\r';
        ended = got < full;
        DelimitedChunkResult result;
        if (careful_) {
            FileProblems problems(operations_, chunk_offset_, faults_);
            result = convert_delimited_chunk_carefully({data, got}, after_cr, ended, delimiter_,
                                                       *delimited_, *careful_, kind_, buffers_,
                                                       writer_, problems);
        } else {
            result = convert_delimited_chunk({data, got}, after_cr, ended, delimiter_, *delimited_,
                                             kind_, buffers_, writer_);
        }
        if (!ended) {
            if (result.consumed == 0) {
                stop_message_ = message::no_line_end;
                return true;
            }
            byte_offset_ = chunk_offset_ + result.consumed;
        }
    } else {
        if (!read_chunk(full, chunk)) return true;
        const std::span<const char> bytes = chunk;
        const std::size_t records =
            source_ == SourceKind::computrac
                ? convert_computrac_records(bytes, chunk_unit_, fields_, kind_, buffers_, writer_)
                : convert_fixed_records(bytes, chunk_unit_, fields_, kind_, buffers_, writer_);
        ended = records < records_per_chunk;
    }
    if (writer_.failed()) {
        stop_message_ = message::cannot_write_output_file;
        return true;
    }
    return ended;
}

// The first chunk of a file read by a DelimitedReading: past its byte-order mark and header,
// with the field numbers its header gives to column names. False when the file cannot be read.
bool ConversionRun::begin_careful_file() {
    reader_.seek(0);
    const std::span<const char> first = reader_.view(delimited_chunk_size);
    if (reader_.failed()) {
        stop_message_ = message::cannot_read_file;
        return false;
    }
    FileProblems problems(operations_, 0, faults_);
    const DelimitedFileStart start =
        begin_delimited_file(first, first.size() < delimited_chunk_size, delimiter_, *reading_,
                             definition_, kind_, problems);
    if (!start.ok) {
        input_refused_ = true;
        return false;
    }
    ConversionDefinition file_definition = definition_;
    if (start.positions) {
        file_definition.positions = *start.positions;
        delimited_.emplace(file_definition, kind_);
    }
    careful_.emplace(file_definition, kind_, *reading_);
    byte_offset_ = start.data_start;
    starts_after_cr_ = start.data_start > 0 && first[start.data_start - 1] == '\r';
    return true;
}

void ConversionRun::finish_file() {
    // Input its reading refused, and input read strictly that held fields it cannot read, get
    // no price file, and the file of its name stays as it was: one with the family's zeros in
    // their place would pass for right. A price file that could not be written whole never
    // takes the place of the file of its name either: that one is worth more. One that stopped
    // early on its input's fault is put in place, holding the records before the fault.
    const bool refused = input_refused_ || (faults_ != 0 && reading_ && reading_->strict);
    bool written = false;
    if (refused) {
        writer_.finish();
        output_.discard();
    } else {
        written = writer_.finish() ? output_.commit() : (output_.discard(), false);
        if (!written) stop_message_ = message::cannot_write_output_file;
    }
    if (stop_message_) operations_.show_message(stop_message_);
    const FileResult result = refused         ? FileResult::stopped
                              : !written      ? FileResult::not_written
                              : stop_message_ ? FileResult::stopped
                                              : FileResult::converted;
    const std::uint64_t written_bytes = writer_.bytes_appended();
    close_files();
    byte_offset_ = 0;
    need_open_ = true;
    FileReport done{file_index_, input_name_, output_path_, result, stop_message_, written_bytes};
    stop_message_ = 0;
    if (operations_.file_finished) operations_.file_finished(done);
    ++file_index_;
    if (file_index_ >= file_count_) end_run();
}

void ConversionRun::close_files() {
    parallel_.reset();  // its threads read the input
    if (output_.is_open()) {
        writer_.finish();
        output_.discard();
    }
    if (input_ != HFILE_ERROR) {
        _lclose(input_);
        input_ = HFILE_ERROR;
    }
    chunk_.release();
    delimited_.reset();
    careful_.reset();
}

void ConversionRun::end_run() {
    running_ = false;
    // A file still open here belongs to a selection that shrank during the run.
    if (output_.is_open()) report(FileResult::not_written, 0);
    close_files();
    need_open_ = false;
    selection_.clear();
    definition_.ascii_file_type = AsciiFileType::none;
    definition_.period_kind = PeriodKind::none;
    definition_.computrac_choice = false;
    definition_.defined = false;
    operations_.show_message(message::conversion_finished);
}

void ConversionRun::report(FileResult result, int message) {
    if (!operations_.file_finished) return;
    FileReport done{file_index_, input_name_, output_path_,
                    result,      message,     output_.is_open() ? writer_.bytes_appended() : 0};
    operations_.file_finished(done);
}

}  // namespace kvt::conversion
