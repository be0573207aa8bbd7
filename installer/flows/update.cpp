// Update from the update disks: each disk asked for in turn, checked, and copied into the
// configured directories, until the disk just copied is the last of its set.
#include <kvt/installer_disks/disk_copy.h>
#include <kvt/installer_disks/disk_set.h>
#include <kvt/installer_flows/flows.h>
#include <kvt/installer_ui/progress.h>
#include <kvt/installer_ui/progress_disk_ui.h>
#include <kvt/installer_ui/setup_state.h>
#include "disk_prompt.h"

namespace kvt::installer {

namespace {

constexpr int upddisks = 99;  // at most this many disks in one run

}  // namespace

int do_update() {
    if (!settings.installed) {
        show_message("Products Not Installed!");
        return 0;
    }
    ProgressDiskUi ui(frmHandle, hHourCursor, hSaveCursor,
                      [](const std::string& text) { show_message(text); });
    int copied = 0;
    int disk = 1;
    CopyReport report;
    for (;;) {
        // Made before every prompt once a disk is in, a repeated prompt included, on the
        // drive last entered.
        if (copied >= upddisks) break;
        if (copied > 0 && is_last_update_disk(sourcedrive)) break;
        const DiskAnswer answer = ask_for_disk("Install Update Disk %d From Drive:", disk, true);
        if (answer == DiskAnswer::cancelled) return 0;
        if (answer == DiskAnswer::rejected) continue;
        if (copied == 0) ProOpen(frmHandle, 0);
        const auto count = static_cast<unsigned>(update_file_count(sourcedrive, disk));
        const int result =
            copy_disk(sourcedrive, disk, update_rows, count, true, settings.dirArray, ui, report);
        if (result == -1) {
            // The user has been told which directory; nothing more is copied.
            ProClose();
            SetCursor(hSaveCursor);
            ReleaseCapture();
            return -1;
        }
        if (result != 1) return result;
        ++copied;
        ++disk;
    }
    ProClose();
    if (report.failed.empty())
        show_message("Update Complete ");
    else
        show_message(failed_files_text("Update Not Complete -", report.failed));
    SetCursor(hSaveCursor);
    ReleaseCapture();
    return report.failed.empty() ? 1 : -1;
}

}  // namespace kvt::installer
