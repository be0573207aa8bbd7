#include <kvt/conversion/computrac.h>
#include <kvt/conversion/messages.h>
#include <kvt/conversion/parallel_conversion.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace kvt::conversion {

namespace {

constexpr std::size_t records_per_chunk = 50;
constexpr char cr = '\r';
constexpr char lf = '\n';
// A line this long (before its line end) could meet a chunk that holds no line end.
constexpr std::size_t long_line = delimited_chunk_size - 1;
// The most record bytes a segment holds: memory stays bounded whatever the input's shape.
constexpr std::size_t max_block = 4 << 20;

// A 4-byte value no conversion ever stores: a NaN for a single field (text and MBF give none),
// an odd number above 2^24 for a 32-bit integer field (a single holds no such whole number).
// A mapped field that still holds it has not been given a value inside the segment.
constexpr std::uint32_t not_given = 0x7FC0DEADu;

bool is_not_given(const unsigned char* at) {
    std::uint32_t v;
    std::memcpy(&v, at, sizeof v);
    return v == not_given;
}

// Bytes of the file from a known offset, read at offsets and grown on demand.
class ByteWindow {
  public:
    void reset(std::uint64_t from) {
        from_ = from;
        length_ = 0;
    }
    // Makes the window hold the file up to `to` (or its end); false on a read error.
    bool reach(HFILE file, std::uint64_t to, std::uint64_t size, std::uint64_t data_start) {
        if (to <= from_ + length_) return true;
        to = std::min(std::max(to, from_ + length_ + length_ / 4), size);  // a search reads more
        if (to <= from_ + length_) return true;
        const std::size_t want = static_cast<std::size_t>(to - from_);
        if (want > capacity_) {
            const std::size_t grown = std::max(want + want / 4, std::size_t{64} << 10);
            auto bigger = std::make_unique<char[]>(grown);
            if (length_) std::memcpy(bigger.get(), data_.get(), length_);
            data_ = std::move(bigger);
            capacity_ = grown;
        }
        const UINT count = static_cast<UINT>(want - length_);
        const UINT got =
            read_file_at(file, data_.get() + length_, count, data_start + from_ + length_);
        if (got != count) return false;
        length_ = want;
        return true;
    }
    const char* at(std::uint64_t offset) const { return data_.get() + (offset - from_); }
    std::uint64_t from() const { return from_; }
    std::uint64_t to() const { return from_ + length_; }

  private:
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
    std::size_t length_ = 0;
    std::uint64_t from_ = 0;
};

bool is_line_end(char c) {
    return c == cr || c == lf;
}

// Problems of a conversion kept to be told later, at offsets from `base`.
class HeldProblems final : public ProblemSink {
  public:
    HeldProblems(std::vector<InputProblem>& into, std::uint64_t base) : into_(into), base_(base) {}
    void report(const InputProblem& problem) override {
        into_.push_back(problem);
        into_.back().offset += base_;
    }

  private:
    std::vector<InputProblem>& into_;
    std::uint64_t base_;
};

// Whether a line starts at `p` (0 < p < size): after an LF, or after a CR that no LF follows.
bool line_starts_at(const ByteWindow& w, std::uint64_t p) {
    const char before = *w.at(p - 1);
    return before == lf || (before == cr && *w.at(p) != lf);
}

// A line of `long_line` bytes or more inside [from, to), where `from` starts a line. Lines
// that long hold a whole block of 4096 bytes without a line end; only around such a block is
// the line measured.
bool has_long_line(const char* data, std::size_t from, std::size_t to) {
    constexpr std::size_t block = 4096;
    for (std::size_t b = from; b + block <= to; b += block) {
        if (std::memchr(data + b, lf, block) || std::memchr(data + b, cr, block)) continue;
        std::size_t start = b;
        while (start > from && !is_line_end(data[start - 1])) --start;
        std::size_t end = b + block;
        while (end < to && !is_line_end(data[end])) ++end;
        if (end - start >= long_line) return true;
        b = end - (end - from) % block;  // the next block after this line
    }
    return false;
}

}  // namespace

unsigned default_jobs() {
    return std::clamp(available_processors(), 1u, 8u);
}

class ParallelConversion::Engine {
  public:
    Engine(const ParallelSettings& settings, const ParallelSource& source, HFILE input,
           std::uint64_t size, RecordBuffers& buffers, PriceFileWriter& output);
    ~Engine();

    bool step();
    std::uint64_t byte_offset() const { return position_ + source_.told_from; }
    std::uint64_t chunk_offset() const { return chunk_offset_; }
    int stop_message() const { return stop_message_; }

  private:
    struct LostChunk {
        std::size_t records_before;  // records of the segment appended before the error
        std::uint64_t chunk_offset;
    };
    // Apart from each other's cache lines: a worker writes its record buffers and its writer's
    // count for every field and record.
    struct alignas(128) Records {
        explicit Records(std::size_t block_size) : writer(block_size) {}
        PriceFileWriter writer;
    };
    struct alignas(128) Segment {
        std::size_t index = 0;
        bool done = false;
        std::uint64_t start = 0, end = 0;
        // Delimited: to be converted by the stepped chunk conversion; fixed and Computrac: the
        // input could not be read.
        bool needs_steps = false;
        bool read_failed = false;
        ByteWindow bytes;
        std::unique_ptr<Records> block;
        PriceFileWriter* records = nullptr;
        alignas(128) RecordBuffers buffers;
        std::vector<LostChunk> lost;
        std::vector<InputProblem> problems;  // careful reading, offsets from the data's start
    };

    void work();
    void convert(Segment& segment);
    void convert_delimited(Segment& segment);
    void convert_records(Segment& segment);
    // Where segment k of delimited text starts, and whether no line starts near it.
    bool find_boundary(ByteWindow& w, std::size_t k, std::uint64_t& at, bool& forced);
    void fresh_buffers(RecordBuffers& buffers) const;
    void give_carried_values(Segment& segment);

    Segment& wait_for(std::size_t k);
    void release(std::size_t k);

    bool commit_records();
    // A step appends at most a writer's block, so that the program between steps (a signal
    // noticed, a progress bar) follows as closely as with the stepped run.
    std::size_t records_per_step() const {
        return PriceFileWriter::default_block_size / record_size_;
    }
    bool commit_delimited();
    bool step_delimited();
    void walk_chain(const Segment& segment);
    void append(std::span<const char> bytes) { output_.append_block(bytes.data(), bytes.size()); }
    DelimitedChunkResult convert_text(std::span<const char> text, bool after_cr, bool last,
                                      RecordBuffers& buffers, PriceFileWriter& records,
                                      std::vector<InputProblem>& problems, std::uint64_t at) const {
        if (!source_.careful)
            return convert_delimited_chunk(text, after_cr, last, source_.delimiter, *source_.layout,
                                           source_.kind, buffers, records);
        HeldProblems held(problems, at);
        return convert_delimited_chunk_carefully(text, after_cr, last, source_.delimiter,
                                                 *source_.layout, *source_.careful, source_.kind,
                                                 buffers, records, held);
    }
    void tell(std::vector<InputProblem>& problems) {
        for (InputProblem& p : problems) {
            p.offset += source_.told_from;
            if (source_.report_problem) source_.report_problem(p);
        }
        problems.clear();
    }

    const ParallelSource source_;
    const HFILE input_;
    const std::uint64_t size_;
    RecordBuffers& buffers_;
    PriceFileWriter& output_;
    const std::size_t record_size_;
    std::size_t segment_size_;  // bytes
    std::size_t segment_count_;
    std::size_t block_size_;
    std::vector<std::uint8_t> mapped_;  // offsets of the fields a conversion may store
    RecordBuffers start_buffers_;

    std::mutex mutex_;
    std::condition_variable work_ready_, segment_done_;
    std::vector<Segment> slots_;
    std::size_t claimed_ = 0;  // next segment a worker takes
    std::size_t base_ = 0;     // lowest segment not yet released
    bool stopping_ = false;
    std::vector<std::thread> workers_;

    // The committer.
    std::size_t next_ = 0;  // the segment to commit, or the first not yet passed by the steps
    bool stepping_ = false;
    std::uint64_t position_ = 0;     // input committed so far
    std::uint64_t chunk_start_ = 0;  // delimited: the chunk of the chain that holds position_
    std::uint64_t chunk_offset_ = 0;
    int stop_message_ = 0;
    std::size_t committed_records_ = 0;  // fixed and Computrac: of the segment next_
    std::size_t lost_index_ = 0;
    bool carried_ = false;
    ByteWindow chunk_;
    std::vector<InputProblem> chunk_problems_;
    PriceFileWriter chunk_records_{(delimited_chunk_size + 1) * largest_record_size};
};

ParallelConversion::Engine::Engine(const ParallelSettings& settings, const ParallelSource& source,
                                   HFILE input, std::uint64_t size, RecordBuffers& buffers,
                                   PriceFileWriter& output)
    : source_(source),
      input_(input),
      size_(size),
      buffers_(buffers),
      output_(output),
      record_size_(record_size(source.kind)),
      start_buffers_(buffers) {
    const std::size_t wanted = std::max<std::size_t>(settings.segment_size, 1);
    if (source_.source == SourceKind::delimited) {
        segment_size_ = wanted;
        // Room for the records of lines of 10 bytes on average in a segment of 1 MiB; a segment
        // of shorter lines is stepped. Only the pages records are written to take memory.
        block_size_ =
            std::max<std::size_t>(max_block / record_size_, delimited_chunk_size) * record_size_;
        const DelimitedLayout& layout = *source_.layout;
        for (std::size_t n = 1; n <= layout.numbered_fields(); ++n)
            for (auto i = layout.first_slots()[n]; i != layout.first_slots()[n + 1]; ++i)
                mapped_.push_back(layout.slots()[i].offset);
    } else {
        const std::size_t chunk = records_per_chunk * source_.record_length;
        const std::size_t chunks =
            std::min(wanted / chunk, max_block / (records_per_chunk * record_size_));
        segment_size_ = std::max<std::size_t>(1, chunks) * chunk;
        block_size_ = segment_size_ / source_.record_length * record_size_;
        for (const FieldSpan& f : source_.fields) mapped_.push_back(f.field.offset);
    }
    std::sort(mapped_.begin(), mapped_.end());
    mapped_.erase(std::unique(mapped_.begin(), mapped_.end()), mapped_.end());
    segment_count_ = std::max<std::size_t>(
        1, static_cast<std::size_t>((size_ + segment_size_ - 1) / segment_size_));
    const unsigned jobs = std::max(settings.jobs, 1u);
    slots_.resize(std::min<std::size_t>(jobs + 2, segment_count_));
    for (Segment& s : slots_) {
        s.block = std::make_unique<Records>(block_size_);
        s.records = &s.block->writer;
    }
    for (unsigned i = 0; i < jobs && i < segment_count_; ++i)
        workers_.emplace_back([this] { work(); });
}

ParallelConversion::Engine::~Engine() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void ParallelConversion::Engine::work() {
    for (;;) {
        std::size_t k;
        {
            std::unique_lock lock(mutex_);
            work_ready_.wait(lock, [&] {
                return stopping_ || (claimed_ < segment_count_ && claimed_ < base_ + slots_.size());
            });
            if (stopping_) return;
            k = claimed_++;
            slots_[k % slots_.size()].index = k;
        }
        Segment& segment = slots_[k % slots_.size()];
        convert(segment);
        {
            std::lock_guard lock(mutex_);
            segment.done = true;
        }
        segment_done_.notify_all();
    }
}

ParallelConversion::Engine::Segment& ParallelConversion::Engine::wait_for(std::size_t k) {
    Segment& segment = slots_[k % slots_.size()];
    std::unique_lock lock(mutex_);
    segment_done_.wait(lock, [&] { return segment.done && segment.index == k; });
    return segment;
}

void ParallelConversion::Engine::release(std::size_t k) {
    {
        std::lock_guard lock(mutex_);
        slots_[k % slots_.size()].done = false;
        base_ = k + 1;
    }
    work_ready_.notify_all();
}

void ParallelConversion::Engine::fresh_buffers(RecordBuffers& buffers) const {
    buffers = start_buffers_;
    unsigned char* record = buffers.data(source_.kind);
    for (std::uint8_t offset : mapped_) std::memcpy(record + offset, &not_given, sizeof not_given);
}

void ParallelConversion::Engine::convert(Segment& segment) {
    segment.needs_steps = false;
    segment.read_failed = false;
    segment.lost.clear();
    segment.problems.clear();
    segment.records->start(HFILE_ERROR);
    fresh_buffers(segment.buffers);
    if (source_.source == SourceKind::delimited) {
        convert_delimited(segment);
    } else {
        convert_records(segment);
    }
}

bool ParallelConversion::Engine::find_boundary(ByteWindow& w, std::size_t k, std::uint64_t& at,
                                               bool& forced) {
    forced = false;
    if (k == 0) {
        at = 0;
        return true;
    }
    if (k >= segment_count_) {
        at = size_;
        return true;
    }
    const std::uint64_t from = std::uint64_t{k} * segment_size_;
    const std::uint64_t last = std::min<std::uint64_t>(from + segment_size_, size_);
    for (std::uint64_t p = from; p <= last; ++p) {
        if (p == size_) {
            at = p;
            return true;
        }
        if (!w.reach(input_, p + 1 + 4096, size_, source_.data_start))
            return false;  // reads only when short
        if (line_starts_at(w, p)) {
            at = p;
            return true;
        }
    }
    at = last;
    forced = true;
    return true;
}

void ParallelConversion::Engine::convert_delimited(Segment& segment) {
    const std::size_t k = segment.index;
    ByteWindow& w = segment.bytes;
    const std::uint64_t nominal = std::uint64_t{k} * segment_size_;
    w.reset(nominal == 0 ? 0 : nominal - 1);
    bool forced_start = false, forced_end = false;
    // The chain of chunks is followed inside the segment's own bytes: no more are read.
    if (!w.reach(input_, nominal + segment_size_ + 4096 + 256, size_, source_.data_start) ||
        !find_boundary(w, k, segment.start, forced_start) ||
        !find_boundary(w, k + 1, segment.end, forced_end)) {
        segment.needs_steps = true;  // the steps meet the read error as the stepped run does
        segment.end = std::max(segment.end, segment.start);
        return;
    }
    const char* data = w.at(segment.start);
    const std::size_t length = static_cast<std::size_t>(segment.end - segment.start);
    if (forced_start || forced_end || has_long_line(data, 0, length) ||
        (source_.careful && std::memchr(data, '"', length))) {
        segment.needs_steps = true;
        return;
    }
    try {
        convert_text({data, length}, false, segment.end == size_, segment.buffers, *segment.records,
                     segment.problems, segment.start);
    } catch (const FloatingPointError&) {
        segment.needs_steps = true;
        return;
    }
    if (segment.records->bytes_appended() != segment.records->pending().size())
        segment.needs_steps = true;  // more records than the block holds
    // The strict reading checks each record's date, which the first records of a segment may
    // not have been given yet.
    if (source_.careful && source_.careful->strict && source_.careful->date_number != 0 &&
        !segment.records->pending().empty() &&
        is_not_given(reinterpret_cast<const unsigned char*>(segment.records->pending().data())))
        segment.needs_steps = true;
}

void ParallelConversion::Engine::convert_records(Segment& segment) {
    const std::size_t k = segment.index;
    segment.start = std::uint64_t{k} * segment_size_;
    segment.end = std::min<std::uint64_t>(segment.start + segment_size_, size_);
    ByteWindow& w = segment.bytes;
    w.reset(segment.start);
    if (!w.reach(input_, segment.end, size_, source_.data_start)) {
        segment.read_failed = true;
        return;
    }
    const std::size_t chunk_bytes = records_per_chunk * source_.record_length;
    for (std::uint64_t at = segment.start; at < segment.end; at += chunk_bytes) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk_bytes, segment.end - at));
        try {
            if (source_.source == SourceKind::computrac) {
                convert_computrac_records({w.at(at), n}, source_.record_length, source_.fields,
                                          source_.kind, segment.buffers, *segment.records);
            } else {
                convert_fixed_records({w.at(at), n}, source_.record_length, source_.fields,
                                      source_.kind, segment.buffers, *segment.records);
            }
        } catch (const FloatingPointError&) {
            segment.lost.push_back({segment.records->pending().size() / record_size_, at});
        }
    }
}

// The fields a segment had not been given by the time of each of its first records take the
// values the records before the segment left.
void ParallelConversion::Engine::give_carried_values(Segment& segment) {
    const unsigned char* carried = buffers_.data(source_.kind);
    if (!mapped_.empty()) {
        auto pending = segment.records->pending();
        auto* record = reinterpret_cast<unsigned char*>(const_cast<char*>(pending.data()));
        const std::size_t count = pending.size() / record_size_;
        for (std::size_t r = 0; r < count; ++r, record += record_size_) {
            bool any = false;
            for (std::uint8_t offset : mapped_) {
                if (!is_not_given(record + offset)) continue;
                std::memcpy(record + offset, carried + offset, 4);
                any = true;
            }
            if (!any) break;  // a field once given keeps a value for the rest of the segment
        }
        unsigned char* left = segment.buffers.data(source_.kind);
        for (std::uint8_t offset : mapped_)
            if (is_not_given(left + offset)) std::memcpy(left + offset, carried + offset, 4);
    }
    buffers_ = segment.buffers;
}

bool ParallelConversion::Engine::step() {
    if (source_.source == SourceKind::delimited) return step_delimited();
    return commit_records();
}

bool ParallelConversion::Engine::commit_records() {
    Segment& segment = wait_for(next_);
    if (segment.read_failed) {
        stop_message_ = message::cannot_read_file;
        return true;
    }
    if (!carried_) {
        give_carried_values(segment);
        carried_ = true;
    }
    auto records = segment.records->pending();
    std::size_t upto = records.size() / record_size_;
    const LostChunk* lost =
        lost_index_ < segment.lost.size() ? &segment.lost[lost_index_] : nullptr;
    if (lost) upto = lost->records_before;
    if (upto - committed_records_ > records_per_step()) {
        lost = nullptr;
        upto = committed_records_ + records_per_step();
    }
    append(records.subspan(committed_records_ * record_size_,
                           (upto - committed_records_) * record_size_));
    committed_records_ = upto;
    position_ = segment.start + committed_records_ * source_.record_length;
    if (lost) {
        ++lost_index_;
        chunk_offset_ = lost->chunk_offset;
        position_ = std::min<std::uint64_t>(
            lost->chunk_offset + records_per_chunk * source_.record_length, size_);
        throw FloatingPointError();
    }
    if (committed_records_ * record_size_ < records.size()) return false;
    position_ = segment.end;
    release(next_);
    ++next_;
    committed_records_ = 0;
    lost_index_ = 0;
    carried_ = false;
    return next_ == segment_count_;
}

bool ParallelConversion::Engine::step_delimited() {
    if (!stepping_) return commit_delimited();
    // Steps: one chunk of the chain, or its rest from position_, by the stepped conversion.
    const std::uint64_t got = std::min<std::uint64_t>(delimited_chunk_size, size_ - chunk_start_);
    const std::uint64_t end = chunk_start_ + got;
    const bool last = got < delimited_chunk_size;
    chunk_.reset(chunk_start_ == 0 ? 0 : chunk_start_ - 1);
    if (!chunk_.reach(input_, end, size_, source_.data_start)) {
        stop_message_ = message::cannot_read_file;
        return true;
    }
    for (;;) {
        // Only a segment converted ahead can end the steps, at its start; the others are
        // passed.
        while (next_ < segment_count_) {
            const Segment& s = wait_for(next_);
            if (!s.needs_steps && s.start >= position_) break;
            release(next_);
            ++next_;
        }
        if (next_ < segment_count_ && slots_[next_ % slots_.size()].start == position_) {
            stepping_ = false;  // a segment converted ahead starts here
            return commit_delimited();
        }
        const std::uint64_t split =
            next_ < segment_count_ ? std::min(slots_[next_ % slots_.size()].start, end) : end;
        const bool after_cr = position_ > 0 && *chunk_.at(position_ - 1) == cr;
        chunk_records_.start(HFILE_ERROR);
        DelimitedChunkResult result;
        try {
            result = convert_text(
                {chunk_.at(position_), static_cast<std::size_t>(split - position_)}, after_cr,
                last && split == end, buffers_, chunk_records_, chunk_problems_, position_);
        } catch (const FloatingPointError&) {
            append(chunk_records_.pending());
            tell(chunk_problems_);
            chunk_offset_ = chunk_start_ + source_.told_from;
            position_ = chunk_start_ = end;  // the rest of the chunk is lost
            throw;
        }
        append(chunk_records_.pending());
        tell(chunk_problems_);
        if (split < end) {
            if (result.consumed == split - position_) {
                position_ = split;
            } else {
                // A line (a quoted field) runs on past the segment's start: the chunk goes on
                // from that line as one piece, and the segment is passed.
                position_ += result.consumed;
                release(next_);
                ++next_;
            }
            continue;
        }
        chunk_offset_ = chunk_start_ + source_.told_from;
        if (last) {
            position_ = end;
            return true;
        }
        std::uint64_t next;
        if (result.consumed > 0) {
            next = position_ + result.consumed;
        } else if (position_ > chunk_start_) {
            next = position_;
        } else {
            stop_message_ = message::no_line_end;
            return true;
        }
        position_ = chunk_start_ = next;
        return false;
    }
}

bool ParallelConversion::Engine::commit_delimited() {
    if (next_ >= segment_count_) return true;
    Segment& segment = wait_for(next_);
    if (!carried_) {
        if (segment.needs_steps || segment.start != position_) {
            stepping_ = true;
            return step_delimited();
        }
        give_carried_values(segment);
        walk_chain(segment);
        tell(segment.problems);
        carried_ = true;
    }
    const auto records = segment.records->pending();
    const std::size_t count =
        std::min(records.size() / record_size_ - committed_records_, records_per_step());
    append(records.subspan(committed_records_ * record_size_, count * record_size_));
    committed_records_ += count;
    if (committed_records_ * record_size_ < records.size()) {
        position_ = segment.start + (segment.end - segment.start) * committed_records_ *
                                        record_size_ / records.size();
        return false;
    }
    position_ = segment.end;
    release(next_);
    ++next_;
    committed_records_ = 0;
    carried_ = false;
    return next_ == segment_count_;
}

// Moves the chain of chunks up to the chunk that holds the segment's end. Inside a segment
// without a mark every chunk ends after its last line end, which lies in the segment's bytes.
void ParallelConversion::Engine::walk_chain(const Segment& segment) {
    const ByteWindow& w = segment.bytes;
    while (size_ - chunk_start_ >= delimited_chunk_size) {
        const std::uint64_t end = chunk_start_ + delimited_chunk_size;
        if (end > segment.end) break;
        std::uint64_t p = end;
        const std::uint64_t floor = std::max(chunk_start_, w.from());
        while (p > floor && !is_line_end(*w.at(p - 1))) --p;
        if (p == floor) break;  // cannot happen: the segment holds no long line
        chunk_start_ = p;
    }
}

std::unique_ptr<ParallelConversion> ParallelConversion::start(const ParallelSettings& settings,
                                                              const ParallelSource& source,
                                                              HFILE input, RecordBuffers& buffers,
                                                              PriceFileWriter& output) {
    const long long size = regular_file_length(input);
    if (size < 0 || static_cast<std::uint64_t>(size) < source.data_start ||
        source.kind == PeriodKind::none)
        return nullptr;
    if (source.source == SourceKind::delimited ? source.layout == nullptr
                                               : source.record_length == 0)
        return nullptr;
    return std::unique_ptr<ParallelConversion>(new ParallelConversion(std::make_unique<Engine>(
        settings, source, input, static_cast<std::uint64_t>(size) - source.data_start, buffers,
        output)));
}

ParallelConversion::ParallelConversion(std::unique_ptr<Engine> engine)
    : engine_(std::move(engine)) {}
ParallelConversion::~ParallelConversion() = default;
bool ParallelConversion::step() {
    return engine_->step();
}
std::uint64_t ParallelConversion::byte_offset() const {
    return engine_->byte_offset();
}
std::uint64_t ParallelConversion::chunk_offset() const {
    return engine_->chunk_offset();
}
int ParallelConversion::stop_message() const {
    return engine_->stop_message();
}

}  // namespace kvt::conversion
