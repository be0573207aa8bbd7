/*
 * Binds the functions of a help hook library by ordinal and calls them through typed pointers. The
 * constructor does all the lookups once; each method then tests its own pointer, so a library with
 * only some of the exports still works for those.
 */
#include <kvt/winsupport/help_hook.h>

namespace kvt::winsupport {

// The lookup is not kept, only the addresses it returns, so the library must stay loaded while
// this object or a copy of it is used. A null address stays null through the casts.
HelpHook::HelpHook(const OrdinalLookup& lookup) {
    // Each ordinal has one known signature; the library hands out plain function addresses.
    set_hook_ = reinterpret_cast<void (*)()>(const_cast<void*>(lookup(ordinal_SetHook)));
    remove_hook_ = reinterpret_cast<void (*)()>(const_cast<void*>(lookup(ordinal_RemoveHook)));
    create_instance_ =
        reinterpret_cast<void (*)(HTASK, HWND)>(const_cast<void*>(lookup(ordinal_CreateInstance)));
    delete_instance_ =
        reinterpret_cast<void (*)(HTASK, HWND)>(const_cast<void*>(lookup(ordinal_DeleteInstance)));
    instance_number_ =
        reinterpret_cast<WORD (*)()>(const_cast<void*>(lookup(ordinal_InstanceNumber)));
}

void HelpHook::SetHook() const {
    if (set_hook_) set_hook_();
}
void HelpHook::RemoveHook() const {
    if (remove_hook_) remove_hook_();
}
void HelpHook::CreateInstance(HTASK task, HWND dialog) const {
    if (create_instance_) create_instance_(task, dialog);
}
void HelpHook::DeleteInstance(HTASK task, HWND dialog) const {
    if (delete_instance_) delete_instance_(task, dialog);
}
WORD HelpHook::InstanceNumber() const {
    // Without the export the answer is 0, the same as if the library had returned 0.
    return instance_number_ ? instance_number_() : 0;
}

}  // namespace kvt::winsupport
