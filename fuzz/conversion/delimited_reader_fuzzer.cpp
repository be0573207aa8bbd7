// Delimited files of any bytes, under definitions taken from the input's first bytes.
#include "fuzz_machine.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 12) return 0;
    namespace conv = kvt::conversion;
    conv::ConversionDefinition d;
    d.ascii_file_type = conv::AsciiFileType::delimited;
    d.period_kind = static_cast<conv::PeriodKind>(1 + data[0] % 3);
    d.delimiter = static_cast<char>(data[1]);
    for (int j = 0; j < 10; ++j) d.positions[static_cast<std::size_t>(j)] = data[2 + j] % 12;
    d.defined = true;
    kvt::fuzz::write("IN.TXT", data + 12, size - 12);
    kvt::fuzz::run(d, {"IN.TXT"});
    return 0;
}
