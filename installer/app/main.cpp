// kvtsetup: installs, configures, updates and verifies the family's programs.
#include <kvt/app.h>

#include "app/setup_app.h"
#include "ui/setup_resources.h"

int main(int argc, char** argv) {
    return kvt::run_program(
        argc, argv, {"KVTSETUP", kvt::installer::setup_resources(), kvt::installer::WinMain});
}
