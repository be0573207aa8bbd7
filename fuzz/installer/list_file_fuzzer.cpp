// Any bytes as a list file: the names must be those of the plain rule (drop line feeds, end a
// name at a carriage return, skip names shorter than two characters, cut at the limit), however
// the reads cut the bytes into pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <kvt/installer_disks/disk_copy.h>
#include <kvt/installer_disks/list_file.h>

using kvt::installer::list_name_limit;
using kvt::installer::ListName;

namespace {

std::vector<ListName> plain_rule(std::string_view bytes) {
    std::vector<ListName> names;
    std::string line;
    auto end_line = [&] {
        if (line.size() >= 2)
            names.push_back({line.substr(0, list_name_limit), line.size() > list_name_limit});
        line.clear();
    };
    for (char c : bytes) {
        if (c == '\n') continue;
        if (c == '\r') {
            end_line();
            continue;
        }
        line += c;
    }
    end_line();
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 23;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    auto whole = kvt::installer::list_names(bytes);
    if (whole != plain_rule(bytes)) std::abort();

    std::string_view rest = bytes;
    kvt::installer::ListNameReader reader([&](char* buffer, std::size_t room) -> long {
        std::size_t n = std::min({room, piece, rest.size()});
        rest.copy(buffer, n);
        rest.remove_prefix(n);
        return static_cast<long>(n);
    });
    std::vector<ListName> pieced;
    while (auto name = reader.next()) pieced.push_back(*name);
    if (pieced != whole) std::abort();

    for (const auto& name : whole) {
        if (!kvt::installer::list_name_is_safe(name)) continue;
        // A name let through never climbs out of its directory or names a drive.
        std::string_view text = name.text;
        if (text.front() == '\\' || text.front() == '/' || text.find(':') != std::string_view::npos)
            std::abort();
        std::string part;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == '\\' || text[i] == '/') {
                while (!part.empty() && part.back() == ' ') part.pop_back();
                if (part == "..") std::abort();
                part.clear();
            } else {
                part += text[i];
            }
        }
    }
    return 0;
}
