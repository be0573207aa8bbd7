// The disks the generator makes, copied the way an installation and an update copy them.
#include <gtest/gtest.h>
#include <support/temp_machine.h>

#include <kvt/installer_disks/disk_copy.h>
#include <kvt/installer_disks/disk_set.h>
#include "recording_disk_ui.h"

#include <kvt/kernel.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using kvt::test::read_file;
using kvt::test::RecordingDiskUi;
using kvt::test::TempMachine;
using kvt::test::write_file;
using namespace kvt::installer;

namespace {

// Set by the build; holds one directory for each disk, such as "disk1" or "update2", and the
// manifest beside them.
const fs::path generated = KVT_GENERATED_DISKS;

// One line of the manifest. The row is an index into the directory table, and so tells where the
// file lands; a file not marked as copied is left out of the check after the update.
struct Listed {
    std::string disk;
    int row;
    std::string name;
    std::uintmax_t size;
    bool copied;
};

// The generator's own account of every listed file.
std::vector<Listed> manifest() {
    // Fields are split at white space, so a file name with a blank in it would shift the fields
    // after it.
    std::ifstream in(generated / "manifest.tsv");
    std::vector<Listed> out;
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Listed l;
        std::string copy;
        fields >> l.disk >> l.row >> l.name >> l.size >> copy;
        // Any other word, or a missing last field, counts as not copied.
        l.copied = copy == "copy";
        out.push_back(l);
    }
    return out;
}

class GeneratedDisks : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running. Without it a missing manifest
        // would give an empty list, and the loops over it would pass without checking anything.
        ASSERT_TRUE(fs::exists(generated / "manifest.tsv")) << generated;
        c_ = machine_.map_drive('C', "c");
    }
    void insert(const std::string& disk) { kvt::set_drive('A', generated / disk); }
    // Turns a table row and a name into the path on the host. A DOS path that cannot be mapped
    // gives an empty path, which does not exist, so the comparisons fail rather than throw away
    // the row unseen.
    fs::path host(int row, const std::string& name) const {
        auto path = kvt::host_path(dirs_[static_cast<std::size_t>(row)] + "\\" + name);
        return path ? *path : fs::path();
    }

    TempMachine machine_;
    fs::path c_;
    // Indexed by the list row. Rows 1 and 3 share a directory, and so do rows 2 and 5, so files
    // from different lists can land side by side.
    DirectoryTable dirs_ = {"C:\\WINDOWS", "C:\\VORTANE",       "C:\\VORTANE\\DATA", "C:\\VORTANE",
                            "C:\\BIN",     "C:\\VORTANE\\DATA", "C:\\VORTANE\\SYS"};
};

TEST_F(GeneratedDisks, EachDiskIsKnownForWhatItIs) {
    for (int n = 1; n <= totdisks; ++n) {
        insert("disk" + std::to_string(n));
        EXPECT_EQ(identify_disk("A:", n), DiskCheck::accepted) << n;
        EXPECT_EQ(identify_disk("A:", n, true), DiskCheck::not_update) << n;
        // The ends have one neighbour only: for disk 1 the number 0 is skipped, and for the last
        // disk totdisks + 1.
        for (int other : {n - 1, n + 1}) {
            if (other < 1 || other > totdisks) continue;
            EXPECT_EQ(identify_disk("A:", other), DiskCheck::wrong_disk) << n << " for " << other;
        }
    }
    for (int n = 1; n <= 2; ++n) {
        insert("update" + std::to_string(n));
        EXPECT_EQ(identify_disk("A:", n, true), DiskCheck::accepted) << n;
        EXPECT_EQ(is_last_update_disk("A:"), n == 2) << n;
    }
    // All four feed libraries must be on disk 3, although copying the disks does not install the
    // signal one, as the next test checks.
    insert("disk3");
    for (const char* library : {"FEEDSIG.DLL", "FEEDKNT.DLL", "FEEDCMS.DLL", "FEEDBNV.DLL"})
        EXPECT_TRUE(file_exists(file_path("A:", library))) << library;
}

TEST_F(GeneratedDisks, InstallationThenUpdateLeaveEveryListedFileInPlace) {
    const auto listed = manifest();
    for (int n = 1; n <= totdisks; ++n) {
        std::string disk = "disk" + std::to_string(n);
        insert(disk);
        RecordingDiskUi ui;
        // The result 1 means the whole disk was copied. The expected file count is handed in, and
        // the bar must then advance by one exactly that many times.
        ASSERT_EQ(copy_disk("A:", n, install_rows, filesOnDisk[n], false, dirs_, ui), 1) << disk;
        EXPECT_EQ(ui.count("delta 1"), filesOnDisk[n]) << disk << ": the bar runs to its end";
        for (const auto& text : ui.texts(file_line))
            EXPECT_EQ(text.rfind("Copying ", 0), 0u) << text;
    }
    // This comparison has to come before the updates, which may replace installed files with other
    // contents.
    for (const auto& l : listed) {
        if (l.disk.rfind("disk", 0) != 0) continue;
        EXPECT_EQ(read_file(host(l.row, l.name)), read_file(generated / l.disk / l.name))
            << l.disk << " " << l.name;
        EXPECT_EQ(fs::file_size(host(l.row, l.name)), l.size) << l.name;
    }
    EXPECT_FALSE(fs::exists(host(0, "FEEDSIG.DLL")))
        << "the feed library is the installer's to copy";

    // Gives the settings contents that no disk supplied, so the last check can tell whether an
    // update wrote over them.
    write_file(host(0, "KVT.INI"), "[KVT]\r\nInstalled=Y\r\n");
    for (int n = 1; n <= 2; ++n) {
        std::string disk = "update" + std::to_string(n);
        insert(disk);
        // The count comes from the disk's own marker, unlike the installation, which takes it from
        // the filesOnDisk table.
        int count = update_file_count("A:", n);
        RecordingDiskUi ui;
        ASSERT_EQ(copy_disk("A:", n, update_rows, static_cast<unsigned>(count), true, dirs_, ui), 1)
            << disk;
        EXPECT_EQ(ui.count("delta 1"), count) << disk;
    }
    for (const auto& l : listed) {
        if (l.disk.rfind("update", 0) != 0 || !l.copied) continue;
        EXPECT_EQ(read_file(host(l.row, l.name)), read_file(generated / l.disk / l.name))
            << l.disk << " " << l.name;
    }
    EXPECT_EQ(read_file(host(0, "KVT.INI")), "[KVT]\r\nInstalled=Y\r\n")
        << "an update keeps the settings";
    EXPECT_FALSE(fs::exists(host(6, "SYSTEM16.KVS")));
}

}  // namespace
