// Texts as the freedesktop.org key files and menu files want them.
//
// Group names, item titles and command lines come from a setup program of the Windows era and
// from its disks: 8-bit text in the Windows code page, possibly with control characters. A
// desktop file must be UTF-8, and its Exec line has its own quoting on top of the key file's
// escapes; getting either wrong either breaks the entry or runs something else.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvt::progman {

// UTF-8 text for showing: text that is valid UTF-8 is kept, anything else is read as Windows
// code page 1252; control characters become blanks.
std::string display_text(std::string_view text);

// The value of a string or localestring key: backslashes doubled, a leading blank kept as \s.
std::string escape_value(std::string_view utf8);

// One Exec argument, quoted when it holds a reserved character, with '%' written as "%%" so
// that it is never taken for a field code.
std::string quote_exec_argument(std::string_view arg);

// The value of an Exec key that starts argv[0] with the other elements as its arguments,
// ready to stand after "Exec=".
std::string exec_value(const std::vector<std::string>& argv);

// Text for XML character data and attribute values.
std::string xml_escape(std::string_view text);

}  // namespace kvt::progman
