// The setup program's flows. Each runs from start to end inside its menu command and tells the
// user of every problem itself; each returns 1 when done, 0 when the user stopped it and -1 for
// a directory or file problem, and no caller looks at that.
#pragma once

#include <span>
#include <string_view>

namespace kvt::installer {

// Setup: quote feed and communications, CD-ROM, directories, time zone.
int do_setup();
// Installation from the distribution disks.
int do_install();
// Update from the update disks.
int do_update();

// One file of the version table: its name, the directory row it belongs in, and the size it
// must have (0: any size).
struct currentstruct {
    std::string_view name;
    short directory;
    long size;
};
extern const currentstruct currentfiles[7];

// Verify: 0 when every file of `table` is found (and has its size), -1 otherwise.
int do_verify(std::span<const currentstruct> table = currentfiles);

}  // namespace kvt::installer
