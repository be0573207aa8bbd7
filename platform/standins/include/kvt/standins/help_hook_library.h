// The F1 help hook library: a program reaches it only by the numbers of its exports.
//
//   2  void CreateInstance(HTASK task, HWND dialog)   register an open dialog of a task
//   3  void DeleteInstance(HTASK task, HWND dialog)   forget it again
//   5  void SetHook()                                 start catching F1
//   6  void RemoveHook()                              stop
//   7  WORD InstanceNumber()                          which running copy of the program this is
//
// While the hook is set, F1 pressed while a registered dialog of the current task (or one of
// its controls) has the focus is taken out of the queue and the dialog is posted the registered
// message "F1_Help" (wParam and lParam 0). F1 anywhere else passes on untouched.
#pragma once

#include <kvt/types.h>

#include <cstddef>

namespace kvt::standins {

// The address of export `ordinal`, or null for a number the library does not export.
const void* help_hook_export(int ordinal);

// How many dialogs are registered, and whether the hook is set (for tests).
std::size_t help_hook_registrations();
bool help_hook_set();

}  // namespace kvt::standins
