#include "settings_questions.h"

#include <kvt/wsprintf.h>

#include <kvt/installer_ui/dialogs.h>
#include <kvt/installer_ui/setup_state.h>

namespace kvt::installer {

namespace {

constexpr std::size_t signal_password_length = 14;

// A line break (as a receiver's SIGNAL.CFG may hold) would end the value in KVT.INI and save
// the password cut, so such a password is refused as one of the wrong length.
bool signal_password_valid() {
    const std::string& p = settings.password;
    return p.size() == signal_password_length && p.find_first_of("\r\n") == std::string::npos;
}

bool signal_answers_valid() {
    const std::string& c = settings.channel;
    return c.size() >= 6 && c[0] == '/' && c[1] == 'U' && c[5] == ',' && signal_password_valid();
}

}  // namespace

bool ask_signal_until_valid() {
    for (;;) {
        if (show_dialog(signal_dialog, SignalDlg) == 0) return false;
        if (signal_answers_valid()) return true;
        if (signal_password_valid()) {
            show_message("Invalid Channel Specified");
            settings.channel = "/U003,";
        } else {
            show_message("Invalid Password Length");
        }
    }
}

std::string offered_directory(int row) {
    const std::string& dir = settings.dirArray[row];
    std::string offer = (dir.size() >= 2 && dir[1] == ':') ? dir : settings.defaultdrive + dir;
    if (offer.size() > text_limit) {
        char text[str_limit + 1];
        wsprintf(text,
                 "Location for %s is too long with %s in front; it is offered cut to %d characters",
                 dinfoArray[row], settings.defaultdrive.c_str(), static_cast<int>(text_limit));
        show_message(text);
        offer = cut(offer);
    }
    return offer;
}

}  // namespace kvt::installer
