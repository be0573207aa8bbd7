/*
 * Parses a help text in one pass into an optional index and a map of numbered topics. The pointer
 * to the topic being filled carries the state from line to line: a heading trims the topic before
 * it and moves the pointer, and other lines are appended to whatever it points to. Reading from a
 * file loads it whole and uses the same parser, so a file that cannot be opened and one without
 * the mark both give nothing.
 */
#include <kvt/standins/help_source.h>

#include <charconv>
#include <fstream>
#include <iterator>

namespace kvt::standins {

namespace {

std::string_view trim_line_end(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    return line;
}

std::string_view after_word(std::string_view line) {
    auto blank = line.find(' ');
    if (blank == std::string_view::npos) return {};
    line.remove_prefix(blank + 1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    return line;
}

void drop_trailing_blank_lines(HelpTopic* topic) {
    while (topic && !topic->lines.empty() && topic->lines.back().empty()) topic->lines.pop_back();
}

}  // namespace

std::optional<HelpSource> parse_help_source(std::string_view text) {
    HelpSource source;
    HelpTopic* current = nullptr;
    bool first = true;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = trim_line_end(text.substr(0, end));
        // A last line without a newline leaves end at npos, where end + 1 would wrap to 0 and the
        // loop would read the same text forever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (first) {
            if (line != help_source_mark) return std::nullopt;
            first = false;
            continue;
        }
        if (line.starts_with('#')) continue;
        if (line.starts_with("@index")) {
            drop_trailing_blank_lines(current);
            source.index = HelpTopic{std::string(after_word(line)), {}};
            current = &*source.index;
        } else if (line.starts_with("@topic ")) {
            drop_trailing_blank_lines(current);
            std::string_view rest = after_word(line);
            std::uint32_t number = 0;
            auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
            if (ec != std::errc()) {
                current = nullptr;  // a topic without a number cannot be asked for
                continue;
            }
            // from_chars stopped at the first non-digit, so "20010 Type of ASCII File" leaves "
            // Type of ASCII File" for the title.
            rest.remove_prefix(static_cast<std::size_t>(p - rest.data()));
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            // Map elements stay in place as others are added, so the pointer remains valid. A
            // repeated number replaces the earlier topic.
            current = &(source.topics[number] = HelpTopic{std::string(rest), {}});
        } else if (current && !(current->lines.empty() && line.empty())) {
            current->lines.emplace_back(line);
        }
    }
    if (first) return std::nullopt;
    drop_trailing_blank_lines(current);
    return source;
}

std::optional<HelpSource> read_help_source(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse_help_source(text);
}

}  // namespace kvt::standins
