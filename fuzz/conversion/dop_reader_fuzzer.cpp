// Name lists of any bytes: every field they place lies inside the record they describe.
#include "fuzz_machine.h"

#include <kvt/conversion/computrac.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace conv = kvt::conversion;
    for (auto kind : {conv::PeriodKind::daily, conv::PeriodKind::minute}) {
        conv::Positions positions{};
        const std::size_t lines = conv::place_name_list_fields(
            {reinterpret_cast<const char*>(data), size}, kind, positions);
        for (std::size_t j = 0; j < 9; ++j)
            if (positions[2 * j + 1] != 0 && (lines > 16383 || positions[2 * j + 1] > 4 * lines))
                __builtin_trap();
    }
    // And through a whole run, with a data file of a few records.
    kvt::fuzz::write("F1.DOP", data, size);
    std::string master(53, '\0');
    master += std::string(53, ' ');
    master[53] = 1;
    master[53 + 33] = size % 2 ? 'I' : 'D';
    master[53 + 34] = '1';
    kvt::fuzz::write("MASTER", master.data(), master.size());
    const std::string records(700, '\x81');
    kvt::fuzz::write("F1.DAT", records.data(), records.size());
    conv::ConversionDefinition d;
    d.computrac_choice = true;
    d.defined = true;
    kvt::fuzz::run(d, {"F1.DAT"});
    return 0;
}
