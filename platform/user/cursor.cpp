// Cursors and icons: the standard ones and the named resources of a program.
#include "state.h"

namespace kvt::user {

namespace {

// Turns cursor and icon names into handles. Standard ids map by arithmetic to small handles
// counted from 1, while a program's own resources get handles from tables in the shared state. A
// load tries the standard range first, then the resources the instance declares, and returns 0 if
// neither has the name.
constexpr int first_standard = IDC_ARROW;
constexpr int last_standard = IDC_UPARROW;
// The order must follow the ids, because cursor_name indexes this array with the handle less one.
constexpr const char* standard_names[] = {"IDC_ARROW", "IDC_IBEAM", "IDC_WAIT", "IDC_CROSS",
                                          "IDC_UPARROW"};

// Searches before it allocates, so loading the same name for the same instance again returns the
// same handle.
template <typename Handle>
Handle named_handle(std::map<Handle, CursorInfo>& table, Handle& next, HINSTANCE instance,
                    const ResName& name) {
    for (auto& [h, info] : table)
        if (info.instance == instance && ResName(info.name).matches(ResName(name.text()))) return h;
    Handle h = next++;
    table[h] = CursorInfo{name.text(), instance};
    return h;
}

// The program's own spelling of a resource it has, or nothing.
std::optional<ResName> declared(const std::vector<ResName>& list, const ResName& name) {
    for (auto& r : list)
        if (r.matches(name)) return r;
    return std::nullopt;
}

}  // namespace

// Counting from 1 leaves 0 free for "not standard": IDC_ARROW gives 1.
HCURSOR standard_cursor(int id) {
    if (id < first_standard || id > last_standard) return 0;
    return static_cast<HCURSOR>(1 + id - first_standard);
}

// The handle counters are left alone here; only the tables and the current cursor are reset.
void reset_cursors() {
    auto& s = sys();
    s.cursors.clear();
    s.icons.clear();
    s.current_cursor = standard_cursor(IDC_ARROW);
}

}  // namespace kvt::user

namespace kvt {

using namespace user;

HCURSOR LoadCursor(HINSTANCE instance, const ResName& name) {
    if (!name.valid()) return 0;
    if (name.is_number() && standard_cursor(name.number())) return standard_cursor(name.number());
    // The declared spelling is stored, not the caller's, so cursor_name reports the program's own.
    auto own = declared(instance_resources(instance).cursors, name);
    if (!own) return 0;
    auto& s = sys();
    return named_handle(s.cursors, s.next_cursor, instance, *own);
}

HCURSOR SetCursor(HCURSOR cursor) {
    auto& s = sys();
    HCURSOR old = s.current_cursor;
    s.current_cursor = cursor;
    // The backend hears of real changes only.
    if (old != cursor && s.backend) s.backend->pointer_changed(cursor_name(cursor));
    return old;
}

HCURSOR GetCursor() {
    return sys().current_cursor;
}

std::string cursor_name(HCURSOR cursor) {
    if (cursor >= 1 && cursor <= last_standard - first_standard + 1)
        return standard_names[cursor - 1];
    auto& table = sys().cursors;
    auto it = table.find(cursor);
    return it == table.end() ? std::string() : it->second.name;
}

HICON LoadIcon(HINSTANCE instance, const ResName& name) {
    if (!name.valid()) return 0;
    if (name.is_number() && name.number() >= IDI_APPLICATION && name.number() <= IDI_ASTERISK)
        return static_cast<HICON>(1 + name.number() - IDI_APPLICATION);
    auto own = declared(instance_resources(instance).icons, name);
    if (!own) return 0;
    auto& s = sys();
    return named_handle(s.icons, s.next_icon, instance, *own);
}

}  // namespace kvt
