// Computrac price directories as data vendors and charting packages ship them.
//
// Beside the family's MASTER and name lists, such a directory holds: MASTER entries for items
// 1 to 255 (the item number an unsigned byte, the record layout told only by the number of
// fields); EMASTER, 192-byte entries with long names and IEEE dates; XMASTER, 150-byte entries
// for items past 255, whose data files are F<n>.MWD. Each data file starts with a header record
// (its record count, not a price). The data manager reads none of this; kvtprice does.
#pragma once

#include <kvt/conversion/fixed_records.h>
#include <kvt/pricefile/record_layout.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvt::conversion {

constexpr std::size_t emaster_record_size = 192;
constexpr std::size_t xmaster_record_size = 150;

enum class DirectoryFile { master, emaster, xmaster };

// What a directory says about one item.
struct DirectoryItem {
    unsigned number = 0;  // the n of F<n>.DAT or F<n>.MWD
    std::string symbol;
    std::string name;  // the long name where EMASTER or XMASTER gives one, else the issue name
    char period_letter = 'D';
    std::uint16_t time_base = 0;   // minutes per record of an intraday item
    unsigned field_count = 0;      // 4-byte fields per data record
    std::uint32_t first_date = 0;  // the family's date numbers (1090302 for 2009-03-02), 0 unknown
    std::uint32_t last_date = 0;
    DirectoryFile found_in = DirectoryFile::master;  // where the entry was found
    bool long_name_from_emaster = false;

    // F1.DAT, or F256.MWD for an item found in XMASTER.
    std::string data_file() const;
};

// The intraday time base of two bytes: two ASCII digits ("05"), or else a little-endian binary
// number (05 00). No real time base is written with bytes that read as two digits in binary
// (12,336 minutes and more).
std::uint16_t decode_time_base(unsigned char first, unsigned char second);

// A date of YYYYMMDD (as EMASTER and XMASTER keep whole years) as the family's number: YYMMDD
// for the 1900s, 1YYMMDD from 2000 on. 0 stays 0.
std::uint32_t family_date_from_yyyymmdd(std::uint32_t yyyymmdd);

// One entry of each directory file; nothing for an empty slot (item number 0).
std::optional<DirectoryItem> parse_master_entry(std::span<const unsigned char> record);
std::optional<DirectoryItem> parse_emaster_entry(std::span<const unsigned char> record);
std::optional<DirectoryItem> parse_xmaster_entry(std::span<const unsigned char> record);

struct PriceDirectory {
    bool has_master = false;
    std::vector<DirectoryItem> items;   // by item number
    std::vector<std::string> problems;  // directory files that are there but cannot be read

    const DirectoryItem* find(unsigned number) const;
};

// The items of a directory from the bytes of its files (nothing for a file that is not there).
// MASTER lists items 1 to 255 and is the index of them; EMASTER adds the long name to an item
// MASTER lists (and its dates where MASTER has none); XMASTER adds the items MASTER does not
// list. An entry that only EMASTER keeps has lost its MASTER entry and is not an item.
PriceDirectory merge_price_directory(std::optional<std::span<const unsigned char>> master,
                                     std::optional<std::span<const unsigned char>> emaster,
                                     std::optional<std::span<const unsigned char>> xmaster);

// Reads MASTER, EMASTER and XMASTER of a DOS directory ("Z:\" or "C:\DATA").
PriceDirectory read_price_directory(std::string_view dos_directory);

// The period kind and multiplier of an item: intraday items are minute data of their time base;
// daily 1, weekly 5, monthly 21, quarterly 63 and yearly 252 days per record. Nothing for
// another letter.
struct ItemPeriod {
    PeriodKind kind = PeriodKind::none;
    std::uint16_t multiplier = 1;
};
std::optional<ItemPeriod> item_period(const DirectoryItem& item);

// The fields of a data record without a name list, from the number of fields: daily data has
// 5 (date, high, low, close, volume), 6 (date, open, high, low, close, volume) or 7 (and open
// interest); intraday data has the time after the date, so 6, 7 or 8 fields (open interest has
// no place in a minute record and is left out). Nothing for another count.
std::optional<std::vector<FieldSpan>> fields_by_count(PeriodKind kind, unsigned field_count);

}  // namespace kvt::conversion
