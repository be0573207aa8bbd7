// Delimited files of any bytes read as kvtprice reads them (header line, quotes, formats,
// strict reports), under readings and definitions taken from the input's first bytes.
#include "fuzz_machine.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 16) return 0;
    namespace conv = kvt::conversion;
    conv::ConversionDefinition d;
    d.ascii_file_type = conv::AsciiFileType::delimited;
    d.period_kind = static_cast<conv::PeriodKind>(1 + data[0] % 3);
    d.delimiter = ",;\t|"[data[1] % 4];
    for (int j = 0; j < 10; ++j) d.positions[static_cast<std::size_t>(j)] = data[2 + j] % 12;
    conv::DelimitedReading reading;
    reading.header = static_cast<conv::HeaderLine>(data[12] % 3);
    reading.date_format = static_cast<conv::DateFormat>(data[13] % 6);
    reading.time_format = static_cast<conv::TimeFormat>(data[14] % 4);
    reading.decimal_point = d.delimiter == ',' || data[15] % 2 ? '.' : ',';
    reading.strict = data[15] & 2;
    // A column named by the header now and then: its first characters.
    if (reading.header != conv::HeaderLine::none && data[15] & 4) reading.column_names[0] = "Date";
    d.reading = reading;
    d.defined = true;
    kvt::fuzz::write("IN.TXT", data + 16, size - 16);
    kvt::fuzz::run(d, {"IN.TXT"});
    return 0;
}
