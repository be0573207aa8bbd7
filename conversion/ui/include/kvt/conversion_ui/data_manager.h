// The data manager program: its WinMain and its resources.
//
//   kvt::run_program(argc, argv, {"ORBANEX", data_manager_resources(),
//       [&](HINSTANCE i, HINSTANCE p, LPSTR c, int s) {
//           return data_manager_main(i, p, c, s, outside);
//       }});
#pragma once

#include <kvt/resources.h>
#include <kvt/user.h>

#include <functional>

#include <kvt/winsupport/help_hook.h>

namespace kvt::conversion_ui {

// What lies outside the program: the help hook library by its ordinals, and where console
// diagnostics go (the interpreter support library's error and print outputs).
struct Outside {
    winsupport::OrdinalLookup help_hook;
    std::function<void(const char* text)> console_error;
    std::function<void(const char* text)> console_print;
};

Resources data_manager_resources();

int data_manager_main(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show,
                      const Outside& outside);

}  // namespace kvt::conversion_ui
