#include <kvt/progman/desktop_file_names.h>

#include <cstdint>
#include <cstdio>

namespace kvt::progman {

namespace {

constexpr std::size_t max_stem = 40;

std::uint32_t fnv1a(std::string_view bytes) {
    std::uint32_t h = 2166136261u;
    for (char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

}  // namespace

std::string name_stem(std::string_view name) {
    std::string stem;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (keep) {
            if (stem.size() >= max_stem) break;
            stem += c;
        } else if (!stem.empty() && stem.back() != '-') {
            stem += '-';
        }
    }
    while (!stem.empty() && stem.back() == '-') stem.pop_back();
    if (stem.empty()) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "x%08x", static_cast<unsigned>(fnv1a(name)));
        stem = hex;
    }
    return stem;
}

std::string group_file_stem(std::string_view group) {
    return "kvt-" + name_stem(group);
}

std::string item_file_stem(std::string_view group, std::string_view title) {
    return group_file_stem(group) + "--" + name_stem(title);
}

}  // namespace kvt::progman
