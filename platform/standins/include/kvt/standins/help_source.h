// Help files in our own text format, which the help viewer shows.
//
//   KVT help source 1
//   # a comment
//   @index Data Manager Help
//   Text lines of the index ...
//   @topic 20010 Type of ASCII File
//   Text lines of context 20010 ...
//
// The first line marks the format. Each "@index" or "@topic N" line starts a topic with the
// title after it; the lines up to the next topic are its text (blank lines at its end dropped).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvt::standins {

inline constexpr std::string_view help_source_mark = "KVT help source 1";

struct HelpTopic {
    std::string title;
    std::vector<std::string> lines;
};

struct HelpSource {
    std::optional<HelpTopic> index;
    std::map<std::uint32_t, HelpTopic> topics;
};

// Nothing when the text does not start with the mark.
std::optional<HelpSource> parse_help_source(std::string_view text);
std::optional<HelpSource> read_help_source(const std::filesystem::path& file);

}  // namespace kvt::standins
