/*
 * Turns F1 presses into a message posted to the registered dialog that holds the focus. One
 * process-wide record holds the hook handle and the list of task and dialog pairs that the
 * functions below change and the hook procedure searches. Callers fetch those functions by ordinal
 * as untyped addresses, so each must be cast back to its exact signature before it is called.
 * Registering a dialog and setting the hook are independent steps, but F1 is caught only once both
 * are done.
 */
#include <kvt/app.h>
#include <kvt/standins/help_hook_library.h>
#include <kvt/user.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace kvt::standins {

namespace {

struct Library {
    HHOOK hook = 0;
    std::vector<std::pair<HTASK, HWND>> dialogs;
};

Library& library() {
    static Library lib;
    return lib;
}

bool registered(HTASK task, HWND window) {
    const auto& d = library().dialogs;
    return std::find(d.begin(), d.end(), std::make_pair(task, window)) != d.end();
}

// Bit 31 of a keyboard hook's lParam is set when the key goes up, so letting go of F1 posts no
// second message.
constexpr LPARAM key_released = static_cast<LPARAM>(0x80000000u);

LRESULT catch_f1(int code, WPARAM key, LPARAM data) {
    if (code != HC_ACTION || key != VK_F1 || (data & key_released)) return 0;
    HTASK task = GetCurrentTask();
    // The focus is usually on a control; its dialog is the first registered window above it.
    for (HWND w = GetFocus(); w; w = GetParent(w)) {
        if (registered(task, w)) {
            PostMessage(w, RegisterWindowMessage("F1_Help"), 0, 0);
            return 1;
        }
    }
    return 0;
}

void SetHook() {
    auto& lib = library();
    // A second call must not hook again: the new handle would overwrite the old one, and the first
    // hook could no longer be removed.
    if (lib.hook == 0) lib.hook = SetWindowsHookEx(WH_KEYBOARD, catch_f1, 0, GetCurrentTask());
}

void RemoveHook() {
    auto& lib = library();
    if (lib.hook != 0) UnhookWindowsHookEx(lib.hook);
    lib.hook = 0;
}

void CreateInstance(HTASK task, HWND dialog) {
    if (!registered(task, dialog)) library().dialogs.emplace_back(task, dialog);
}

void DeleteInstance(HTASK task, HWND dialog) {
    std::erase(library().dialogs, std::make_pair(task, dialog));
}

WORD InstanceNumber() {
    return static_cast<WORD>(kvt::instance_number());
}

template <typename F>
const void* address(F* function) {
    return reinterpret_cast<const void*>(function);
}

}  // namespace

const void* help_hook_export(int ordinal) {
    switch (ordinal) {
        case 2:
            return address(&CreateInstance);
        case 3:
            return address(&DeleteInstance);
        case 5:
            return address(&SetHook);
        case 6:
            return address(&RemoveHook);
        case 7:
            return address(&InstanceNumber);
        default:
            return nullptr;
    }
}

std::size_t help_hook_registrations() {
    return library().dialogs.size();
}
bool help_hook_set() {
    return library().hook != 0;
}

}  // namespace kvt::standins
