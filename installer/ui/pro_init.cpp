// The copy progress dialog is not built yet; nothing to prepare.
#include "ui/startup_hooks.h"

namespace kvt::installer {

BOOL ProInit(HINSTANCE, HINSTANCE) {
    return TRUE;
}

}  // namespace kvt::installer
