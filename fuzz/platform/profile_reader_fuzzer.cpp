// Any bytes as a profile file: reading must not crash, and a write must keep every other line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "profile_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    kvt::detail::ProfileText text(bytes);
    if (text.bytes() != bytes) std::abort();
    for (const auto& section : text.sections())
        for (const auto& key : text.keys(section))
            if (!text.get(section, key)) std::abort();
    std::optional<std::string> before;
    if (auto port = text.get("Comm", "Port")) before = std::string(*port);
    text.set("KVT", "Installed", "Y");
    kvt::detail::ProfileText again(text.bytes());
    if (again.get("KVT", "Installed").value_or("") != "Y") std::abort();
    // Writing one key leaves the others as they were.
    auto after = again.get("Comm", "Port");
    if (before.has_value() != after.has_value() || (before && *before != *after)) std::abort();
    return 0;
}
