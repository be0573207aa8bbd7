// A terminal shows no mouse pointer of its own, so the pointer shapes that tell the user
// something are shown as a marker on the screen instead: the hourglass while the program is
// busy, the question mark of the context help mode (the one cursor of their own the programs
// have). The standard arrow and the other standard shapes show nothing.
#pragma once

#include <string>
#include <string_view>

namespace kvt::terminal {

// The marker for the cursor named `cursor_name` ("IDC_WAIT", "IDC_ARROW", or a program's
// cursor resource such as "HelpCursor"); empty when there is nothing to show. `unicode`: the
// terminal can show the hourglass sign.
std::u32string pointer_marker(std::string_view cursor_name, bool unicode);

}  // namespace kvt::terminal
