// Accelerator tables: keys that stand for menu commands.
#include "state.h"

namespace kvt {

using namespace user;

HACCEL LoadAccelerators(HINSTANCE instance, const ResName& name) {
    for (auto& table : instance_resources(instance).accelerators)
        if (table.name.matches(name)) {
            auto& s = sys();
            HACCEL h = s.next_accel++;
            // Zero is the result for a table that was not found, so a counter that wraps restarts
            // at 1.
            if (s.next_accel == 0) s.next_accel = 1;
            s.accelerators[h] = table.entries;
            return h;
        }
    return 0;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
    auto& s = sys();
    auto it = s.accelerators.find(table);
    if (!msg || it == s.accelerators.end() || !find(hwnd)) return 0;
    UINT m = msg->message;
    bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    bool chr = m == WM_CHAR || m == WM_SYSCHAR;
    if (!key && !chr) return 0;
    BYTE mods = msg->key_mods;
    for (const ACCEL& a : it->second) {
        bool virt = (a.fVirt & FVIRTKEY) != 0;
        // Virtual-key entries match only key-down messages and character entries only character
        // messages, so one keystroke's two messages are not confused.
        if (virt != key || a.key != msg->wParam) continue;
        if (virt) {
            bool shift = (a.fVirt & FSHIFT) != 0, ctrl = (a.fVirt & FCONTROL) != 0,
                 alt = (a.fVirt & FALT) != 0;
            // Modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
            if (shift != ((mods & mod_shift) != 0) || ctrl != ((mods & mod_ctrl) != 0) ||
                alt != ((mods & mod_alt) != 0))
                continue;
        } else if (((a.fVirt & FALT) != 0) != (m == WM_SYSCHAR)) {
            // Only Alt is compared for characters, by the kind of message: an entry with FALT
            // needs WM_SYSCHAR, one without needs WM_CHAR.
            continue;
        }
        // As with a menu, the window hears WM_INITMENU first; an item that is grayed or
        // disabled then swallows its key without a command.
        if (HMENU menu = GetMenu(hwnd)) {
            UINT state = GetMenuState(menu, a.cmd, MF_BYCOMMAND);
            // A command that is not in the menu skips this block and is sent without WM_INITMENU.
            if (state != static_cast<UINT>(-1)) {
                SendMessage(hwnd, WM_INITMENU, menu, 0);
                // The handler may have changed the item or replaced the menu, so both are fetched
                // again.
                state = GetMenuState(GetMenu(hwnd), a.cmd, MF_BYCOMMAND);
                if (state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED))) return 1;
            }
        }
        // The handler may also have destroyed the window; the key still counts as used. The 1 in
        // the high word marks the command as coming from an accelerator.
        if (find(hwnd)) SendMessage(hwnd, WM_COMMAND, a.cmd, MAKELONG(0, 1));
        return 1;
    }
    return 0;
}

}  // namespace kvt
