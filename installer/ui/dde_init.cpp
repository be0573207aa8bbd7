// No DDE client yet: the installation reads ddeflag 0 and makes no Program Manager group.
#include "ui/startup_hooks.h"

namespace kvt::installer {

int ddeInit(HINSTANCE, HINSTANCE) {
    return 0;
}

}  // namespace kvt::installer
