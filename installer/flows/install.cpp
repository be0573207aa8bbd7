// Installation from the distribution disks: the questions, the three disks, the feed library,
// KVT.INI, the program group, and the verification.
#include <kvt/kernel.h>
#include <kvt/staged_file.h>
#include <kvt/wsprintf.h>

#include <kvt/installer_disks/disk_copy.h>
#include <kvt/installer_disks/disk_set.h>
#include <kvt/installer_flows/flows.h>
#include <kvt/installer_flows/install_steps.h>
#include <kvt/installer_ui/dialogs.h>
#include <kvt/installer_ui/progress.h>
#include <kvt/installer_ui/progress_disk_ui.h>
#include <kvt/installer_ui/setup_resources.h>
#include <kvt/installer_ui/setup_state.h>
#include "disk_prompt.h"
#include "settings_questions.h"

namespace kvt::installer {

namespace {

bool product_marked_installed() {
    char value[60];
    GetPrivateProfileString("Products", "Vortane", "N", value, sizeof value, kvt_ini);
    return value[0] == 'Y';
}

// Stage 2: every setting asked afresh. False when the user cancelled.
bool ask_settings() {
    settings.hasChangedComm = true;
    if (show_dialog(vendor_dialog, VendorDlg) == 0) return false;
    if (ascii::iequal(settings.feed, "SIGNAL")) {
        signal_search(settings);
        if (!ask_signal_until_valid()) return false;
    } else if (ascii::iequal(settings.feed, "KNIGHT") || ascii::iequal(settings.feed, "COMSTOCK") ||
               ascii::iequal(settings.feed, "BONNVL")) {
        if (show_dialog(knight_dialog, KnightDlg) == 0) return false;
    }

    settings.hasChangedDir = true;
    std::string& product = settings.dirArray[1];
    set_str(format_windows("Location for %s", dinfoArray[1]));
    szCurrentDir = offered_directory(1);
    if (show_dialog(direct1_dialog, DirDlg) == 0) return false;
    product = szCurrentDir;
    if (product.size() >= 2 && product[1] == ':') settings.defaultdrive = product.substr(0, 3);
    plan_directories(settings, useCurrent);
    if (show_dialog(dircheck_dialog, DirCheck) == 0) return false;

    settings.hasChangedTime = true;
    return show_dialog(timezone_dialog, TimeZoneDlg) != 0;
}

void end_wait() {
    SetCursor(hSaveCursor);
    ReleaseCapture();
}

// Stage 5: the chosen feed's library from the last disk into the Windows directory. The
// library takes the place of an older one only when it is whole.
int copy_feed_library(DiskUi& ui) {
    ProSetText(file_line, "Copying Communications DLL");
    const std::string source = sourcedrive + "\\" + feed_library(settings.feed);
    OFSTRUCT of;
    HFILE from = OpenFile(source.c_str(), &of, OF_READ | OF_NO_LINKS);
    if (from == HFILE_ERROR) {
        show_message(copy_error_text(source));
        end_wait();
        return -1;
    }
    const std::string target = format_windows("%s\\feedsig.dll", settings.dirArray[0]);
    StagedFile to(target, copy_permissions(target));
    FileCopyResult copied = FileCopyResult::failed;
    if (to.is_open()) {
        copied = file_copy(from, to.handle(), ui);
        if (copied == FileCopyResult::copied && !to.commit()) copied = FileCopyResult::failed;
    }
    _lclose(from);
    if (copied == FileCopyResult::copied) return 1;
    // A failed copy left an older library as it was; a driver cut short never stands there.
    if (copied == FileCopyResult::no_memory) {
        end_wait();
        return 0;
    }
    show_message(copy_error_text(source));
    end_wait();
    return -1;
}

// A run that can't go on for a directory or for files that could not be copied: the user has
// been told which; the progress dialog goes, and the cursor and the mouse are given back.
int end_incomplete() {
    ProClose();
    end_wait();
    return -1;
}

// One replacement of KVT.INI: a run killed here leaves the file as the disks left it, never
// marked installed with half its keys. False (after telling the user) when it can't be written.
bool record_installation() {
    ProfileBatch batch;
    WritePrivateProfileString("KVT", "Installed", "Y", kvt_ini);
    WritePrivateProfileString("Products", "Vortane", "Y", kvt_ini);
    do_cinit(settings);
    do_dinit(settings);
    do_tinit(settings);
    do_rominit(settings);
    const bool written = batch.commit();
    ProClose();
    if (!written) {
        show_message(write_failure_text(batch));
        end_wait();
    }
    return written;
}

}  // namespace

int do_install() {
    // The group's "Symbol Manager" belongs to a first installation: what KVT.INI said before
    // this run marked the product installed decides it.
    const bool first_install = !product_marked_installed();

    // Stage 1: over an existing installation.
    if (settings.installed) {
        if (!first_install && !ask_yes_no("Product Already Installed - Continue?")) return 0;
        if (!ask_yes_no("Keep Current KVT.INI file?")) {
            settings.installed = 0;
            useCurrent = true;
        }
    }
    hasSetup = true;
    didInstall = true;

    if (!settings.installed && !ask_settings()) return 0;

    // Stage 3.
    show_dialog(cdrom_dialog, RomDlg);
    settings.hasChangedRom = true;
    if (!ask_yes_no("Begin Installation?")) return 0;

    // Stage 4: the disks.
    ProgressDiskUi ui(frmHandle, hHourCursor, hSaveCursor,
                      [](const std::string& text) { show_message(text); });
    bool progress_open = false;
    CopyReport report;
    for (int disk = 1; disk <= totdisks; ++disk) {
        DiskAnswer answer;
        while ((answer = ask_for_disk("Install Program Disk %d From Drive:", disk, false)) ==
               DiskAnswer::rejected) {
        }
        if (answer == DiskAnswer::cancelled) return 0;
        if (!progress_open) {
            ProOpen(frmHandle, 0);
            progress_open = true;
        }
        const int result =
            copy_disk(sourcedrive, disk, install_rows, static_cast<unsigned>(filesOnDisk[disk]),
                      settings.installed != 0, settings.dirArray, ui, report);
        if (result == -1) return end_incomplete();
        if (result != 1) return result;
    }
    // An installation some of whose files are missing is not recorded as one.
    if (!report.failed.empty()) {
        show_message(failed_files_text("Installation Not Complete -", report.failed));
        return end_incomplete();
    }

    // Stage 5.
    if (const int result = copy_feed_library(ui); result != 1) return result;

    // Stage 6.
    const bool ini_kept = settings.installed != 0;
    if (!record_installation()) return -1;

    // Stage 7.
    if (ddeflag) {
        const GroupResult group =
            create_program_group(group_items(settings.dirArray[1], first_install, ini_kept));
        if (!group.created) {
            show_message("Installation Complete - Unable to Create Group");
            end_wait();
            return 0;
        }
        if (!group.failed_items.empty()) show_message(group_items_error_text(group.failed_items));
    }

    // Stage 8.
    BringWindowToTop(frmHandle);
    show_message("Installation Complete - Now Performing Verify");
    do_verify();
    show_message("Verify Complete - EXIT KVTSETUP AND REBOOT BEFORE STARTING.");
    show_message("VORTANE WILL NOT FUNCTION IF YOU DO NOT REBOOT.");
    end_wait();
    EnableMenuItem(GetMenu(frmHandle), cmd_install, MF_DISABLED | MF_GRAYED);
    return 1;
}

}  // namespace kvt::installer
