// The messages of the conversion engine, by string number. The data manager's string table
// holds these texts under these numbers; command-line tools show the same texts.
#pragma once

#include <string_view>

namespace kvt::conversion {

namespace message {
constexpr int position_or_type_not_defined = 1;
constexpr int low_memory_problem = 2;
constexpr int conversion_finished = 3;
constexpr int computrac_not_available = 4;
constexpr int cannot_find_dop_file = 5;
constexpr int cannot_find_master_file = 6;
constexpr int computrac_conversion_defined = 7;
constexpr int cannot_find_file = 8;
constexpr int cannot_open_output_file = 9;
constexpr int selection_finished = 10;
// Refusals of input the conversions cannot read safely, and failures that would otherwise pass
// unseen.
constexpr int no_line_end = 11;
constexpr int dop_file_too_long = 12;
constexpr int invalid_record_length = 13;
constexpr int field_outside_record = 14;
constexpr int output_is_input = 15;
constexpr int invalid_output_name = 16;
constexpr int unknown_price_file_kind = 17;
constexpr int cannot_read_file = 18;
constexpr int cannot_write_output_file = 19;
// 20 is the data manager's own.
constexpr int output_name_taken = 21;
constexpr int output_not_regular_file = 22;
constexpr int dop_file_names_no_field = 23;
constexpr int last = 23;
}  // namespace message

// The text of a message; empty for a number that has none.
std::string_view message_text(int number);

}  // namespace kvt::conversion
