/*
 * Checks how a disk is recognised from the marker files it carries, and how the names of those
 * files are built. Apart from the naming test, the tests map drive A: to a directory of a
 * temporary machine, put marker files there and ask about "A:". The fixture's insert() rebuilds
 * that directory, so one test can change disks many times. Markers are looked up in the drive's
 * current directory, which is why path building and disk recognition have to agree on the form of
 * the path.
 */
#include <gtest/gtest.h>
#include <support/temp_machine.h>

#include <kvt/installer_disks/disk_set.h>

#include <kvt/kernel.h>

namespace fs = std::filesystem;
using kvt::test::TempMachine;
using kvt::test::write_file;
using namespace kvt::installer;

namespace {

// The first argument picks the stem and the second is appended as the disk number without padding,
// so (2, 10) gives "DATA.LS10" with a four-character extension.
TEST(DiskNames, ListNamesAndPathForms) {
    EXPECT_EQ(list_file_name(0, 1), "WINDOWS.LS1");
    EXPECT_EQ(list_file_name(1, 2), "KVT.LS2");
    EXPECT_EQ(list_file_name(6, 3), "SYSTEMS.LS3");
    EXPECT_EQ(list_file_name(2, 10), "DATA.LS10");
    EXPECT_EQ(list_file_name(1, 0), "KVT.LS0");
    // A marker path has no backslash after the colon and so follows the drive's current directory,
    // while a file path starts at the root.
    EXPECT_EQ(marker_path("A:", "DATA.LS1"), "A:DATA.LS1");
    EXPECT_EQ(file_path("A:", "DATA.LS1"), "A:\\DATA.LS1");
    EXPECT_EQ(update_marker_name(2), "UPDATE.MS2");
    // The table is indexed by disk number starting at 1; the three disks together hold 105 files.
    EXPECT_EQ(filesOnDisk[1] + filesOnDisk[2] + filesOnDisk[3], 7 + 8 + 90);
}

class Drive : public ::testing::Test {
  protected:
    // Puts a disk holding exactly `names` (empty files) into drive A:.
    void insert(const std::vector<std::string>& names) {
        // Without this, a marker from the previous case would stay and could identify the wrong
        // disk.
        fs::remove_all(a_);
        fs::create_directories(a_);
        for (const auto& n : names) write_file(a_ / n, "");
        kvt::set_drive('A', a_);
    }
    TempMachine machine_;
    // Initialised from machine_, so it must stay declared after it.
    fs::path a_ = machine_.root() / "a";
};

TEST_F(Drive, IdentifiesTheDiskAskedFor) {
    // The rows also fix the order of the tests: a list file for the disk comes first, then one for
    // a neighbouring disk, and only then the update marker. Asking for update disk 1 with KVT.LS2
    // and UPDATE.MS2 present therefore gives wrong_disk, not not_update. WINDOWS.LS2 identifies
    // disk 2, but WINDOWS.LS3 does not count as a sign of its neighbour.
    struct Case {
        std::vector<std::string> files;
        int disk;
        bool update;
        DiskCheck want;
    } cases[] = {
        {{"KVT.LS2"}, 2, false, DiskCheck::accepted},
        {{"DATA.LS2"}, 2, false, DiskCheck::accepted},
        {{"WINDOWS.LS2", "QUOTE.LS2"}, 2, false, DiskCheck::accepted},
        {{"kvt.ls1"}, 1, false, DiskCheck::accepted},
        {{"KVT.LS3"}, 2, false, DiskCheck::wrong_disk},
        {{"DATA.LS3"}, 2, false, DiskCheck::wrong_disk},
        {{"KVT.LS1"}, 2, false, DiskCheck::wrong_disk},
        {{"DATA.LS0"}, 1, false, DiskCheck::wrong_disk},
        {{"KVT.LS4"}, 2, false, DiskCheck::unidentified},  // two away is no neighbour
        {{"QUOTE.LS2"}, 2, false, DiskCheck::unidentified},
        {{"WINDOWS.LS3", "SYSTEMS.LS2"}, 2, false, DiskCheck::unidentified},
        {{}, 1, false, DiskCheck::unidentified},
        {{"KVT.LS1", "UPDATE.MS1"}, 1, true, DiskCheck::accepted},
        {{"DATA.LS2", "UPDATE.MS2", "LASTDISK.FIL"}, 2, true, DiskCheck::accepted},
        {{"KVT.LS1"}, 1, true, DiskCheck::not_update},
        {{"KVT.LS1", "UPDATE.MS2"}, 1, true, DiskCheck::not_update},
        {{"KVT.LS2", "UPDATE.MS2"}, 1, true, DiskCheck::wrong_disk},
        {{"UPDATE.MS1"}, 1, true, DiskCheck::unidentified},
    };
    for (const auto& tc : cases) {
        insert(tc.files);
        std::string what =
            "disk " + std::to_string(tc.disk) + (tc.update ? " (update) with" : " with");
        for (const auto& f : tc.files) what += " " + f;
        EXPECT_EQ(identify_disk("A:", tc.disk, tc.update), tc.want) << what;
    }
}

TEST_F(Drive, NoDiskInTheDriveIsUnidentified) {
    kvt::set_drive('A', "");  // no drive A: at all
    EXPECT_EQ(identify_disk("A:", 1), DiskCheck::unidentified);
    // Here the drive exists but its directory does not; the calls below must give plain negative
    // answers for that as well.
    kvt::set_drive('A', machine_.root() / "nowhere");
    EXPECT_EQ(identify_disk("A:", 1, true), DiskCheck::unidentified);
    EXPECT_EQ(update_file_count("A:", 1), 0);
    EXPECT_FALSE(is_last_update_disk("A:"));
}

TEST_F(Drive, MarkersAreLookedForInTheCurrentDirectoryOfTheDrive) {
    insert({"SUB/KVT.LS1", "SUB/UPDATE.MS1", "SUB/LASTDISK.FIL"});
    EXPECT_EQ(identify_disk("A:", 1, true), DiskCheck::unidentified);
    // Zero means success. From here "A:KVT.LS1" resolves inside SUB, so the same question that
    // failed above is now accepted.
    ASSERT_EQ(kvt::DOSCHDIR("A:\\SUB"), 0);
    EXPECT_EQ(identify_disk("A:", 1, true), DiskCheck::accepted);
    EXPECT_TRUE(is_last_update_disk("A:"));
}

TEST_F(Drive, MessagesOfTheChecks) {
    EXPECT_STREQ(disk_check_message(DiskCheck::wrong_disk), "Wrong disk inserted in drive");
    EXPECT_STREQ(disk_check_message(DiskCheck::unidentified), "Can't identify Disk in Drive");
    EXPECT_STREQ(disk_check_message(DiskCheck::not_update), "Not an Update disk in Drive");
    EXPECT_STREQ(disk_check_message(DiskCheck::accepted), "");
}

TEST_F(Drive, UpdateCountIsTheNumberInTheFirstThreeBytes) {
    // Leading blanks are skipped and the number ends at the first other non-digit, so "1 2" gives
    // 1. "1234" gives 123 because the fourth byte is not looked at. Text that does not start with
    // a digit gives 0, and so does a minus sign, so no negative count comes back.
    struct Case {
        const char* bytes;  // nullptr: no marker on the disk
        int want;
    } cases[] = {
        {"12\r\n", 12}, {"7\r\n", 7}, {"9", 9},  {"123", 123}, {"1234\r\n", 123}, {" 5\r\n", 5},
        {"  7", 7},     {"1 2", 1},   {"X3", 0}, {"", 0},      {"-4\r\n", 0},     {nullptr, 0},
    };
    for (const auto& tc : cases) {
        // Also removes the UPDATE.MS3 of the previous row, which the nullptr row relies on.
        insert({"KVT.LS3"});
        if (tc.bytes) write_file(a_ / "UPDATE.MS3", tc.bytes);
        EXPECT_EQ(update_file_count("A:", 3), tc.want) << (tc.bytes ? tc.bytes : "(no marker)");
    }
}

TEST_F(Drive, LastDiskMarker) {
    insert({"KVT.LS1", "UPDATE.MS1"});
    EXPECT_FALSE(is_last_update_disk("A:"));
    // The marker's name is matched without regard to case.
    insert({"KVT.LS1", "UPDATE.MS1", "lastdisk.fil"});
    EXPECT_TRUE(is_last_update_disk("A:"));
}

}  // namespace
