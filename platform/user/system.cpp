// The window system itself: its tables, its start and stop on a backend, and the screen's
// metrics.
#include "state.h"

namespace kvt::user {

// Holds the single System that the user layer works on, and fills and empties it as a backend is
// started and stopped. start_window_system stops any earlier run first, so the built-in classes
// and the arrow cursor are made in fresh tables. GetSystemMetrics turns the surface's size in
// cells into pixels, so it depends on the surface having been sized.
System& sys() {
    static System s;
    return s;
}

}  // namespace kvt::user

namespace kvt {

using namespace user;

int GetSystemMetrics(int index) {
    auto& s = sys();
    switch (index) {
        case SM_CXSCREEN:
            return s.surface.cols() * pixels_per_cell_x;
        case SM_CYSCREEN:
            return s.surface.rows() * pixels_per_cell_y;
        case SM_CYCAPTION:
        case SM_CYMENU:
        case SM_CYBORDER:
        case SM_CYDLGFRAME:
        case SM_CYFRAME:
            return pixels_per_cell_y;
        case SM_CXBORDER:
        case SM_CXDLGFRAME:
        case SM_CXFRAME:
            return pixels_per_cell_x;
        default:
            return 0;
    }
}

void start_window_system(Backend& backend) {
    stop_window_system();
    auto& s = sys();
    s.backend = &backend;
    s.surface.resize(backend.initial_size());
    s.cell_owner.clear();
    s.layout_dirty = true;
    make_builtin_classes();
    s.current_cursor = standard_cursor(IDC_ARROW);
}

void stop_window_system() {
    auto& s = sys();
    // Destroying one window can take others with it, so the list is read afresh each time. The
    // guard ends the loop even if a window stays in the list.
    for (int guard = 0; guard < 10000 && !s.top_levels.empty(); ++guard)
        DestroyWindow(s.top_levels.front());
    // Assigns into the same object, so references from sys() stay valid while the handle counters
    // start over.
    s = System{};
}

}  // namespace kvt
