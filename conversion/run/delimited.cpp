#include <kvt/conversion/ascii_number.h>
#include <kvt/conversion/delimited.h>

#include <algorithm>

namespace kvt::conversion {

DelimitedLayout::DelimitedLayout(const ConversionDefinition& definition, PeriodKind kind) {
    std::size_t highest = 0;
    for (int j = 0; j < field_count_of_kind(kind); ++j)
        if (definition_field(kind, j)) highest = std::max<std::size_t>(highest, definition.positions[j]);
    first_.assign(highest + 2, 0);
    for (std::size_t number = 1; number <= highest; ++number) {
        first_[number] = static_cast<std::uint16_t>(fields_.size());
        for (int j = 0; j < field_count_of_kind(kind); ++j) {
            auto field = definition_field(kind, j);
            if (field && definition.positions[j] == number) fields_.push_back(*field);
        }
    }
    first_[highest + 1] = static_cast<std::uint16_t>(fields_.size());
    if (highest == 0) first_.clear();
}

namespace {

constexpr char cr = '\r';
constexpr char lf = '\n';

// True when the delimiter can neither be skipped as leading space nor continue a number, so a
// field's number can be read straight from the chunk and ends before the delimiter.
bool number_stops_at(char delimiter) {
    switch (delimiter) {
        case ' ': case '\t': case '\v': case '\f':
        case '+': case '-': case '.': case 'e': case 'E':
            return false;
        default:
            return !detail::is_digit(delimiter);
    }
}

class LineReader {
public:
    LineReader(char delimiter, const DelimitedLayout& layout, PeriodKind kind, RecordBuffers& buffers,
               PriceFileWriter& output)
        : delimiter_(delimiter == lf ? cr : delimiter),  // an LF always ends a line
          layout_(layout),
          record_(buffers.data(kind)),
          record_bytes_(buffers.record(kind)),
          output_(output) {}

    // The end of a field's text: the delimiter, CR or LF that follows it, or `end`.
    const char* find_field_end(const char* p, const char* end) const {
        while (p != end && *p != delimiter_ && *p != cr && *p != lf) ++p;
        return p;
    }

    // Converts the field [start, stop) as field number `number` of its line.
    void end_field(const char* start, const char* stop, std::size_t number) const {
        stop = std::min(stop, start + max_field_text);
        store(number, scan_ascii_number<false>(start, stop).value);
    }

    void store(std::size_t number, double value) const {
        const double single = round_to_single(value);
        for (const RecordField& field : layout_.targets(number)) store_into(record_, field, single);
    }

    void append_record() const { output_.append(record_bytes_.data(), record_bytes_.size()); }

    char delimiter() const { return delimiter_; }

private:
    char delimiter_;
    const DelimitedLayout& layout_;
    unsigned char* record_;
    std::span<const unsigned char> record_bytes_;
    PriceFileWriter& output_;
};

}  // namespace

DelimitedChunkResult convert_delimited_chunk(std::span<const char> chunk, bool starts_after_cr,
                                             bool is_last_chunk, char delimiter,
                                             const DelimitedLayout& layout, PeriodKind kind,
                                             RecordBuffers& buffers, PriceFileWriter& output) {
    const LineReader lines(delimiter, layout, kind, buffers, output);
    const bool read_in_place = number_stops_at(lines.delimiter());
    const char* const begin = chunk.data();
    const char* const end = begin + chunk.size();
    const char* p = begin;
    if (starts_after_cr && p != end && *p == lf) ++p;  // the rest of a CR LF cut by the chunk
    const char* line_start = p;
    const char* field_start = p;
    std::size_t field_number = 0;
    DelimitedChunkResult result;

    while (p != end) {
        field_start = p;
        const char* field_end;
        double value;
        if (read_in_place) {
            const ScannedNumber number = scan_ascii_number<false>(p, end);
            field_end = lines.find_field_end(number.end, end);
            value = number.value;
            if (number.end - p > static_cast<std::ptrdiff_t>(max_field_text))
                value = scan_ascii_number<false>(p, p + max_field_text).value;
        } else {
            field_end = lines.find_field_end(p, end);
            value = scan_ascii_number<false>(p, std::min(field_end, p + max_field_text)).value;
        }
        if (field_end == end) break;  // the line goes on in the next chunk
        lines.store(++field_number, value);
        const char c = *field_end;
        p = field_end + 1;
        field_start = p;
        if (c == lines.delimiter() && c != cr) continue;
        // A line end: CR, CR LF or a lone LF.
        if (c == cr && p != end && *p == lf) ++p;
        lines.append_record();
        ++result.records;
        field_number = 0;
        line_start = p;
        field_start = p;
    }

    result.consumed = static_cast<std::size_t>(line_start - begin);
    // A last line without a line end counts when it holds more than 2 characters: a stray
    // end-of-file mark or two is not a record.
    if (is_last_chunk && end - line_start > 2) {
        lines.end_field(field_start, end, ++field_number);
        lines.append_record();
        ++result.records;
    }
    return result;
}

}  // namespace kvt::conversion
