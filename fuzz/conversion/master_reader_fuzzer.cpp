// MASTER files of any bytes: the lookup of an item and the run that follows it.
#include "fuzz_machine.h"

#include <kvt/conversion/computrac.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    namespace conv = kvt::conversion;
    const std::string item = "F" + std::to_string(data[0]);
    kvt::fuzz::write("MASTER", data + 1, size - 1);
    static const char name_list[] = "\"DATE\",1\r\n\"CLOSE\",1\r\n\"TIME\",1\r\n";
    kvt::fuzz::write(item + ".DOP", name_list, sizeof name_list - 1);
    static const std::uint8_t record[12] = {0, 0, 0, 0x81, 0, 0, 0x20, 0x84, 0, 0, 0, 0};
    kvt::fuzz::write(item + ".DAT", record, sizeof record);
    conv::ConversionDefinition d;
    d.computrac_choice = true;
    d.defined = true;
    kvt::fuzz::run(d, {item + ".DAT"});
    return 0;
}
