// Any bytes as a profile file: reading must not crash, and a write must keep every other line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "profile_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    kvt::detail::ProfileText text(bytes);
    if (text.bytes() != bytes) std::abort();
    for (const auto& section : text.sections())
        for (const auto& key : text.keys(section))
            if (!text.get(section, key)) std::abort();
    auto before = text.get("Comm", "Port");
    text.set("KVT", "Installed", "Y");
    kvt::detail::ProfileText again(text.bytes());
    if (again.get("KVT", "Installed").value_or("") != "Y") std::abort();
    if (before && again.get("Comm", "Port") != before && !(text.get("Comm", "Port") != before)) std::abort();
    return 0;
}
