// Any bytes as a headless script: parsing must not crash, and the lines it accepted must parse
// again, alone, to the same commands.
#include <kvt/headless.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto parsed = kvt::parse_script(text);
    auto* commands = std::get_if<std::vector<kvt::ScriptCommand>>(&parsed);
    if (!commands) return 0;
    std::string again;
    // CR LF keeps a text that itself ends in CR: the parser drops one CR before each line end.
    for (const auto& c : *commands) again += c.source + "\r\n";
    auto reparsed = kvt::parse_script(again);
    auto* same = std::get_if<std::vector<kvt::ScriptCommand>>(&reparsed);
    if (!same || same->size() != commands->size()) std::abort();
    for (std::size_t i = 0; i < same->size(); ++i) {
        const auto& a = (*commands)[i];
        const auto& b = (*same)[i];
        if (a.op != b.op || a.number != b.number || a.text != b.text || a.drive != b.drive ||
            a.key.key != b.key.key || a.key.ch != b.key.ch || !(a.key.mods == b.key.mods))
            std::abort();
    }
    return 0;
}
