// The progress dialog's controls are not built yet; nothing to register.
#include "ui/startup_hooks.h"

namespace kvt::installer {

BOOL ControlInit(HINSTANCE, HINSTANCE) {
    return TRUE;
}

}  // namespace kvt::installer
