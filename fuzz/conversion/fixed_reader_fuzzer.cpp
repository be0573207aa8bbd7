// Fixed-record files of any bytes, with any record length and positions: definitions that cannot
// be read are refused, the others read only inside their records.
#include "fuzz_machine.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 23) return 0;
    namespace conv = kvt::conversion;
    conv::ConversionDefinition d;
    d.ascii_file_type = conv::AsciiFileType::fixed_records;
    d.period_kind = static_cast<conv::PeriodKind>(1 + data[0] % 3);
    d.record_length = static_cast<std::uint16_t>(data[1] | (data[2] & 3) << 8);
    for (int j = 0; j < 20; ++j) d.positions[static_cast<std::size_t>(j)] = data[3 + j];
    d.defined = true;
    kvt::fuzz::write("IN.PRN", data + 23, size - 23);
    kvt::fuzz::run(d, {"IN.PRN"});
    return 0;
}
