// The list files of a disk: plain text, one file name per line, read name by name.
#pragma once

#include <kvt/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvt::installer {

// A list name holds at most this many characters.
constexpr std::size_t list_name_limit = 59;

struct ListName {
    std::string text;       // the name, cut to list_name_limit characters
    bool overlong = false;  // the line held more than list_name_limit characters

    bool operator==(const ListName&) const = default;
};

// Delivers the names of a list one by one. A name ends at a carriage return or at the end of
// the list; line feeds are dropped wherever they stand, so a line feed alone ends nothing; a
// name of fewer than two characters is skipped.
class ListNameReader {
  public:
    // Fills the buffer with the next bytes of the list: the count, 0 at its end, or -1 when the
    // list can't be read further.
    using Source = std::function<long(char* buffer, std::size_t size)>;

    explicit ListNameReader(Source source);

    // The next name, or nothing at the end of the list. A read error ends the list and drops
    // the name it cut short, so a truncated name is never taken for a file to copy.
    std::optional<ListName> next();

  private:
    enum class State { reading, at_end, failed };
    bool fill();

    Source source_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    State state_ = State::reading;
};

// The names of the open list file `list`, read from its current position.
ListNameReader read_list_names(HFILE list);

// Every name of a list held whole in memory.
std::vector<ListName> list_names(std::string_view bytes);

}  // namespace kvt::installer
