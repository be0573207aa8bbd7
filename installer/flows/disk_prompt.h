// Asking for a numbered disk: the prompt in DIRECT1, then the check that the drive holds it.
#pragma once

#include <string>

namespace kvt::installer {

// What the user typed when last asked for a disk, normally a drive and a colon.
extern std::string sourcedrive;

enum class DiskAnswer { accepted, rejected, cancelled };

// Asks once for disk `disk` with `prompt_format` (one %d), offering "A:". A disk that is not
// the one asked for has its message shown and gives `rejected`; the caller asks again.
DiskAnswer ask_for_disk(const char* prompt_format, int disk, bool update);

}  // namespace kvt::installer
