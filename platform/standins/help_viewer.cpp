#include <kvt/standins/help_source.h>
#include <kvt/standins/help_viewer.h>

#include <cctype>
#include <string>
#include <vector>

namespace kvt::standins {

namespace {

constexpr const char* viewer_class = "KvtHelpViewer";
constexpr int cell_x = 8, cell_y = 16;  // pixels of one character cell

struct Viewer {
    HINSTANCE instance = 0;
    HWND window = 0;
    std::filesystem::path directory;
    bool directory_set = false;
};

Viewer& viewer() {
    static Viewer v;
    return v;
}

std::filesystem::path program_directory() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

std::optional<HelpSource> find_help_source(std::string_view file) {
    if (auto here = host_path(file)) {
        if (auto source = read_help_source(*here)) return source;
    }
    auto& v = viewer();
    // Beside the program in a build tree; in share/kvt of the prefix it is installed to.
    std::vector<std::filesystem::path> dirs = {v.directory_set ? v.directory : program_directory()};
    if (!v.directory_set) dirs.push_back(dirs[0].parent_path() / "share" / "kvt");
    std::string name(file.substr(file.find_last_of("\\:") == std::string_view::npos
                                     ? 0
                                     : file.find_last_of("\\:") + 1));
    std::string lower = name;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& dir : dirs)
        for (const auto& candidate : {name, lower})
            if (auto source = read_help_source(dir / candidate)) return source;
    return std::nullopt;
}

// Breaks a paragraph into lines of at most `width` characters at blanks.
std::vector<std::string> wrap(const std::string& text, std::size_t width) {
    std::vector<std::string> out;
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        auto end = text.find(' ', i);
        std::string word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    out.push_back(line);
    return out;
}

LRESULT viewer_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_DESTROY && viewer().window == h) viewer().window = 0;
    return DefWindowProc(h, msg, w, l);
}

void add_line(HWND parent, int id, int row, int width, const std::string& text) {
    CreateWindow("static", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, cell_x,
                 row * cell_y, width, cell_y, parent, static_cast<HMENU>(id), viewer().instance,
                 nullptr);
}

void show_topic(std::string_view file, UINT command, DWORD data) {
    auto& v = viewer();
    if (v.window) DestroyWindow(v.window);
    int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
    // The lower right of the screen, where the frame of a program placed at the top left
    // leaves its menu and its dialogs in view.
    int x = (sx / 2) / cell_x * cell_x, y = (sy / 3) / cell_y * cell_y;
    v.window = CreateWindow(viewer_class, "Help", WS_OVERLAPPED | WS_CAPTION, x, y, sx - x,
                            sy - y, 0, 0, v.instance, nullptr);
    if (!v.window) return;
    RECT client;
    GetClientRect(v.window, &client);
    int width = client.right - 2 * cell_x;
    int rows = client.bottom / cell_y;

    std::string topic = command == HELP_INDEX     ? std::string("HELP_INDEX")
                        : command == HELP_CONTEXT ? "HELP_CONTEXT " + std::to_string(data)
                                                  : "command " + std::to_string(command);
    add_line(v.window, help_viewer_file_id, 0, width, std::string(file));
    add_line(v.window, help_viewer_topic_id, 1, width, topic);

    auto source = find_help_source(file);
    const HelpTopic* found = nullptr;
    if (source && command == HELP_INDEX && source->index) found = &*source->index;
    if (source && command == HELP_CONTEXT) {
        auto it = source->topics.find(data);
        if (it != source->topics.end()) found = &it->second;
    }
    add_line(v.window, help_viewer_title_id, 3, width,
             found ? found->title : std::string("No help text for this topic."));
    if (found) {
        int row = 4, id = help_viewer_first_line_id;
        for (const auto& paragraph : found->lines)
            for (const auto& line : wrap(paragraph, static_cast<std::size_t>(width / cell_x)))
                if (row < rows) add_line(v.window, id++, row++, width, line);
    }
    ShowWindow(v.window, SW_SHOWNOACTIVATE);
    UpdateWindow(v.window);
}

BOOL serve_help(HWND, std::string_view file, UINT command, DWORD data) {
    if (command == HELP_QUIT) {
        if (viewer().window) DestroyWindow(viewer().window);
        viewer().window = 0;
        return TRUE;
    }
    show_topic(file, command, data);
    return TRUE;
}

}  // namespace

void install_help_viewer(HINSTANCE instance) {
    auto& v = viewer();
    v.instance = instance;
    v.window = 0;
    WNDCLASS wc;
    wc.lpfnWndProc = viewer_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = viewer_class;
    RegisterClass(&wc);
    set_help_handler(serve_help);
}

HWND help_viewer_window() { return viewer().window && IsWindow(viewer().window) ? viewer().window : 0; }

void set_help_directory(std::filesystem::path directory) {
    viewer().directory = std::move(directory);
    viewer().directory_set = true;
}

}  // namespace kvt::standins
