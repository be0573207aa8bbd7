// The command handler: the menu commands of the frame window.
#include <kvt/conversion/computrac.h>
#include <kvt/conversion/extraction.h>
#include <kvt/conversion/messages.h>
#include <kvt/conversion_ui/file_names.h>

#include <cstring>

#include "dialogs.h"
#include "shell.h"

namespace kvt::conversion_ui {

using conversion::AsciiFileType;
using conversion::PeriodKind;

namespace {

// The names come back in one block of equal slots, so name i starts at i * name_slot_size.
constexpr std::size_t name_block_size = name_slots * name_slot_size;
constexpr int wanted_names = 999;

// Fills the buffer shared with the dialogs, cutting the text to fit. INITSTR writes its answer
// into this same buffer, so a prompt does not outlast the answer.
void put_text(const char* text) {
    std::snprintf(shell().text, text_size, "%s", text);
}

// The file selection of Select File to Convert and Select From Existing File: true when names
// were chosen (they are then the selection).
bool choose_files(const char* filter) {
    auto& s = shell();
    if (!s.name_block.obtain(name_block_size)) {
        // Without the block no name could come back; asking would only lose the answer.
        show_message(conversion::message::low_memory_problem);
        return false;
    }
    // The old selection goes before the user is asked, so cancelling leaves nothing selected; the
    // low-memory return above keeps it.
    s.selection.clear();
    s.selection.reserve(10);
    s.open.selection_count = wanted_names;
    s.open.directory = data_directory() + "\\";
    s.open.listed.clear();
    bool confirmed = select_files(filter);
    if (confirmed) {
        auto bytes = s.name_block.bytes();
        // The loop takes selection_count as the index of the last filled slot: 0 means one name, 2
        // means three.
        for (int i = 0; i <= s.open.selection_count; ++i) {
            const char* slot = bytes.data() + static_cast<std::size_t>(i) * name_slot_size;
            // strnlen stops at max_name_text even when the slot holds no NUL before that.
            std::string name(slot, strnlen(slot, max_name_text));
            s.selection.push_back(qualify_name(name, s.open.listed, s.open.started_in).name);
        }
    } else {
        s.selection.clear();
    }
    // Released only now because the slot pointers above lead into the block; the selection holds
    // its own strings.
    s.name_block.release();
    return confirmed;
}

// Runs a chain of dialogs in which the earlier answers, file type and period, choose the later
// prompts, help and position dialog. A CompuTrac item name skips the whole chain.
void define_conversion() {
    auto& s = shell();
    auto& def = s.definition;
    put_text(s.selection.empty() ? "" : s.selection.front().c_str());
    if (conversion::is_computrac_item_name(s.text)) {
        def.computrac_choice = true;
        conversion::computrac_define_check(s.text, def, [](int n) { show_message(n); });
        return;
    }
    def.computrac_choice = false;
    // Puts the help context back on each way out below, including the early returns after a
    // cancelled dialog.
    struct RestoreContext {
        ~RestoreContext() { shell().help_context = help::index; }
    } restore;

    s.help_context = help::ascii_type;
    if (show_dialog("ASCIITYPE", ASCIITYPE) != 1) return;
    // Must be read after ASCIITYPE has closed, since that dialog stores the file type.
    const bool fixed = def.ascii_file_type == AsciiFileType::fixed_records;
    s.help_context = fixed ? help::fixed_records : help::delimited;
    if (show_dialog("PERIODTYPE", PERIODTYPE) != 1) return;

    // Kinds other than daily and minute are not asked for a multiplier and keep 1.
    def.period_multiplier = 1;
    if (def.period_kind == PeriodKind::daily || def.period_kind == PeriodKind::minute) {
        put_text(def.period_kind == PeriodKind::daily ? "Days Per Record:" : "Minutes Per Record:");
        show_dialog("INITVAL", INITVALS);
        def.period_multiplier = s.answer_value;
    }
    put_text(fixed ? "Enter Record Length" : "Total Number of Fields");
    show_dialog("INITVAL", INITVALS);
    if (fixed)
        def.record_length = s.answer_value;
    else
        def.field_count = s.answer_value;

    // All these templates share the POSITIONDATA procedure, so each must hold the edits that
    // last_position_edit counts for its combination of period and file type.
    const char* position_dialog =
        def.period_kind == PeriodKind::minute ? (fixed ? "MINDATA" : "DMINDATA")
        : def.period_kind == PeriodKind::tick ? (fixed ? "TICKDATA" : "DTICKDATA")
                                              : (fixed ? "DAILYDATA" : "DDAILYDATA");
    if (show_dialog(position_dialog, POSITIONDATA) == 1) def.defined = true;
}

void select_from_existing_file() {
    auto& s = shell();
    if (!choose_files("???????_.*")) return;
    show_dialog("DATE", DATE);
    put_text("Enter Output FileName");
    show_dialog("QSTRING", INITSTR);
    // Copied because the shared buffer is overwritten by the next prompt.
    std::string output = s.text;
    conversion::extract_date_range(s.selection, s.start_text, s.stop_text, output,
                                   run_operations());
}

void change_delimiter() {
    auto& s = shell();
    put_text("Enter New Delimiter Character");
    // Only the first character of the answer counts, and a result other than 1 keeps the present
    // delimiter.
    if (show_dialog("QSTRING", INITSTR) == 1) s.definition.delimiter = s.text[0];
}

}  // namespace

LRESULT command(UINT message, WPARAM number) {
    if (message != WM_COMMAND) return 0;
    auto& s = shell();
    // In help mode a menu choice is explained instead of carried out, with the command number
    // serving as the help context.
    if (s.help_mode) {
        show_help(static_cast<UINT>(number));
        return 0;
    }
    switch (number) {
        case cmd::select_file:
            choose_files("*.DAT");
            break;
        case cmd::define_conversion:
            define_conversion();
            break;
        case cmd::run_conversion:
            s.run->start_run();
            break;
        case cmd::select_from_existing:
            select_from_existing_file();
            break;
        case cmd::change_delimiter:
            change_delimiter();
            break;
        case cmd::help_index:
            show_help(help::index);
            break;
        case cmd::exit:
            SendMessage(frame_window(), WM_DESTROY, 0, 0);
            break;
        default:
            break;
    }
    return 0;
}

}  // namespace kvt::conversion_ui
