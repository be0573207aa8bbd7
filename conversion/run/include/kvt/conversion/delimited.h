// Delimited ASCII input: one line per record, values separated by the delimiter character.
//
// A line ends at a CR, at a CR LF pair, or at an LF on its own. The file is read in chunks of
// 10,000 bytes; a line that a chunk cuts is read again, whole, by the next chunk, so the output
// is the same as if the file were read in one piece.
#pragma once

#include <kvt/conversion/conversion_definition.h>
#include <kvt/pricefile/price_file_writer.h>
#include <kvt/pricefile/record_buffers.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kvt::conversion {

constexpr std::size_t delimited_chunk_unit = 200;
constexpr std::size_t delimited_chunk_size = 50 * delimited_chunk_unit;
// Characters of a field beyond this many are not part of its text.
constexpr std::size_t max_field_text = 255;

// Which record fields take the value of each field number of a line.
class DelimitedLayout {
  public:
    DelimitedLayout(const ConversionDefinition& definition, PeriodKind kind);

    // Where a record field lies and how it holds its value.
    struct Slot {
        std::uint8_t offset;
        bool is_int32;
    };

    // The highest field number that fills a record field; 0 when none does.
    std::size_t numbered_fields() const { return first_.empty() ? 0 : first_.size() - 2; }
    // The slots of field number n (1 <= n <= numbered_fields()) are slots()[first_slots()[n]]
    // up to slots()[first_slots()[n + 1]].
    const std::uint16_t* first_slots() const { return first_.data(); }
    const Slot* slots() const { return slots_.data(); }

  private:
    std::vector<std::uint16_t> first_;  // per field number, where its slots start in slots_
    std::vector<Slot> slots_;
};

struct DelimitedChunkResult {
    // Bytes of the chunk up to the end of its last complete line, line end included: where the
    // next chunk starts. 0 when the chunk completes no line.
    std::size_t consumed = 0;
    std::size_t records = 0;
};

// Converts the lines that end in `chunk`, appending one record per line. `starts_after_cr`
// says the byte before the chunk was a CR, so an LF at its start finishes that line end. In the
// last chunk of a file a final line without a line end becomes a record when it holds more
// than 2 characters. Throws FloatingPointError for a value that cannot be stored; every field
// is converted, named by the layout or not, and the records before it are appended.
DelimitedChunkResult convert_delimited_chunk(std::span<const char> chunk, bool starts_after_cr,
                                             bool is_last_chunk, char delimiter,
                                             const DelimitedLayout& layout, PeriodKind kind,
                                             RecordBuffers& buffers, PriceFileWriter& output);

}  // namespace kvt::conversion
