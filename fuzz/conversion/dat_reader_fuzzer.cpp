// Computrac data files of any bytes, under a name list of 1 to 16 fields from the first byte.
#include "fuzz_machine.h"

#include <cstdint>
#include <string>

// Turns one input into a name list, a MASTER and a data file, then converts F2.DAT through the
// shared run, which traps if stepped and threaded results differ.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    namespace conv = kvt::conversion;
    static const char* names[] = {"DATE",    "TIME", "OPEN",     "HIGH",    "LOW",   "CLOSE",
                                  "VOL",     "OI",   "ITEM VOL", "ITEM OI", "OTHER", "ALL OI",
                                  "ALL VOL", "X",    "Y",        "Z"};
    std::string name_list;
    // The low four bits give the count less one and the high four the first name, wrapping at 16:
    // 0x93 lists four names, ITEM OI to ALL VOL.
    for (int i = 0; i <= (data[0] & 15); ++i)
        name_list += std::string("\"") + names[(data[0] / 16 + i) % 16] + "\",1\r\n";
    kvt::fuzz::write("F2.DOP", name_list.data(), name_list.size());
    std::string master(53, '\0');
    master += std::string(53, ' ');
    // Item number 2 goes with the F2 file names.
    master[53] = 2;
    master[53 + 33] = data[0] & 0x80 ? 'I' : 'W';
    master[53 + 34] = '5';
    kvt::fuzz::write("MASTER", master.data(), master.size());
    kvt::fuzz::write("F2.DAT", data + 1, size - 1);
    conv::ConversionDefinition d;
    d.computrac_choice = true;
    d.defined = true;
    kvt::fuzz::run(d, {"F2.DAT"});
    return 0;
}
