/*
 * Turns the bytes of up to three directory files into one list of items sorted by number, and
 * works out an item's period and record layout. read_price_directory loads the files,
 * merge_price_directory cuts them into fixed-size records and hands each to the parser for its
 * format, and the results meet in one PriceDirectory. MASTER comes first, EMASTER only improves
 * items already listed, and XMASTER adds numbers not yet taken. A bad file becomes a line in
 * problems and does not stop the others. The final sort is what lets find use a binary search.
 */
#include <kvt/conversion/computrac.h>
#include <kvt/conversion/dos_names.h>
#include <kvt/conversion/price_directory.h>
#include <kvt/kernel.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace kvt::conversion {

namespace {

// Directory files larger than this are not directory files (XMASTER holds 150 bytes an item).
constexpr long max_directory_file_size = 16L << 20;

// Text of a fixed field: up to its first NUL (what follows a NUL is old text), without the
// blanks that pad it.
std::string field_text(std::span<const unsigned char> record, std::size_t offset,
                       std::size_t width) {
    std::string text;
    // The second bound cuts a field short at the end of the record instead of reading past it.
    for (std::size_t i = offset; i < offset + width && i < record.size(); ++i) {
        if (record[i] == 0) break;
        text += static_cast<char>(record[i]);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Little-endian: bytes 0x2C 0x01 give 0x012C, which is 300. The caller must have made sure that
// offset + 1 lies inside the record.
std::uint16_t u16_at(std::span<const unsigned char> record, std::size_t offset) {
    return static_cast<std::uint16_t>(record[offset] | (record[offset + 1] << 8));
}

// Each byte is widened to an unsigned 32-bit value before its shift, so that shifting by 24 cannot
// run into the sign bit of an int.
std::uint32_t u32_at(std::span<const unsigned char> record, std::size_t offset) {
    return std::uint32_t{record[offset]} | (std::uint32_t{record[offset + 1]} << 8) |
           (std::uint32_t{record[offset + 2]} << 16) | (std::uint32_t{record[offset + 3]} << 24);
}

// A date held as a real (MBF in MASTER, IEEE in EMASTER) as the family's number.
std::uint32_t date_number(float value) {
    // The negated comparison also catches NaN, which fails every comparison. The result 0 is what
    // the merge treats as no date.
    if (!(value > 0.0f) || value >= 1e8f) return 0;
    // Rounding keeps a real that lies just below a whole number from losing a day: 980104.9375
    // becomes 980105.
    return static_cast<std::uint32_t>(std::lround(value));
}

// Puts the bits together in file order first, then copies them into a float with memcpy, the
// well-defined way to reinterpret them.
std::uint32_t ieee_date_at(std::span<const unsigned char> record, std::size_t offset) {
    const std::uint32_t bits = u32_at(record, offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return date_number(value);
}

}  // namespace

// The extension depends on which directory file supplied the item: number 12 from MASTER gives
// F12.DAT, number 300 from XMASTER gives F300.MWD.
std::string DirectoryItem::data_file() const {
    return "F" + std::to_string(number) + (found_in == DirectoryFile::xmaster ? ".MWD" : ".DAT");
}

// Accepts two encodings. Two ASCII digits are read as decimal, so '1' '5' gives 15; anything else
// is a little-endian number, so bytes 5 and 0 give 5. A binary value can look like digits only
// from 0x3030 (12336) up.
std::uint16_t decode_time_base(unsigned char first, unsigned char second) {
    auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
    if (digit(first) && digit(second))
        return static_cast<std::uint16_t>((first - '0') * 10 + (second - '0'));
    return static_cast<std::uint16_t>(first | (second << 8));
}

// Family dates count years from 1900: 19980105 becomes 980105 and 20240105 becomes 1240105.
std::uint32_t family_date_from_yyyymmdd(std::uint32_t yyyymmdd) {
    if (yyyymmdd < 19000000) return yyyymmdd;  // 0, or not a whole year
    return yyyymmdd - 19000000;
}

// A first byte of 0 marks a slot without an item. The number is a single byte, so items from this
// file lie between 1 and 255.
std::optional<DirectoryItem> parse_master_entry(std::span<const unsigned char> record) {
    if (record.size() < master_record_size || record[0] == 0) return std::nullopt;
    DirectoryItem item;
    item.number = record[0];
    item.field_count = record[4];
    item.name = field_text(record, 7, 16);
    item.first_date = date_number(mbf_to_single(record.data() + 25));
    item.last_date = date_number(mbf_to_single(record.data() + 29));
    item.period_letter = static_cast<char>(record[33]);
    item.time_base = decode_time_base(record[34], record[35]);
    item.symbol = field_text(record, 36, 14);
    item.found_in = DirectoryFile::master;
    return item;
}

// Leaves time_base unset, which does no harm to the merge because it takes only names and dates
// from these entries.
std::optional<DirectoryItem> parse_emaster_entry(std::span<const unsigned char> record) {
    if (record.size() < emaster_record_size || record[2] == 0) return std::nullopt;
    DirectoryItem item;
    item.number = record[2];
    item.field_count = record[6];
    item.symbol = field_text(record, 11, 14);
    // The long name fills the rest of the record. When it is blank the 16-byte short name serves
    // instead and the flag is not raised, which tells the merge to keep the name it has.
    item.name = field_text(record, 139, emaster_record_size - 139);
    if (item.name.empty()) {
        item.name = field_text(record, 32, 16);
    } else {
        item.long_name_from_emaster = true;
    }
    item.period_letter = static_cast<char>(record[60]);
    item.first_date = ieee_date_at(record, 64);
    item.last_date = ieee_date_at(record, 72);
    item.found_in = DirectoryFile::emaster;
    return item;
}

// Numbers here are 16 bits wide, so they can go beyond 255. The field count is the number of bits
// set in byte 70: a mask of 0x7F gives 7.
std::optional<DirectoryItem> parse_xmaster_entry(std::span<const unsigned char> record) {
    if (record.size() < xmaster_record_size) return std::nullopt;
    DirectoryItem item;
    item.number = u16_at(record, 65);
    if (item.number == 0) return std::nullopt;
    item.symbol = field_text(record, 1, 15);
    item.name = field_text(record, 16, 46);
    item.period_letter = static_cast<char>(record[62]);
    item.time_base = decode_time_base(record[63], record[64]);
    // XMASTER keeps a bit per field instead of their number.
    item.field_count = static_cast<unsigned>(std::popcount(record[70]));
    // These dates are integers that include the century, so they are brought to the family's
    // numbering to compare with dates from the other files.
    item.first_date = family_date_from_yyyymmdd(u32_at(record, 108));
    item.last_date = family_date_from_yyyymmdd(u32_at(record, 116));
    item.found_in = DirectoryFile::xmaster;
    return item;
}

// Needs items sorted by number, as the merge leaves them. lower_bound stops at the first item not
// below the number, so the equality test tells a hit from the next higher item. The pointer refers
// into items and must not be kept across changes to that vector.
const DirectoryItem* PriceDirectory::find(unsigned number) const {
    auto it =
        std::lower_bound(items.begin(), items.end(), number,
                         [](const DirectoryItem& item, unsigned n) { return item.number < n; });
    return it != items.end() && it->number == number ? &*it : nullptr;
}

namespace {

template <typename Parse>
std::vector<DirectoryItem> entries_of(std::span<const unsigned char> bytes, std::size_t size,
                                      Parse parse) {
    // A tail shorter than a record is ignored: with size 10 and 35 bytes, records start at 10 and
    // 20 and the last 5 bytes are dropped. The size must not be 0, or the loop would not advance.
    std::vector<DirectoryItem> entries;
    // The first record is the file's header.
    for (std::size_t at = size; at + size <= bytes.size(); at += size)
        if (auto entry = parse(bytes.subspan(at, size))) entries.push_back(std::move(*entry));
    return entries;
}

// The first item to claim a number keeps it, whether the repeat comes from the same file or a
// later one. The search is linear because the list is not sorted until the merge ends.
void add_if_new(std::vector<DirectoryItem>& items, DirectoryItem item) {
    for (const DirectoryItem& known : items)
        if (known.number == item.number) return;
    items.push_back(std::move(item));
}

}  // namespace

// An absent optional means the file does not exist and is no problem; one that is present but too
// short is reported.
PriceDirectory merge_price_directory(std::optional<std::span<const unsigned char>> master,
                                     std::optional<std::span<const unsigned char>> emaster,
                                     std::optional<std::span<const unsigned char>> xmaster) {
    PriceDirectory directory;
    if (master) {
        // Set by presence alone, so it holds even when the file turns out too short to give items.
        directory.has_master = true;
        if (master->size() < master_record_size)
            directory.problems.push_back("MASTER: too short for its header record");
        else
            for (DirectoryItem& item : entries_of(*master, master_record_size, parse_master_entry))
                add_if_new(directory.items, std::move(item));
    }
    if (emaster) {
        if (emaster->size() < emaster_record_size) {
            directory.problems.push_back("EMASTER: too short for its header record");
        } else {
            for (const DirectoryItem& extra :
                 entries_of(*emaster, emaster_record_size, parse_emaster_entry)) {
                for (DirectoryItem& item : directory.items) {
                    // A slot of another symbol is an entry left from an item since deleted.
                    if (item.number != extra.number || item.symbol != extra.symbol) continue;
                    // A short name from EMASTER does not replace the name from MASTER.
                    if (extra.long_name_from_emaster) {
                        item.name = extra.name;
                        item.long_name_from_emaster = true;
                    }
                    // Only gaps are filled: a first date of 980105 from MASTER stands even if
                    // EMASTER says 990105.
                    if (item.first_date == 0) item.first_date = extra.first_date;
                    if (item.last_date == 0) item.last_date = extra.last_date;
                }
            }
        }
    }
    if (xmaster) {
        // The length test must come first, since it makes reading header bytes 2 and 3 valid.
        if (xmaster->size() < xmaster_record_size || (*xmaster)[2] != 'X' || (*xmaster)[3] != 'M') {
            directory.problems.push_back("XMASTER: not an XMASTER file; its items are left out");
        } else {
            for (DirectoryItem& item :
                 entries_of(*xmaster, xmaster_record_size, parse_xmaster_entry))
                add_if_new(directory.items, std::move(item));
        }
    }
    std::stable_sort(
        directory.items.begin(), directory.items.end(),
        [](const DirectoryItem& a, const DirectoryItem& b) { return a.number < b.number; });
    return directory;
}

namespace {

// The bytes of a directory file; nothing when it is not there. A file that cannot be read
// whole is told in `problems` and read as empty.
std::optional<std::vector<unsigned char>> read_directory_file(std::string_view directory,
                                                              std::string_view name,
                                                              std::vector<std::string>& problems) {
    const std::string path = join_dos_path(directory, name);
    // Tested before opening, so that an absent file gives nullopt while one that exists but will
    // not open gives empty bytes and a problem.
    if (!dos_file_exists(path)) return std::nullopt;
    OFSTRUCT of;
    const HFILE file = OpenFile(path.c_str(), &of, OF_READ);
    std::vector<unsigned char> bytes;
    if (file == HFILE_ERROR) {
        problems.push_back(std::string(name) + ": cannot be opened");
        return bytes;
    }
    const long length = _filelength(file);
    // A negative length means _filelength failed; it must be caught here because the cast to
    // size_t would turn it into a huge size.
    if (length < 0 || length > max_directory_file_size) {
        problems.push_back(std::string(name) + ": too large for a directory file");
    } else {
        bytes.resize(static_cast<std::size_t>(length));
        const UINT got = _lread(file, bytes.data(), static_cast<UINT>(bytes.size()));
        // A short read and an error return are treated alike, and the buffer is emptied so that a
        // half-read directory is not parsed.
        if (got != bytes.size()) {
            problems.push_back(std::string(name) + ": cannot be read");
            bytes.clear();
        }
    }
    _lclose(file);
    return bytes;
}

// The span borrows the vector's bytes, so the vector must outlive it. Empty bytes stay present,
// and the merge still reports them.
std::optional<std::span<const unsigned char>> view_of(
    const std::optional<std::vector<unsigned char>>& bytes) {
    if (!bytes) return std::nullopt;
    return std::span<const unsigned char>(*bytes);
}

}  // namespace

PriceDirectory read_price_directory(std::string_view dos_directory) {
    std::vector<std::string> problems;
    const auto master = read_directory_file(dos_directory, "MASTER", problems);
    const auto emaster = read_directory_file(dos_directory, "EMASTER", problems);
    const auto xmaster = read_directory_file(dos_directory, "XMASTER", problems);
    PriceDirectory directory =
        merge_price_directory(view_of(master), view_of(emaster), view_of(xmaster));
    // Reading problems go before those of the merge. One file can give both: a MASTER that cannot
    // be opened arrives empty and is then also reported as too short.
    directory.problems.insert(directory.problems.begin(), problems.begin(), problems.end());
    return directory;
}

// Only 'I' uses the item's time_base. The longer periods are expressed in days of trading: 5 a
// week, 21 a month, 63 (3 x 21) a quarter, 252 (12 x 21) a year. An unknown letter gives nothing.
std::optional<ItemPeriod> item_period(const DirectoryItem& item) {
    switch (item.period_letter) {
        case 'I':
            return ItemPeriod{PeriodKind::minute, item.time_base};
        case 'D':
            return ItemPeriod{PeriodKind::daily, 1};
        case 'W':
            return ItemPeriod{PeriodKind::daily, 5};
        case 'M':
            return ItemPeriod{PeriodKind::daily, 21};
        case 'Q':
            return ItemPeriod{PeriodKind::daily, 63};
        case 'Y':
            return ItemPeriod{PeriodKind::daily, 252};
        default:
            return std::nullopt;
    }
}

// Derives a record layout from the field count alone, with every field 4 bytes wide. In a daily
// record of 6 fields, close is at index 4 and so starts at byte 16. Kinds and counts without a
// known order give nothing.
std::optional<std::vector<FieldSpan>> fields_by_count(PeriodKind kind, unsigned field_count) {
    using Names = std::vector<std::string_view>;
    Names names;
    if (kind == PeriodKind::daily) {
        switch (field_count) {
            case 5:
                names = {"date", "high", "low", "close", "total_volume"};
                break;
            case 6:
                names = {"date", "open", "high", "low", "close", "total_volume"};
                break;
            case 7:
                names = {"date", "open", "high", "low", "close", "total_volume", "total_oi"};
                break;
            default:
                return std::nullopt;
        }
    } else if (kind == PeriodKind::minute) {
        switch (field_count) {
            // The time takes one place, so 6 fields here leave out the open, while 6 daily fields
            // include it.
            case 6:
                names = {"date", "time", "high", "low", "close", "volume"};
                break;
            case 7:
            case 8:  // the eighth, open interest, has no field in a minute record
                names = {"date", "time", "open", "high", "low", "close", "volume"};
                break;
            default:
                return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    std::vector<FieldSpan> spans;
    for (std::size_t k = 0; k < names.size(); ++k) {
        // One name without a definition voids the whole layout, so a caller does not get a list
        // with a field silently left out.
        const auto index = definition_index_of(kind, names[k]);
        const auto field = index ? definition_field(kind, *index) : std::nullopt;
        if (!field) return std::nullopt;
        // The offset follows the order in the file, k, and not the index in the definition, which
        // may order fields differently.
        spans.push_back({*field, static_cast<std::uint16_t>(4 * k), 4});
    }
    return spans;
}

}  // namespace kvt::conversion
