/*
 * Splits a profile into lines, each keeping its raw text and its own line end, so that joining
 * them gives back the input exactly when nothing was edited. There is no index: lookups and edits
 * classify the lines afresh, and a section is found as a range of line numbers. Those numbers hold
 * only until a line is inserted or erased. A value is returned as a view into the stored text, so
 * it must be used or copied before the next edit.
 */
#include "profile_text.h"

#include "machine_state.h"

namespace kvt::detail {

namespace {

// A carriage return is dropped only at the back. One can remain there when the last line ends in
// CR with no LF after it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

// "a=1\r\nb=2" becomes two lines, the second with an empty end. A final line end adds no extra
// empty line, and empty input gives no lines.
ProfileText::ProfileText(std::string_view bytes) {
    while (!bytes.empty()) {
        auto lf = bytes.find('\n');
        Line line;
        if (lf == std::string_view::npos) {
            line.text = std::string(bytes);
            bytes = {};
        } else {
            std::size_t text_end = lf;
            // The test for a nonzero length keeps an empty line at the front of the bytes from
            // reading before their start.
            if (text_end > 0 && bytes[text_end - 1] == '\r') {
                --text_end;
                line.end = "\r\n";
            } else {
                line.end = "\n";
            }
            line.text = std::string(bytes.substr(0, text_end));
            bytes.remove_prefix(lf + 1);
        }
        lines_.push_back(std::move(line));
    }
}

// The outputs may be null and are written only where they apply: the name for sections and keys,
// the value for keys. Both are views into `text`, so they last no longer than it does.
ProfileText::Kind ProfileText::kind_of(std::string_view text, std::string_view* name,
                                       std::string_view* value) {
    std::string_view t = trim(text);
    if (t.empty()) return Kind::blank;
    if (t.front() == ';') return Kind::comment;
    if (t.front() == '[') {
        t.remove_prefix(1);
        auto close = t.find(']');
        // Without a closing bracket `close` is npos and the rest of the line is the name: "[Main"
        // gives "Main".
        if (name) *name = trim(t.substr(0, close));
        return Kind::section;
    }
    auto eq = t.find('=');
    // A line such as "=x" has no name and is kept as text of no known kind. Only the first '='
    // splits, so "a=b=c" has the value "b=c".
    if (eq == std::string_view::npos || eq == 0) return Kind::other;
    if (name) *name = trim(t.substr(0, eq));
    if (value) *value = trim(t.substr(eq + 1));
    return Kind::key;
}

std::optional<ProfileText::Range> ProfileText::find_section(std::string_view section) const {
    std::string_view wanted = trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        std::string_view name;
        if (kind_of(lines_[i].text, &name, nullptr) != Kind::section || !iequal(name, wanted))
            continue;
        std::size_t end = i + 1;
        while (end < lines_.size() && kind_of(lines_[end].text, nullptr, nullptr) != Kind::section)
            ++end;
        return Range{i, i + 1, end};
    }
    return std::nullopt;
}

// A key with nothing after its '=' yields an empty view, which differs from the nullopt of a
// missing key.
std::optional<std::string_view> ProfileText::get(std::string_view section,
                                                 std::string_view key) const {
    auto range = find_section(section);
    if (!range) return std::nullopt;
    std::string_view wanted = trim(key);
    for (std::size_t i = range->begin; i < range->end; ++i) {
        std::string_view name, value;
        if (kind_of(lines_[i].text, &name, &value) == Kind::key && iequal(name, wanted))
            return value;
    }
    return std::nullopt;
}

std::vector<std::string> ProfileText::keys(std::string_view section) const {
    std::vector<std::string> out;
    auto range = find_section(section);
    if (!range) return out;
    for (std::size_t i = range->begin; i < range->end; ++i) {
        std::string_view name;
        if (kind_of(lines_[i].text, &name, nullptr) != Kind::key) continue;
        bool seen = false;
        for (const auto& k : out) seen = seen || iequal(k, name);
        if (!seen) out.emplace_back(name);
    }
    return out;
}

std::vector<std::string> ProfileText::sections() const {
    std::vector<std::string> out;
    for (const auto& line : lines_) {
        std::string_view name;
        if (kind_of(line.text, &name, nullptr) != Kind::section) continue;
        bool seen = false;
        for (const auto& s : out) seen = seen || iequal(s, name);
        if (!seen) out.emplace_back(name);
    }
    return out;
}

// The first line that has an end sets the style for added lines; a file without one gets CR LF.
std::string ProfileText::new_line_end() const {
    for (const auto& line : lines_)
        if (!line.end.empty()) return line.end;
    return "\r\n";
}

void ProfileText::set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string eol = new_line_end();
    std::string_view wanted = trim(key);
    auto range = find_section(section);
    if (!range) {
        // Without this the new header would run on from an unterminated last line, as in
        // "a=1[New]".
        if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = eol;
        if (!lines_.empty() && kind_of(lines_.back().text, nullptr, nullptr) != Kind::blank)
            lines_.push_back({"", eol});
        lines_.push_back({"[" + std::string(trim(section)) + "]", eol});
        lines_.push_back({std::string(wanted) + "=" + std::string(value), eol});
        return;
    }
    std::size_t last_content = range->header;
    for (std::size_t i = range->begin; i < range->end; ++i) {
        std::string_view name;
        Kind k = kind_of(lines_[i].text, &name, nullptr);
        if (k == Kind::key && iequal(name, wanted)) {
            // Keep the key's own spelling and the line's own end.
            lines_[i].text = std::string(name) + "=" + std::string(value);
            return;
        }
        if (k == Kind::key) last_content = i;  // comments and blanks after it stay after it
    }
    if (lines_[last_content].end.empty()) lines_[last_content].end = eol;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last_content + 1),
                  Line{std::string(wanted) + "=" + std::string(value), eol});
}

void ProfileText::remove_key(std::string_view section, std::string_view key) {
    auto range = find_section(section);
    if (!range) return;
    for (std::size_t i = range->begin; i < range->end; ++i) {
        std::string_view name;
        if (kind_of(lines_[i].text, &name, nullptr) == Kind::key && iequal(name, trim(key))) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            // Must leave here: the erase has shifted the lines, so range->end no longer fits.
            return;
        }
    }
}

// Takes the header and everything up to the next header, comments included.
void ProfileText::remove_section(std::string_view section) {
    auto range = find_section(section);
    if (!range) return;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
}

std::string ProfileText::bytes() const {
    std::string out;
    for (const auto& line : lines_) {
        out += line.text;
        out += line.end;
    }
    return out;
}

}  // namespace kvt::detail
