// Starting a program on the window system.
//
// A program is a WinMain, its resources and its name; main hands them to run_program:
//
//   int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR cmdLine, int cmdShow) {
//       ... RegisterClass, CreateWindow, ShowWindow, UpdateWindow ...
//       MSG msg;
//       for (;;) {
//           if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
//               if (msg.message == WM_QUIT) return msg.wParam;
//               if (!TranslateAccelerator(frame, accel, &msg)) {
//                   TranslateMessage(&msg);
//                   DispatchMessage(&msg);
//               }
//           } else if (work_to_do) {
//               do_a_step();
//           } else {
//               WaitMessage();  // nothing to do: let input (or the script) come
//           }
//       }
//   }
//   int main(int argc, char** argv) {
//       return kvt::run_program(argc, argv, {"DEMO", demo_resources(), WinMain});
//   }
//
// run_program resets the kernel's machine from the environment (creating the default machine
// on a first run), picks the backend from KVT_UI (headless: KVT_SCRIPT, KVT_TRANSCRIPT,
// KVT_SCREEN), starts the window system, makes the program's instance with its resources, and
// calls WinMain with the command line (the arguments joined by blanks) and SW_SHOWNORMAL.
// WinMain's result is the exit status. A headless script ends the run itself: status 1 for a
// failed expect or a command that cannot act, 2 when the script ends while the program waits
// for input, each with one line on standard error. A backend or machine that cannot be set up
// gives status 1 and a line on standard error.
//
// Window classes live in the program's own process, so hPrevInstance is always 0 and every
// copy registers its classes; instance_number() tells which copy of the program this is.
#pragma once

#include <kvt/resources.h>
#include <kvt/windef.h>

#include <functional>
#include <string>

namespace kvt {

using WINMAIN =
    std::function<int(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show)>;

struct Program {
    std::string name;  // "ORBANEX": the module name, and the name copies are counted by
    Resources resources;
    WINMAIN win_main;
};

int run_program(int argc, char** argv, Program program);

// 1 for the first running copy of the program on this machine, 2 for the next, ...; 0 outside
// run_program.
int instance_number();

}  // namespace kvt
