// Hooks: the keyboard and get-message hooks, run on each message taken from the queue.
#include "state.h"

namespace kvt::user {

// Runs the installed hooks on a message, newest first, and tells whether to drop it. A keyboard
// hook that returns non-zero drops the key, and the hooks after it don't run. Get-message hooks
// receive a pointer to the message itself, so their changes reach later hooks and the caller.
bool hooks_drop(MSG& msg) {
    auto hooks = sys().hooks;  // a hook may unhook itself
    bool key = msg.message == WM_KEYDOWN || msg.message == WM_KEYUP ||
               msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSKEYUP;
    for (auto& h : hooks) {
        if (h.kind == WH_KEYBOARD && key && (*h.proc)(HC_ACTION, msg.wParam, msg.lParam))
            return true;
        if (h.kind == WH_GETMESSAGE)
            (*h.proc)(HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&msg));
    }
    return false;
}

}  // namespace kvt::user

namespace kvt {

using namespace user;

HTASK GetCurrentTask() {
    return 0x0A00;
}

HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE, HTASK) {
    if (!proc || (kind != WH_KEYBOARD && kind != WH_GETMESSAGE)) return 0;
    auto& s = sys();
    HHOOK h = s.next_hook++;
    // Zero is the failure result of this function, so the counter skips it when it wraps.
    if (s.next_hook == 0) s.next_hook = 1;
    // The callable is shared, so the copy of the list in hooks_drop keeps it alive when a hook
    // removes itself while running.
    s.hooks.insert(s.hooks.begin(),
                   System::Hook{h, kind, std::make_shared<const HOOKPROC>(std::move(proc))});
    return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    return std::erase_if(sys().hooks, [hook](const System::Hook& h) { return h.handle == hook; })
               ? TRUE
               : FALSE;
}

}  // namespace kvt
