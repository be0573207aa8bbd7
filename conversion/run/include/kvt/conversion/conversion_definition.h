// What the user has told the program about the files to convert, and which files they are.
#pragma once

#include <kvt/conversion/delimited_options.h>
#include <kvt/pricefile/record_layout.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvt::conversion {

enum class AsciiFileType { none, fixed_records, delimited };
enum class SourceKind { none, fixed_records, delimited, computrac };

// Position values per field: fixed and Computrac definitions use two per field index j
// (positions[2j] first byte, positions[2j+1] last byte, from 1, inclusive; a last byte of 0
// leaves the field out); delimited definitions use one (positions[j], the field number from 1;
// 0 leaves it out).
using Positions = std::array<std::uint16_t, 20>;

struct ConversionDefinition {
    AsciiFileType ascii_file_type = AsciiFileType::none;
    bool computrac_choice = false;
    PeriodKind period_kind = PeriodKind::none;
    std::uint16_t period_multiplier = 1;
    std::uint16_t record_length = 0;
    std::uint16_t field_count = 0;  // asked for delimited files; nothing depends on it
    Positions positions{};
    char delimiter = ',';
    // Delimited input read as people export it (delimited_reading.h); none for the family's
    // rule, which the data manager keeps.
    std::optional<DelimitedReading> reading;
    bool defined = false;

    SourceKind source_kind() const {
        if (computrac_choice) return SourceKind::computrac;
        switch (ascii_file_type) {
            case AsciiFileType::fixed_records:
                return SourceKind::fixed_records;
            case AsciiFileType::delimited:
                return SourceKind::delimited;
            case AsciiFileType::none:
                break;
        }
        return SourceKind::none;
    }
};

// The input files of a run, in the order they were chosen. Bare names are looked up in the data
// directory; a name with a drive or a directory ("E:\IBM.TXT") is used as it stands.
using FileSelection = std::vector<std::string>;

// 50 records of more than this many bytes do not fit the chunk of a step.
constexpr std::uint16_t max_record_length = 655;
// The widest field text a fixed-record definition may name.
constexpr int max_field_width = 255;

}  // namespace kvt::conversion
