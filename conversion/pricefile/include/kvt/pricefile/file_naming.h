// How a price file is named after its input, and how a price file's name tells its kind.
#pragma once

#include <kvt/pricefile/record_layout.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvt::conversion {

// The two characters that follow the kind letter: the multiplier as two digits below 100;
// for minutes in whole hours "Z" and 'A' + hours; otherwise 'A' + n / 25 and 'A' + n % 25.
// Large multipliers run past "Z" into whatever characters follow it.
std::string period_code(std::uint16_t period, char kind_letter);

// The price file name for `input_name`: its first (at most 8) characters before the first ".",
// filled with "_" to 8, ".", the kind letter and the period code. A directory part of
// `input_name` ("E:\IBM.TXT") is not part of the name. The 8 are bytes; a UTF-8 character
// that would be cut in two is left out whole ("abcdefgé" gives "abcdefg_"), so the base always
// has 8 bytes and the name stays valid UTF-8.
std::string output_file_name(std::string_view input_name, PeriodKind kind, std::uint16_t period);

// False when the name holds a character no file name may hold (a control character, a path
// separator, a wildcard), or a period code outside printable ASCII, as very large multipliers
// give.
bool is_usable_output_name(std::string_view name);

// The kind of a price file from its name: the tenth character of the bare name, "T", "M" or "D"
// (either case). None when the name is too short or has another letter there.
PeriodKind kind_from_name(std::string_view name);

// 16, 28 or 40 from the kind letter; 0 when the name tells no kind.
std::size_t record_size_from_name(std::string_view name);

// The part of a DOS name after its last "\", "/" or drive colon.
std::string_view bare_name(std::string_view name);

}  // namespace kvt::conversion
