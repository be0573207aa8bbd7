// The copy progress dialog is not built yet, so there is never one open to close.
#include "ui/startup_hooks.h"

namespace kvt::installer {

void ProClose() {}

}  // namespace kvt::installer
