// Installation and update from disks are not built into this program yet; the menu commands
// say so instead of doing nothing.
#include "flows/flows.h"
#include "ui/setup_state.h"

namespace kvt::installer {

int do_install() {
    show_message("Installation from disks is not built into this version of Setup yet.");
    return 0;
}

int do_update() {
    show_message("Update from disks is not built into this version of Setup yet.");
    return 0;
}

}  // namespace kvt::installer
