// The program's exports besides its window and dialog procedures. The run-time support sends
// its internal diagnostics to _PERROR and _PRINTF, which drop them. The help hook names are
// carried for the family's tools that look for them; this program offers no F1 help, so none
// of them does anything.
#include <kvt/user.h>

extern "C" {

__attribute__((visibility("default"))) void _PERROR(const char*) {}
__attribute__((visibility("default"))) void _PRINTF(const char*) {}

__attribute__((visibility("default"))) void SetHook() {}
__attribute__((visibility("default"))) void RemoveHook() {}
__attribute__((visibility("default"))) void CreateInstance(kvt::HTASK, kvt::HWND) {}
__attribute__((visibility("default"))) void DeleteInstance(kvt::HTASK, kvt::HWND) {}
__attribute__((visibility("default"))) kvt::LRESULT FNF1TOHELP(int, kvt::WPARAM, kvt::LPARAM) {
    return 0;
}

}  // extern "C"

namespace kvt::installer {
// The hook procedure under its program name.
LRESULT FnF1ToHelp(int code, WPARAM wParam, LPARAM lParam) {
    return FNF1TOHELP(code, wParam, lParam);
}
}  // namespace kvt::installer
