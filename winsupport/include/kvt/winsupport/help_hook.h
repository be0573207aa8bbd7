// The F1 help hook library as the data manager sees it: five operations reached by ordinal.
//
// Between SetHook and RemoveHook, F1 pressed while a dialog registered with CreateInstance (or
// one of its controls) has the focus arrives at that dialog as the registered message
// "F1_Help". Ordinal 7 gives the number a second running copy shows in its caption.
#pragma once

#include <kvt/user.h>

#include <functional>

namespace kvt::winsupport {

constexpr const char* f1_help_message_name = "F1_Help";

enum HelpHookOrdinal : int {
    ordinal_CreateInstance = 2,
    ordinal_DeleteInstance = 3,
    ordinal_SetHook = 5,
    ordinal_RemoveHook = 6,
    ordinal_InstanceNumber = 7,
};

// What a library offers for an ordinal: the address of the export, or null.
using OrdinalLookup = std::function<const void*(int ordinal)>;

class HelpHook {
  public:
    HelpHook() = default;
    // Binds the five operations of a library; an ordinal the library lacks becomes a no-op.
    explicit HelpHook(const OrdinalLookup& lookup);

    void SetHook() const;
    void RemoveHook() const;
    void CreateInstance(HTASK task, HWND dialog) const;
    void DeleteInstance(HTASK task, HWND dialog) const;
    WORD InstanceNumber() const;

  private:
    void (*set_hook_)() = nullptr;
    void (*remove_hook_)() = nullptr;
    void (*create_instance_)(HTASK, HWND) = nullptr;
    void (*delete_instance_)(HTASK, HWND) = nullptr;
    WORD (*instance_number_)() = nullptr;
};

}  // namespace kvt::winsupport
