/*
 * Turns CompuTrac data files into price records. An item's number, taken from its file name,
 * selects a record in MASTER that sets period kind and multiplier; the .DOP name list then tells
 * which four-byte slot of a data record holds which field. MASTER has to be read first, because
 * the period kind decides which keywords the name list is matched against. The positions found
 * become field spans, and convert_computrac_records uses these to fill the shared record buffer
 * and append it to the output once per input record.
 */
#include <kvt/conversion/ascii_number.h>
#include <kvt/conversion/computrac.h>
#include <kvt/conversion/dos_names.h>
#include <kvt/conversion/messages.h>
#include <kvt/pricefile/file_naming.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace kvt::conversion {

// "F1" qualifies; "F" alone or "FX" does not.
bool is_computrac_item_name(std::string_view name) {
    name = bare_name(name);
    return name.size() >= 2 && name[0] == 'F' && detail::is_digit(name[1]);
}

// Skips the first character without looking at it and stops at the first non-digit: "F12.DAT"
// gives 12. A name without digits there gives 0.
int computrac_item_number(std::string_view name) {
    name = bare_name(name);
    if (name.empty()) return 0;
    long number = 0;
    for (std::size_t i = 1; i < name.size() && detail::is_digit(name[i]); ++i) {
        number = number * 10 + (name[i] - '0');
        if (number > std::numeric_limits<int>::max()) number = std::numeric_limits<int>::max();
    }
    return static_cast<int>(number);
}

std::string_view computrac_item_base(std::string_view name) {
    name = bare_name(name);
    // Without a dot, find returns npos and substr keeps the whole name.
    return name.substr(0, name.find('.'));
}

std::optional<MasterEntry> master_entry_for(std::span<const unsigned char> bytes, int item_number) {
    if (bytes.empty() || static_cast<signed char>(bytes[0]) != item_number) return std::nullopt;
    // A record cut short by the end of the file reads as zero where it is missing.
    std::array<unsigned char, master_record_size> record{};
    std::memcpy(record.data(), bytes.data(), std::min(bytes.size(), record.size()));
    MasterEntry entry;
    entry.period_letter = static_cast<char>(record[33]);
    const char digits[2] = {static_cast<char>(record[34]), static_cast<char>(record[35])};
    // Two characters such as "05" or " 5" give 5. Blanks, or the zero bytes of a record cut short,
    // give 0.
    entry.minutes = static_cast<std::uint16_t>(ascii_to_long(std::string_view(digits, 2)));
    return entry;
}

// Letters other than I, D and W also mean daily, but leave the multiplier as it was.
void apply_master_entry(const MasterEntry& entry, ConversionDefinition& definition) {
    if (entry.period_letter == 'I') {
        definition.period_kind = PeriodKind::minute;
        definition.period_multiplier = entry.minutes;
        return;
    }
    definition.period_kind = PeriodKind::daily;
    if (entry.period_letter == 'D') definition.period_multiplier = 1;
    if (entry.period_letter == 'W') definition.period_multiplier = 5;
}

// Takes over the handle and closes it whether or not the item is found. The definition changes
// only when it is found.
bool read_master_entry(HFILE master, int item_number, ConversionDefinition& definition) {
    std::array<unsigned char, master_record_size> record{};
    auto read_record = [&]() -> std::size_t {
        const UINT got = _lread(master, record.data(), master_record_size);
        // A read error counts as no bytes, so it ends the search just as the end of the file does.
        return got == static_cast<UINT>(HFILE_ERROR) ? 0 : got;
    };
    bool found = false;
    // Every read that returns bytes is a record, the last one too when the file ends inside it.
    if (read_record() > 0) {  // the header
        for (std::size_t got; !found && (got = read_record()) > 0;) {
            // Only the bytes just read are passed on: after a short read the rest of the buffer
            // still holds the previous record.
            if (auto entry = master_entry_for(std::span(record.data(), got), item_number)) {
                apply_master_entry(*entry, definition);
                found = true;
            }
        }
    }
    _lclose(master);
    return found;
}

namespace {

struct Keyword {
    std::string_view text;
    int field_index;
};

// The numbers are definition indexes, not record order, and must agree with daily_order: CLOSE is
// 1 and leads to the record's fifth field. Keywords must be upper case, as only the name is folded
// before comparing.
constexpr std::array<Keyword, 11> daily_keywords{{
    {"DATE", 0},
    {"CLOSE", 1},
    {"HIGH", 2},
    {"LOW", 3},
    {"OPEN", 4},
    {"ALL OI", 5},
    {"OI", 5},
    {"ITEM OI", 6},
    {"ALL VOL", 7},
    {"VOL", 7},
    {"ITEM VOL", 8},
}};

// A minute record has a single volume field, so all three volume names share index 6. If a list
// holds several of them, the last one sets the position.
constexpr std::array<Keyword, 9> intraday_keywords{{
    {"DATE", 0},
    {"TIME", 1},
    {"CLOSE", 2},
    {"HIGH", 3},
    {"LOW", 4},
    {"OPEN", 5},
    {"ALL VOL", 6},
    {"VOL", 6},
    {"ITEM VOL", 6},
}};

// Comparing just the beginning lets "Close" followed by a closing quote or more words still match
// CLOSE.
bool starts_with_keyword(std::string_view name, std::string_view keyword) {
    if (name.size() < keyword.size()) return false;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != keyword[i]) return false;
    }
    return true;
}

std::optional<int> match_field(std::string_view name, PeriodKind kind) {
    std::span<const Keyword> keywords = kind == PeriodKind::minute
                                            ? std::span<const Keyword>(intraday_keywords)
                                            : std::span<const Keyword>(daily_keywords);
    // No keyword in either table begins with another one of that table, so their order does not
    // affect the result.
    for (const Keyword& k : keywords)
        if (starts_with_keyword(name, k.text)) return k.field_index;
    return std::nullopt;
}

}  // namespace

// Line n of the list, counted from 0, describes bytes 4n+1 to 4n+4 of a data record. Lines with an
// unknown name or no comma still count, because they hold their slot and shift the fields after
// them. Returns the number of slots, from which the caller derives the record length.
std::size_t place_name_list_fields(std::span<const char> text, PeriodKind kind,
                                   Positions& positions) {
    for (std::size_t i = 0; i + 1 < positions.size(); ++i) positions[i] = 0;
    std::size_t line = 0;
    std::string line_text;
    bool comma_seen = false;
    bool entry_since_end = false;  // the line after the last line end holds a field entry
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            line_text.clear();
            comma_seen = false;
            // CR, LF and CR LF each end one line.
            if (c == '\r' || i == 0 || text[i - 1] != '\r') {
                ++line;
                entry_since_end = false;
            }
        } else if (c == ',' && !comma_seen) {
            comma_seen = true;
            entry_since_end = true;
            // The name is the text before the comma without its first character, the quote.
            std::string_view name = line_text;
            if (!name.empty()) name.remove_prefix(1);
            if (auto j = match_field(name, kind)) {
                // Positions count from 1: the third line has line == 2 and covers bytes 9 to 12.
                const std::size_t first = 4 * line + 1;
                positions[2 * static_cast<std::size_t>(*j)] = static_cast<std::uint16_t>(first);
                positions[2 * static_cast<std::size_t>(*j) + 1] =
                    static_cast<std::uint16_t>(first + 3);
            }
        } else if (line_text.size() < 80) {
            // Only the start of a name matters; the longest keyword has 8 characters.
            line_text += c;
        }
    }
    // A last line without a line end counts only if it has a comma, so stray trailing characters
    // add no slot.
    return entry_since_end ? line + 1 : line;
}

// Closes the handle on every return. The old positions are lost even on failure, while
// record_length is set only on success. definition.period_kind must already be the item's.
NameListResult read_name_list(HFILE dop, ConversionDefinition& definition) {
    const long length = _filelength(dop);
    for (std::size_t i = 0; i + 1 < definition.positions.size(); ++i) definition.positions[i] = 0;
    if (length > static_cast<long>(max_name_list_size)) {
        _lclose(dop);
        return NameListResult::too_long;
    }
    // A failed length query gives -1, which becomes an empty text. That yields no lines and ends
    // as invalid_record_length, as a failed read does.
    std::string text(static_cast<std::size_t>(std::max(length, 0L)), '\0');
    const UINT got = _lread(dop, text.data(), static_cast<UINT>(text.size()));
    text.resize(got == static_cast<UINT>(HFILE_ERROR) ? 0 : got);
    _lclose(dop);
    const std::size_t lines =
        place_name_list_fields(text, definition.period_kind, definition.positions);
    // Seven lines make a record of 28 bytes.
    const std::size_t record_length = 4 * lines;
    if (record_length == 0 || record_length > max_record_length)
        return NameListResult::invalid_record_length;
    // A list that names none of the fields would give records of nothing but zeros.
    if (computrac_field_spans(definition, definition.period_kind).empty())
        return NameListResult::no_known_field;
    definition.record_length = static_cast<std::uint16_t>(record_length);
    return NameListResult::ok;
}

std::vector<FieldSpan> computrac_field_spans(const ConversionDefinition& definition,
                                             PeriodKind kind) {
    std::vector<FieldSpan> spans;
    for (int j = 0; j < field_count_of_kind(kind); ++j) {
        const unsigned first = definition.positions[2 * j];
        const unsigned last = definition.positions[2 * j + 1];
        auto field = definition_field(kind, j);
        // The daily index 9 has no field; a position left there by another definition is not
        // read.
        if (last == 0 || !field || first == 0) continue;
        // Turns the position counted from 1 into an offset counted from 0, so 9 becomes 8. The
        // width is four bytes whatever the last position says.
        spans.push_back({*field, static_cast<std::uint16_t>(first - 1), 4});
    }
    return spans;
}

// Converts whole records only and ignores a remainder: 130 bytes with a record length of 28 give 4
// records and leave 18 bytes. The caller takes a count below a full chunk as the end of the file.
std::size_t convert_computrac_records(std::span<const char> chunk, std::size_t record_length,
                                      std::span<const FieldSpan> fields, PeriodKind kind,
                                      RecordBuffers& buffers, PriceFileWriter& output) {
    if (record_length == 0) return 0;
    // All spans are checked before the first record, so a bad one throws before anything is
    // appended.
    for (const FieldSpan& f : fields)
        if (std::size_t{f.offset} + 4 > record_length)
            throw std::invalid_argument("field beyond the record");
    const std::size_t records = chunk.size() / record_length;
    unsigned char* record_buffer = buffers.data(kind);
    // Views the same memory as record_buffer, so each append sees the values just stored. Fields
    // without a span keep what the buffer already held.
    const auto record_bytes = buffers.record(kind);
    const auto* record = reinterpret_cast<const unsigned char*>(chunk.data());
    for (std::size_t r = 0; r < records; ++r, record += record_length) {
        for (const FieldSpan& f : fields) {
            const float single = mbf_to_single(record + f.offset);
            if (f.field.is_int32) {
                // Integer fields need a numeric conversion; copying the float's bits would store a
                // wrong number.
                store_into(record_buffer, f.field, single);
            } else {
                std::memcpy(record_buffer + f.field.offset, &single, sizeof single);
            }
        }
        output.append(record_bytes.data(), record_bytes.size());
    }
    return records;
}

// Looks only at the first selected item and only for the presence of its files; their contents are
// read when the item is opened. "F12.DAT" requires F12.DOP and MASTER in the current directory. On
// failure, defined keeps its earlier value.
bool computrac_define_check(std::string_view first_name, ConversionDefinition& definition,
                            const std::function<void(int)>& show_message) {
    const std::string directory = current_directory();
    const std::string dop = std::string(computrac_item_base(first_name)) + ".DOP";
    const bool found = dos_file_exists(join_dos_path(directory, dop)) &&
                       dos_file_exists(join_dos_path(directory, "MASTER"));
    if (found) {
        show_message(message::computrac_conversion_defined);
        definition.defined = true;
    } else {
        show_message(message::cannot_find_dop_file);
    }
    return found;
}

}  // namespace kvt::conversion
