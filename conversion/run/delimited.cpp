#include <kvt/conversion/ascii_number.h>
#include <kvt/conversion/delimited.h>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvt::conversion {

DelimitedLayout::DelimitedLayout(const ConversionDefinition& definition, PeriodKind kind) {
    std::size_t highest = 0;
    for (int j = 0; j < field_count_of_kind(kind); ++j)
        if (definition_field(kind, j))
            highest = std::max<std::size_t>(highest, definition.positions[j]);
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

// Calls `visit(position)` for every delimiter, CR and LF of the chunk, in order. Whole blocks of
// 16 bytes are searched at once; the rest byte by byte.
template <typename Visit>
inline void for_each_separator(const char* data, std::size_t size, char delimiter, Visit&& visit) {
    std::size_t base = 0;
#if defined(__SSE2__)
    const __m128i want_delimiter = _mm_set1_epi8(delimiter);
    const __m128i want_cr = _mm_set1_epi8(cr);
    const __m128i want_lf = _mm_set1_epi8(lf);
    for (; base + 16 <= size; base += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + base));
        const __m128i hits = _mm_or_si128(
            _mm_cmpeq_epi8(bytes, want_delimiter),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, want_cr), _mm_cmpeq_epi8(bytes, want_lf)));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        while (mask) {
            visit(base + static_cast<unsigned>(__builtin_ctz(mask)));
            mask &= mask - 1;
        }
    }
#endif
    for (; base < size; ++base) {
        const char c = data[base];
        if (c == delimiter || c == cr || c == lf) visit(base);
    }
}

}  // namespace

DelimitedChunkResult convert_delimited_chunk(std::span<const char> chunk, bool starts_after_cr,
                                             bool is_last_chunk, char delimiter,
                                             const DelimitedLayout& layout, PeriodKind kind,
                                             RecordBuffers& buffers, PriceFileWriter& output) {
    // An LF always ends a line, so as a delimiter it is no delimiter at all; a CR delimiter
    // ends lines anyway.
    const char separator = delimiter == lf ? cr : delimiter;
    const char* const data = chunk.data();
    const char* const end = data + chunk.size();
    unsigned char* const record = buffers.data(kind);
    const auto record_bytes = buffers.record(kind);
    DelimitedChunkResult result;

    // Converts the field [start, stop) of the line as field `number`.
    auto end_field = [&](std::size_t start, std::size_t stop, std::size_t number)
        __attribute__((always_inline)) {
        stop = std::min(stop, start + max_field_text);
        const double single = round_to_single(read_number<false>(data + start, data + stop, end));
        for (const RecordField& field : layout.targets(number)) store_into(record, field, single);
    };
    auto append_record = [&] {
        output.append(record_bytes.data(), record_bytes.size());
        ++result.records;
    };

    std::size_t line_start = 0;
    // The rest of a CR LF pair cut by the chunk boundary.
    if (starts_after_cr && !chunk.empty() && data[0] == lf) line_start = 1;
    std::size_t field_start = line_start;
    std::size_t field_number = 0;
    std::size_t after_cr =
        starts_after_cr ? 0 : std::size_t(-1);  // where an LF would pair with a CR

    for_each_separator(
        data, chunk.size(), separator, [&](std::size_t at) __attribute__((always_inline)) {
            const char c = data[at];
            if (c == lf && at == after_cr) return;  // the LF of a CR LF pair, already past
            end_field(field_start, at, ++field_number);
            field_start = at + 1;
            if (c == separator && c != cr) return;
            append_record();
            field_number = 0;
            line_start = at + 1;
            if (c == cr) {
                after_cr = at + 1;
                if (at + 1 < chunk.size() && data[at + 1] == lf) {
                    line_start = at + 2;
                    field_start = at + 2;
                }
            }
        });

    result.consumed = line_start;
    // A last line without a line end counts when it holds more than 2 characters: a stray
    // end-of-file mark or two is not a record.
    if (is_last_chunk && chunk.size() - line_start > 2) {
        end_field(field_start, chunk.size(), ++field_number);
        append_record();
    }
    return result;
}

}  // namespace kvt::conversion
