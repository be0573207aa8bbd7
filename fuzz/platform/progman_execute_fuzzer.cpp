// Any bytes as a DDE execute string: the parser must not crash; what it accepts must read the
// same again when written back; names made from its arguments must be safe file names and
// their display texts valid UTF-8 without controls.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <kvt/progman/dde_command.h>
#include <kvt/progman/desktop_file_names.h>
#include <kvt/progman/desktop_text.h>

using namespace kvt::progman;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    ParsedExecute parsed = parse_execute(text);
    if (!parsed.ok) {
        if (!parsed.commands.empty() || parsed.error.empty() || parsed.error_offset > size)
            std::abort();
        return 0;
    }
    std::string again;
    for (const auto& command : parsed.commands) {
        again += "[" + command.name + "(";
        for (std::size_t i = 0; i < command.args.size(); ++i) {
            if (i) again += ',';
            again += '"' + command.args[i] + '"';
        }
        again += ")]";
        for (const auto& arg : command.args) {
            std::string stem = name_stem(arg);
            if (stem.empty() || stem.size() > 40 ||
                stem.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") !=
                    std::string::npos ||
                stem.find("--") != std::string::npos)
                std::abort();
            std::string shown = display_text(arg);
            if (display_text(shown) != shown) std::abort();  // valid UTF-8 is kept as it is
            for (char c : shown)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
        }
    }
    ParsedExecute reread = parse_execute(again);
    if (!reread.ok || reread.commands != parsed.commands) std::abort();
    return 0;
}
