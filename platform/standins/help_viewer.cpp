#include <kvt/standins/help_source.h>
#include <kvt/standins/help_viewer.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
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
    std::vector<std::string> lines;  // the topic's text, wrapped to the window
    int top = 0;                     // the first line shown
    int rows = 0;                    // how many lines the window shows
    HWND return_to = 0;              // where the keyboard goes back to when the user closes it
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
    std::string name(file.substr(
        file.find_last_of("\\:") == std::string_view::npos ? 0 : file.find_last_of("\\:") + 1));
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

void show_lines() {
    auto& v = viewer();
    int last = std::max(0, static_cast<int>(v.lines.size()) - v.rows);
    v.top = std::clamp(v.top, 0, last);
    for (int k = 0; k < v.rows; ++k) {
        auto i = static_cast<std::size_t>(v.top + k);
        SetDlgItemText(v.window, help_viewer_first_line_id + k,
                       i < v.lines.size() ? v.lines[i].c_str() : "");
    }
    std::string hint = last > 0 ? "PgUp PgDn: more    Esc: close help" : "Esc: close help";
    SetDlgItemText(v.window, help_viewer_hint_id, hint.c_str());
}

void scroll_by(int lines) {
    viewer().top += lines;
    show_lines();
}

// Visible, and neither it nor a window it lies in is disabled (as the owner of an open modal
// dialog is).
bool can_take_keys(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd) || !IsWindowVisible(hwnd)) return false;
    for (HWND w = hwnd; w; w = (GetWindowLong(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : 0)
        if (!IsWindowEnabled(w)) return false;
    return true;
}

LRESULT viewer_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    auto& v = viewer();
    switch (msg) {
        case WM_KEYDOWN:
            switch (w) {
                case VK_ESCAPE:
                    DestroyWindow(h);
                    return 0;
                case VK_UP:
                    scroll_by(-1);
                    return 0;
                case VK_DOWN:
                    scroll_by(1);
                    return 0;
                case VK_PRIOR:
                    scroll_by(-std::max(1, v.rows - 1));
                    return 0;
                case VK_NEXT:
                case VK_SPACE:
                    scroll_by(std::max(1, v.rows - 1));
                    return 0;
                case VK_HOME:
                    scroll_by(-static_cast<int>(v.lines.size()));
                    return 0;
                case VK_END:
                    scroll_by(static_cast<int>(v.lines.size()));
                    return 0;
            }
            break;
        case WM_DESTROY:
            if (v.window == h) {
                v.window = 0;
                HWND back = std::exchange(v.return_to, 0);
                if (can_take_keys(back)) SetFocus(back);
            }
            break;
    }
    return DefWindowProc(h, msg, w, l);
}

void add_line(HWND parent, int id, int row, int width, const std::string& text) {
    CreateWindow("static", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, cell_x,
                 row * cell_y, width, cell_y, parent, static_cast<HMENU>(id), viewer().instance,
                 nullptr);
}

// Closes the window without giving the keyboard back: it is being replaced or put away.
void close_quietly() {
    auto& v = viewer();
    HWND back = std::exchange(v.return_to, 0);
    if (v.window) DestroyWindow(v.window);
    v.window = 0;
    v.return_to = back;
}

void show_topic(std::string_view file, UINT command, DWORD data) {
    auto& v = viewer();
    HWND focus = GetFocus();
    if (focus && !(v.window && (focus == v.window || IsChild(v.window, focus))))
        v.return_to = focus;
    close_quietly();

    auto source = find_help_source(file);
    const HelpTopic* found = nullptr;
    if (source && command == HELP_INDEX && source->index) found = &*source->index;
    if (source && command == HELP_CONTEXT) {
        auto it = source->topics.find(data);
        if (it != source->topics.end()) found = &it->second;
    }
    std::string caption = source && source->index && !source->index->title.empty()
                              ? source->index->title
                              : std::string("Help");

    int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
    // The lower right of the screen, where the frame of a program placed at the top left
    // leaves its menu and its dialogs in view.
    int x = (sx / 2) / cell_x * cell_x, y = (sy / 3) / cell_y * cell_y;
    v.window = CreateWindow(viewer_class, caption.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                            x, y, sx - x, sy - y, 0, 0, v.instance, nullptr);
    if (!v.window) return;
    RECT client;
    GetClientRect(v.window, &client);
    int width = client.right - 2 * cell_x;
    int rows = client.bottom / cell_y;

    // The title, a blank row, the text, and at the bottom what the keys do.
    add_line(v.window, help_viewer_title_id, 0, width,
             found ? found->title : std::string("No help text for this topic."));
    v.rows = std::max(0, rows - 3);
    v.top = 0;
    v.lines.clear();
    if (found)
        for (const auto& paragraph : found->lines)
            for (auto& line :
                 wrap(paragraph, static_cast<std::size_t>(std::max(1, width / cell_x))))
                v.lines.push_back(std::move(line));
    for (int k = 0; k < v.rows; ++k)
        add_line(v.window, help_viewer_first_line_id + k, 2 + k, width, "");
    add_line(v.window, help_viewer_hint_id, std::max(0, rows - 1), width, "");
    show_lines();
    // As a help window does, it comes to the front and takes the keyboard until it is closed.
    ShowWindow(v.window, SW_SHOWNORMAL);
    UpdateWindow(v.window);
}

BOOL serve_help(HWND, std::string_view file, UINT command, DWORD data) {
    if (command == HELP_QUIT) {
        close_quietly();
        viewer().return_to = 0;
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

HWND help_viewer_window() {
    return viewer().window && IsWindow(viewer().window) ? viewer().window : 0;
}

void set_help_directory(std::filesystem::path directory) {
    viewer().directory = std::move(directory);
    viewer().directory_set = true;
}

}  // namespace kvt::standins
