// The one place that picks the backend of a run.
#include <kvt/backend.h>
#include <kvt/headless.h>

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace kvt {

namespace {

// An unset variable and an empty one look the same to the callers.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

// Expects COLSxROWS, so "100x30" gives 100 columns and 30 rows. A missing x, stray characters, or
// a size outside 20 to 1000 columns and 5 to 1000 rows silently gives the default CellSize.
CellSize screen_size_from_environment() {
    std::string v = env("KVT_SCREEN");
    auto x = v.find_first_of("xX");
    CellSize size;
    if (x == std::string::npos) return size;
    int cols = 0, rows = 0;
    auto a = std::from_chars(v.data(), v.data() + x, cols);
    auto b = std::from_chars(v.data() + x + 1, v.data() + v.size(), rows);
    if (a.ec != std::errc() || a.ptr != v.data() + x || b.ec != std::errc() ||
        b.ptr != v.data() + v.size())
        return size;
    if (cols < 20 || rows < 5 || cols > 1000 || rows > 1000) return size;
    return CellSize{cols, rows};
}

std::unique_ptr<Backend> make_backend_from_environment() {
    std::string ui = env("KVT_UI");
    if (ui.empty()) {
        // Both standard input and output must be terminals; with either one redirected, an unset
        // KVT_UI means a headless run.
        const bool terminal = ::isatty(0) && ::isatty(1);
        ui = terminal ? "terminal" : "headless";
    }
    if (ui == "headless")
        return make_headless_backend(HeadlessOptions{env("KVT_SCRIPT"), env("KVT_TRANSCRIPT"),
                                                     screen_size_from_environment()});
    if (ui == "terminal") return make_terminal_backend();
    throw std::runtime_error("KVT_UI must be headless or terminal, not " + ui);
}

}  // namespace kvt
