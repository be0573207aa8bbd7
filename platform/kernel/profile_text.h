// The text of one profile file (WIN.INI style), read tolerantly and edited in place.
//
// Reading takes whatever bytes the file holds: any line end (CR LF or LF), binary bytes, a
// section header without its closing bracket, duplicate sections and keys (the first wins).
// Editing changes only the line of the key written (or adds lines) and keeps every other line,
// comments, blank lines and unknown keys included, byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvt::detail {

class ProfileText {
  public:
    ProfileText() = default;
    explicit ProfileText(std::string_view bytes);

    // The value of `key` in `section` (names without regard to case), blanks around it removed.
    std::optional<std::string_view> get(std::string_view section, std::string_view key) const;
    // The key names of `section`, in file order, each once.
    std::vector<std::string> keys(std::string_view section) const;
    // The section names, in file order, each once.
    std::vector<std::string> sections() const;

    // Sets the key, adding the section and the key as needed.
    void set(std::string_view section, std::string_view key, std::string_view value);
    // Removes one key, or a whole section.
    void remove_key(std::string_view section, std::string_view key);
    void remove_section(std::string_view section);

    std::string bytes() const;

  private:
    struct Line {
        std::string text;
        std::string end;  // "\r\n", "\n" or "" (a last line without an end)
    };
    enum class Kind { blank, comment, section, key, other };
    static Kind kind_of(std::string_view text, std::string_view* name, std::string_view* value);

    // [first line after the header, one past the last line] of the first section of that name.
    struct Range {
        std::size_t header, begin, end;
    };
    std::optional<Range> find_section(std::string_view section) const;
    std::string new_line_end() const;

    std::vector<Line> lines_;
};

}  // namespace kvt::detail
