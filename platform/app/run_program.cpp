// Running a program: machine, backend, window system, instance, WinMain.
#include <kvt/app.h>
#include <kvt/backend.h>
#include <kvt/kernel.h>
#include <kvt/user.h>

#include <exception>
#include <iostream>

namespace kvt {

namespace {

// The number of the instance lock while a program runs, otherwise 0.
int running_instance = 0;

}  // namespace

int instance_number() {
    return running_instance;
}

// A failure while the machine, backend or lock is set up ends with status 1 before the window
// system starts. The lock is a local, so it is held until after the window system has stopped.
int run_program(int argc, char** argv, Program program) {
    std::unique_ptr<Backend> backend;
    InstanceLock lock;
    try {
        reset_machine();
        ensure_default_machine();
        backend = make_backend_from_environment();
        lock = acquire_instance(program.name);
    } catch (const std::exception& e) {
        std::cerr << program.name << ": " << e.what() << std::endl;
        return 1;
    }
    running_instance = lock.number();
    start_window_system(*backend);
    HINSTANCE instance = register_instance(program.name, std::move(program.resources));
    // Joins the arguments without the program name and without quoting: "a" and "b c" arrive as "a
    // b c".
    std::string command_line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) command_line += ' ';
        command_line += argv[i];
    }
    int status =
        program.win_main ? program.win_main(instance, 0, command_line.data(), SW_SHOWNORMAL) : 0;
    stop_window_system();
    running_instance = 0;
    return status;
}

}  // namespace kvt
