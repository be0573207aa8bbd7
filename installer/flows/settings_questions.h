// Questions that Setup and the installation ask alike.
#pragma once

#include <string>

namespace kvt::installer {

// SIGNAL until its answers are valid (a 14-character password, a channel as "/U003,"), telling
// the user what was wrong each time. False when the user cancelled.
bool ask_signal_until_valid();

// The text DIRECT1 offers for a row: a row without a drive gets `defaultdrive` in front. A row
// that would not fit the field that way is offered cut to the field, and the user is told.
std::string offered_directory(int row);

}  // namespace kvt::installer
