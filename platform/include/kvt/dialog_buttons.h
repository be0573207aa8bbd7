// The OK and Cancel push buttons of the family's dialogs, and the arms of a dialog procedure
// that answer them.
//
//     case WM_COMMAND:
//         if (answer_ok_or_cancel(d, w, [&] { settings.feed = chosen(d); })) return TRUE;
#pragma once

#include <kvt/user.h>

#include <utility>

namespace kvt {

// The family's templates number their OK push button 198 and their Cancel (or Stop) one 199.
inline constexpr int ok_button_id = 198;
inline constexpr int cancel_button_id = 199;

struct DialogButtons {
    int ok = ok_button_id;
    int cancel = cancel_button_id;  // 0 for a dialog without one
};
inline constexpr DialogButtons ok_button_only{ok_button_id, 0};

// The WM_COMMAND arms for OK and Cancel: OK runs `accept` (which takes the answers from the
// controls) and ends the dialog with 1; Cancel ends it with 0. True when `id` was either, so the
// message is handled.
template <class Accept>
bool answer_ok_or_cancel(HWND dialog, WPARAM id, Accept&& accept, DialogButtons buttons = {}) {
    if (id == static_cast<WPARAM>(buttons.ok)) {
        std::forward<Accept>(accept)();
        EndDialog(dialog, 1);
        return true;
    }
    if (buttons.cancel != 0 && id == static_cast<WPARAM>(buttons.cancel)) {
        EndDialog(dialog, 0);
        return true;
    }
    return false;
}

// The same for a dialog whose OK takes nothing from its controls.
inline bool answer_ok_or_cancel(HWND dialog, WPARAM id, DialogButtons buttons = {}) {
    return answer_ok_or_cancel(
        dialog, id, [] {}, buttons);
}

}  // namespace kvt
