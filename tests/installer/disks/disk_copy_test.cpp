/*
 * Checks the copying of installation disks, from the list files on drive A: to the directories on
 * drive C:, both mapped to temporary directories. A test puts lists and files on the disk and
 * calls copy_disk(), usually through the fixture. It then compares three things: the return value,
 * the calls recorded by the user interface, and the files that arrived. A file that cannot be
 * copied is reported and the run goes on with 1; a directory that cannot be made ends it with -1,
 * and lack of memory with 0. Other tests call file_copy(), list_name_is_safe() and
 * failed_files_text() directly.
 */
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <support/temp_machine.h>
#include <sys/syscall.h>

#include <kvt/installer_disks/disk_copy.h>
#include "recording_disk_ui.h"

#include <kvt/kernel.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>

namespace fs = std::filesystem;
using kvt::test::read_file;
using kvt::test::RecordingDiskUi;
using kvt::test::TempMachine;
using kvt::test::write_file;
using namespace kvt::installer;

namespace {

// The sixteen blanks after the path are part of the line and are compared; the error line has
// none.
std::string copying(const std::string& path) {
    return "Copying " + path + std::string(16, ' ');
}
std::string error(const std::string& path) {
    return "Error Copying File... " + path;
}

// Gives bytes in which a lost, repeated or swapped block shows. The first term alone repeats every
// 256 bytes, and i / 251 shifts it: with seed 1, byte 0 is 7 and byte 256 is 8. Different seeds
// keep files apart.
std::string pattern(std::size_t size, unsigned seed = 1) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed * 7 + i / 251) & 0xFF);
    return bytes;
}

// Drive A: holds the disk, drive C: the installation; the table is that of an installation
// into C:\VORTANE.
class Copy : public ::testing::Test {
  protected:
    void SetUp() override {
        a_ = machine_.map_drive('A', "a");
        c_ = machine_.map_drive('C', "c");
    }
    void on_disk(const std::string& name, const std::string& bytes) {
        write_file(a_ / name, bytes);
    }
    // Here range is the number of files announced to the progress display; it does not limit what
    // is copied. Passing update_rows as rows leaves out the end of the table.
    int copy(int disk, unsigned range, bool keep_ini = false, int rows = install_rows) {
        return copy_disk("A:", disk, rows, range, keep_ini, dirs_, ui_);
    }
    fs::path installed(const std::string& relative) const { return c_ / relative; }

    TempMachine machine_;
    fs::path a_, c_;
    // Each row is filled from its own list on the disk: WINDOWS.LS1 for row 0, KVT.LS1 for row 1,
    // DATA.LS1 for row 2, C.LS1 for row 4 and SYSTEMS.LS1 for row 6. The digit at the end of the
    // name is the disk number.
    DirectoryTable dirs_ = {"C:\\WINDOWS", "C:\\VORTANE",       "C:\\VORTANE\\DATA", "C:\\VORTANE",
                            "C:\\BIN",     "C:\\VORTANE\\DATA", "C:\\VORTANE\\SYS"};
    RecordingDiskUi ui_;
};

// Covers the three outcomes of a listed name: copied, with a line and a step; missing, with an
// error line and no step; and a kept KVT.INI, which leaves no trace at all. The last name has no
// line end and must still be read.
TEST_F(Copy, ProgressOfADiskInOrder) {
    on_disk("WINDOWS.LS1", "W.DLL\r\n");
    on_disk("KVT.LS1", "GOOD.EXE\r\nMISSING.EXE\r\nkvt.ini\r\nNEXT.DAT");
    on_disk("W.DLL", "w");
    on_disk("GOOD.EXE", "good");
    on_disk("KVT.INI", "[KVT]\r\n");
    on_disk("NEXT.DAT", "next");

    // The result is 1 although a file is missing. Such failures are told in one message after the
    // wait has ended, and the progress is then set back to 0 for what follows.
    EXPECT_EQ(copy(1, 7, /*keep_ini=*/true), 1);
    std::vector<std::string> want = {
        "text 4001 Copying Disk Number #1",
        "range 7",
        "pos 0",
        "begin wait",
        "text 4003 " + copying("A:\\W.DLL"),
        "delta 1",
        "text 4003 " + copying("A:\\GOOD.EXE"),
        "delta 1",
        "text 4003 " + error("A:\\MISSING.EXE"),
        "text 4003 " + copying("A:\\NEXT.DAT"),
        "delta 1",
        "end wait",
        "message Disk 1: 1 File Could Not Be Copied: A:\\MISSING.EXE",
        "range 7",
        "pos 0",
    };
    EXPECT_EQ(ui_.calls, want);
    EXPECT_EQ(read_file(installed("WINDOWS/W.DLL")), "w");
    EXPECT_EQ(read_file(installed("VORTANE/GOOD.EXE")), "good");
    EXPECT_EQ(read_file(installed("VORTANE/NEXT.DAT")), "next");
    EXPECT_FALSE(fs::exists(installed("VORTANE/MISSING.EXE")));
    EXPECT_FALSE(fs::exists(installed("VORTANE/KVT.INI")));
    // Rows without a list on this disk are still made.
    for (const char* dir : {"VORTANE/DATA", "BIN", "VORTANE/SYS"})
        EXPECT_TRUE(fs::is_directory(installed(dir))) << dir;
    // The copy leaves the last row's directory current.
    EXPECT_EQ(kvt::current_directory(), "C:\\VORTANE\\SYS");
}

// The name is recognised in any case, and keeping it does not stop the names listed after it.
TEST_F(Copy, KvtIniIsCopiedUnlessKept) {
    for (const char* listed : {"KVT.INI", "Kvt.Ini"}) {
        for (bool keep : {false, true}) {
            // A KVT.INI copied in an earlier round would otherwise make a kept one look replaced.
            fs::remove_all(c_ / "WINDOWS");
            on_disk("WINDOWS.LS1", std::string(listed) + "\r\nAFTER.DLL\r\n");
            on_disk("KVT.INI", "from the disk");
            on_disk("AFTER.DLL", "after");
            ui_.calls.clear();
            EXPECT_EQ(copy(1, 2, keep), 1);
            // The copy may take its name from the list or in capitals; either spelling counts as
            // copied.
            EXPECT_EQ(fs::exists(installed("WINDOWS/KVT.INI")) ||
                          fs::exists(installed("WINDOWS/Kvt.Ini")),
                      !keep)
                << listed << (keep ? " kept" : " replaced");
            EXPECT_EQ(read_file(installed("WINDOWS/AFTER.DLL")), "after");
            EXPECT_EQ(ui_.count("delta 1"), keep ? 1 : 2) << "a kept KVT.INI is not counted";
        }
    }
}

// Covers names that climb out with "..", start at a root or carry a drive, with both kinds of
// slash. ".. " with a trailing blank counts as "..". Each name is refused with an error line of
// its own, and the good name at the end is still copied.
TEST_F(Copy, NamesThatLeaveTheDirectoryAreRefused) {
    // One character over the limit. The name is cut when read, and a file with the cut name is put
    // on the disk, so that copying it by mistake would be noticed.
    std::string overlong(list_name_limit + 1, 'L');
    std::vector<std::string> refused = {
        "..\\OUT.EXE", "SUB\\..\\..\\OUT.EXE", ".. \\OUT.EXE",
        "../OUT.EXE",  "\\ROOT.EXE",           "/ROOT.EXE",
        "C:OUT.EXE",   "A:\\ROOT.EXE",
    };
    std::string list;
    for (const auto& n : refused) list += n + "\r\n";
    list += overlong + "\r\nFINE.EXE\r\n";
    on_disk("KVT.LS1", list);
    // Every name would find a file if it were tried.
    on_disk("OUT.EXE", "out");
    on_disk("ROOT.EXE", "root");
    on_disk(overlong.substr(0, list_name_limit), "cut");
    on_disk("FINE.EXE", "fine");
    // With SUB in place, "SUB\..\..\OUT.EXE" could really be followed, so only the check on the
    // name stops it.
    fs::create_directories(a_ / "SUB");

    EXPECT_EQ(copy(1, 10), 1);
    std::vector<std::string> want;
    for (const auto& n : refused) want.push_back(error("A:\\" + n));
    want.push_back(error("A:\\" + overlong.substr(0, list_name_limit)));
    want.push_back(copying("A:\\FINE.EXE"));
    EXPECT_EQ(ui_.texts(file_line), want);
    EXPECT_EQ(ui_.count("delta 1"), 1);
    EXPECT_EQ(read_file(installed("VORTANE/FINE.EXE")), "fine");
    std::vector<std::string> left;
    // Comparing the whole drive finds a stray file wherever it landed, not just in the places the
    // names point to.
    for (const auto& e : fs::recursive_directory_iterator(c_))
        left.push_back(fs::relative(e.path(), c_).string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"BIN", "VORTANE", "VORTANE/DATA", "VORTANE/FINE.EXE",
                                              "VORTANE/SYS", "WINDOWS"}));
}

// Only a part that is exactly ".." climbs, so "...", "..X", "A..B.EXE" and " .." with a leading
// blank pass. The second member marks a name that was cut for length; it is refused even if what
// remains looks harmless.
TEST(ListNameSafety, RelativeNamesInsideTheDirectoryPass) {
    for (const char* name : {"VORTANE.EXE", "SUB\\FILE.DAT", "...\\X", "A..B.EXE", "..X", " ..\\Y"})
        EXPECT_TRUE(list_name_is_safe({name, false})) << name;
    EXPECT_FALSE(list_name_is_safe({"..", false}));
    EXPECT_FALSE(list_name_is_safe({"X\\..", false}));
    EXPECT_FALSE(list_name_is_safe({"VORTANE.EXE", true}));
}

// A missing file and a directory fail before copying begins and get only an error line. The
// damaged file fails after it, so both of its lines appear. None of the three moves the progress.
TEST_F(Copy, SourcesThatCannotBeReadFailAndTheRunGoesOn) {
    on_disk("KVT.LS1", "GONE.EXE\r\nADIR\r\nDAMAGED.EXE\r\nLAST.EXE\r\n");
    fs::create_directories(a_ / "ADIR");
    // Three buffers long, so the read error lies in the second one, when part of the new copy has
    // already been taken.
    on_disk("DAMAGED.EXE", pattern(3 * copy_buffer_size));
    on_disk("LAST.EXE", pattern(40000));
    write_file(installed("VORTANE/DAMAGED.EXE"), "an older copy");
    // Reading fails with an I/O error in the middle of the file, as a damaged disk does.
    kvt::testing::fail_read_at(copy_buffer_size + 10);

    EXPECT_EQ(copy(1, 4), 1);
    EXPECT_EQ(ui_.texts(file_line),
              (std::vector<std::string>{error("A:\\GONE.EXE"), error("A:\\ADIR"),
                                        copying("A:\\DAMAGED.EXE"), error("A:\\DAMAGED.EXE"),
                                        copying("A:\\LAST.EXE")}));
    EXPECT_EQ(ui_.count("delta 1"), 1);
    EXPECT_EQ(read_file(installed("VORTANE/DAMAGED.EXE")), "an older copy")
        << "the old file stays when the new one can't be read whole";
    EXPECT_FALSE(fs::exists(installed("VORTANE/ADIR")));
    EXPECT_EQ(ui_.count("message Disk 1: 3 Files Could Not Be Copied: A:\\GONE.EXE, A:\\ADIR, "
                        "A:\\DAMAGED.EXE"),
              1);
    EXPECT_EQ(read_file(installed("VORTANE/LAST.EXE")), pattern(40000));
    // The copy buffer has to be released on the failing paths as well as after a good copy.
    EXPECT_EQ(kvt::testing::live_global_blocks(), 0);
}

// The file system takes no more than `bytes` of any one file while it lives, as a full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Exceeding the limit raises SIGXFSZ, which by default ends the process. Once it is
        // ignored, the write fails with an error instead, and that is what the copy must handle.
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. A process without privileges can raise it again up to
        // the hard limit, which the destructor relies on.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        // Comes after the limit is lifted, so at no moment is the limit in force with the default
        // action.
        std::signal(SIGXFSZ, old_handler_);
    }

  private:
    rlimit saved_{};
    void (*old_handler_)(int) = nullptr;
};

// Both files can be read, so "Copying" is shown before each error: one runs out of room, the other
// cannot take its name. The third file shows that the run continues.
TEST_F(Copy, DestinationsThatCannotBeWrittenFailAndTheRunGoesOn) {
    on_disk("KVT.LS1", "FULL.EXE\r\nBUSY.EXE\r\nLAST.EXE\r\n");
    on_disk("FULL.EXE", pattern(3 * copy_buffer_size));
    on_disk("BUSY.EXE", "busy");
    on_disk("LAST.EXE", "last");
    write_file(installed("VORTANE/FULL.EXE"), "an older copy");
    fs::create_directories(installed("VORTANE/BUSY.EXE"));  // the name is held by a directory

    int result;
    {
        // The block ends the limit before the checks, so it does not hold for anything else the
        // test process writes.
        FileSizeLimit full(2 * copy_buffer_size + 100);  // the third write does not fit
        result = copy(1, 3);
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ui_.texts(file_line),
              (std::vector<std::string>{copying("A:\\FULL.EXE"), error("A:\\FULL.EXE"),
                                        copying("A:\\BUSY.EXE"), error("A:\\BUSY.EXE"),
                                        copying("A:\\LAST.EXE")}));
    EXPECT_EQ(ui_.count("delta 1"), 1);
    EXPECT_EQ(read_file(installed("VORTANE/FULL.EXE")), "an older copy")
        << "the old file stays when the new one does not fit";
    EXPECT_TRUE(fs::is_directory(installed("VORTANE/BUSY.EXE")));
    EXPECT_EQ(read_file(installed("VORTANE/LAST.EXE")), "last");
}

// Opening the existing name for writing would follow the link and overwrite ELSEWHERE. The new
// file has to take the place of the link itself.
TEST_F(Copy, ALinkInTheWayIsReplacedNotWrittenThrough) {
    on_disk("KVT.LS1", "LINKED.EXE\r\n");
    on_disk("LINKED.EXE", "new");
    write_file(c_ / "ELSEWHERE", "keep me");
    fs::create_directories(installed("VORTANE"));
    fs::create_symlink(c_ / "ELSEWHERE", installed("VORTANE/LINKED.EXE"));
    EXPECT_EQ(copy(1, 1), 1);
    EXPECT_FALSE(fs::is_symlink(installed("VORTANE/LINKED.EXE")));
    EXPECT_EQ(read_file(installed("VORTANE/LINKED.EXE")), "new");
    EXPECT_EQ(read_file(c_ / "ELSEWHERE"), "keep me");
}

// Root writes into read-only directories by its capability to override file permissions; the
// test lays that capability down for its length, so it runs as root (as in CI) too.
class WithoutPermissionOverride {
  public:
    WithoutPermissionOverride() {
        // If the capabilities cannot be read, active_ stays false and the destructor leaves them
        // alone.
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        // Only the effective set is lowered. The permitted set keeps both capabilities, and this
        // is what allows the destructor to take them back. Both lie in the first of the two 32-bit
        // halves that this version of the call uses.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~WithoutPermissionOverride() {
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }
    // An ordinary user has no override to lay down, so the permissions hold for it even if the
    // calls failed.
    bool works() const { return ::geteuid() != 0 || active_; }

  private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool active_ = false;
};

// A directory that refuses new files fails only its own files. B.DAT still arrives, because
// VORTANE\DATA has permissions of its own.
TEST_F(Copy, ReadOnlyTargetDirectory) {
    WithoutPermissionOverride plain_permissions;
    if (!plain_permissions.works()) GTEST_SKIP() << "cannot lay down the permission override";
    on_disk("KVT.LS1", "A.EXE\r\n");
    on_disk("DATA.LS1", "B.DAT\r\n");
    on_disk("A.EXE", "a");
    on_disk("B.DAT", "b");
    // Made beforehand, because the copy could not create them inside a read-only VORTANE and would
    // end with -1 instead.
    fs::create_directories(installed("VORTANE/DATA"));
    fs::create_directories(installed("VORTANE/SYS"));
    // Read and execute still allow entering the directory and looking names up, but not adding or
    // replacing entries.
    fs::permissions(installed("VORTANE"), fs::perms::owner_read | fs::perms::owner_exec);
    int result = copy(1, 2);
    // Given back before the checks, so the directory can be cleaned up even if one of them fails.
    fs::permissions(installed("VORTANE"), fs::perms::owner_all);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(
        ui_.texts(file_line),
        (std::vector<std::string>{copying("A:\\A.EXE"), error("A:\\A.EXE"), copying("A:\\B.DAT")}));
    EXPECT_EQ(read_file(installed("VORTANE/DATA/B.DAT")), "b");
}

// Only the last part of a path is created, so a missing parent is an error. Rows are worked
// through in order: row 1 is complete, row 2 ends the disk, and C.EXE of row 4 is never reached.
TEST_F(Copy, ADirectoryThatCannotBeMadeEndsTheDisk) {
    dirs_[2] = "C:\\NOPE\\DATA";  // its parent does not exist
    on_disk("KVT.LS1", "A.EXE\r\n");
    on_disk("DATA.LS1", "B.DAT\r\n");
    on_disk("C.LS1", "C.EXE\r\n");
    for (const char* n : {"A.EXE", "B.DAT", "C.EXE"}) on_disk(n, n);

    EXPECT_EQ(copy(1, 3), -1);
    EXPECT_TRUE(fs::exists(installed("VORTANE/A.EXE")));
    EXPECT_FALSE(fs::exists(installed("NOPE")));
    EXPECT_FALSE(fs::exists(installed("BIN"))) << "later rows are not touched";
    ASSERT_GE(ui_.calls.size(), 2u);
    // The wait must be over before the message appears, on this early way out too.
    EXPECT_EQ(ui_.calls[ui_.calls.size() - 2], "end wait");
    EXPECT_EQ(ui_.calls.back(), "message Cannot Create Directory C:\\NOPE\\DATA");
    EXPECT_EQ(ui_.count("begin wait"), 1);
}

// A missing buffer ends the whole disk with 0, not just the one file. The progress still moves
// once for A.EXE, and the wait is ended.
TEST_F(Copy, NoMemoryForTheBufferEndsTheDisk) {
    on_disk("KVT.LS1", "A.EXE\r\nB.EXE\r\n");
    on_disk("A.EXE", "a");
    on_disk("B.EXE", "b");
    on_disk("C.LS1", "C.EXE\r\n");
    on_disk("C.EXE", "c");
    // Only one allocation fails. B.EXE could have been copied afterwards, so its absence shows
    // that the copy stopped.
    kvt::testing::fail_next_global_allocs(1);

    EXPECT_EQ(copy(1, 3), 0);
    std::vector<std::string> tail(ui_.calls.end() - 4, ui_.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"text 4003 " + copying("A:\\A.EXE"),
                                              std::string("message ") + no_memory_text, "delta 1",
                                              "end wait"}));
    EXPECT_FALSE(fs::exists(installed("VORTANE/A.EXE"))) << "no empty file stands for the program";
    EXPECT_FALSE(fs::exists(installed("VORTANE/B.EXE")));
    EXPECT_FALSE(fs::exists(installed("BIN")));
    EXPECT_EQ(kvt::testing::live_global_blocks(), 0);
}

TEST_F(Copy, FilesArrivePreciselyWhateverTheirLength) {
    // The lengths lie on both sides of the buffer size, where a loop would drop or repeat a byte,
    // and include an empty file and exact multiples.
    const std::size_t sizes[] = {0,
                                 1,
                                 copy_buffer_size - 1,
                                 copy_buffer_size,
                                 copy_buffer_size + 1,
                                 2 * copy_buffer_size + 6000,
                                 3 * copy_buffer_size,
                                 1 << 20};
    std::string list;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        std::string name = "F" + std::to_string(i) + ".DAT";
        list += name + "\r\n";
        // The index is the seed, so two files exchanged with each other would differ from what is
        // expected.
        on_disk(name, pattern(sizes[i], static_cast<unsigned>(i)));
        // Whatever stood there before, longer or shorter, is replaced.
        write_file(installed("VORTANE/DATA/" + name), pattern(sizes[i] + 5000, 99));
    }
    // The only list on disk number 2, so its number has to be used in finding the list.
    on_disk("DATA.LS2", list);

    EXPECT_EQ(copy(2, static_cast<unsigned>(std::size(sizes))), 1);
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        std::string name = "F" + std::to_string(i) + ".DAT";
        EXPECT_EQ(read_file(installed("VORTANE/DATA/" + name)),
                  pattern(sizes[i], static_cast<unsigned>(i)))
            << sizes[i] << " bytes";
    }
    EXPECT_EQ(kvt::testing::live_global_blocks(), 0);
}

// file_copy() does not rewind: after the seek to 30, the last 70 of the 100 bytes are copied. The
// handles stay open for the caller to close, and success says nothing to the user interface.
TEST_F(Copy, FileCopyStartsAtTheCurrentPosition) {
    on_disk("SRC.DAT", pattern(100));
    kvt::OFSTRUCT of;
    kvt::HFILE from = kvt::OpenFile("A:\\SRC.DAT", &of, kvt::OF_READ);
    kvt::HFILE to = kvt::OpenFile("C:\\DST.DAT", &of, kvt::OF_CREATE | kvt::OF_WRITE);
    ASSERT_NE(from, kvt::HFILE_ERROR);
    ASSERT_NE(to, kvt::HFILE_ERROR);
    kvt::_llseek(from, 30, 0);
    EXPECT_EQ(file_copy(from, to, ui_), FileCopyResult::copied);
    kvt::_lclose(from);
    kvt::_lclose(to);
    EXPECT_EQ(read_file(c_ / "DST.DAT"), pattern(100).substr(30));
    EXPECT_TRUE(ui_.calls.empty());
}

// A blank row is described by its entry in dinfoArray, since there is no path to show. A drive's
// root is refused as well, also when written as "C:\..\.", which comes to the same place.
TEST_F(Copy, RowsWithoutADirectoryAreDirectoriesThatCannotBeMade) {
    on_disk("KVT.LS1", "A.EXE\r\n");
    on_disk("DATA.LS1", "B.DAT\r\n");
    on_disk("A.EXE", "a");
    on_disk("B.DAT", "b");
    const struct {
        const char* row;
        std::string told;
    } cases[] = {
        {"", "Cannot Create Directory - None Given for " + std::string(dinfoArray[2])},
        {"   ", "Cannot Create Directory - None Given for " + std::string(dinfoArray[2])},
        {"C:\\", "Cannot Create Directory C:\\"},
        {"C:\\..\\.", "Cannot Create Directory C:\\..\\."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("row '") + c.row + "'");
        // The calls of the previous row would otherwise still be in the record.
        ui_.calls.clear();
        dirs_[2] = c.row;
        EXPECT_EQ(copy(1, 2), -1);
        EXPECT_EQ(ui_.calls.back(), "message " + c.told);
        EXPECT_FALSE(fs::exists(c_ / "B.DAT")) << "copied into the drive's root";
        // Row 1 comes before the bad row, so its file is copied in every case.
        EXPECT_EQ(read_file(installed("VORTANE/A.EXE")), "a");
    }
}

// The three names pass the check on the text of a name, so here it is the file itself that is
// refused. That happens before any "Copying" line, and the plain file after them is still copied.
TEST_F(Copy, LinksAndOtherFilesThatAreNotPlainOnTheDiskAreRefused) {
    // A private file outside the disk, reached by a link to it or to its directory.
    write_file(machine_.root() / "secret" / "id_key", "PRIVATE");
    fs::permissions(machine_.root() / "secret" / "id_key", fs::perms::owner_read);
    fs::create_symlink(machine_.root() / "secret" / "id_key", a_ / "KEY.EXE");
    fs::create_symlink(machine_.root() / "secret", a_ / "SUB");
    // Opening a pipe for reading normally waits for a writer. None exists here, so a copy that
    // simply opened it would hang the test.
    ASSERT_EQ(::mkfifo((a_ / "PIPE.DAT").c_str(), 0644), 0);
    on_disk("FINE.DAT", "fine");
    on_disk("KVT.LS1", "KEY.EXE\r\nSUB\\id_key\r\nPIPE.DAT\r\nFINE.DAT\r\n");

    // This form also hands back the failed paths, in the order of the list and with the drive,
    // just as the message names them.
    CopyReport report;
    EXPECT_EQ(copy_disk("A:", 1, install_rows, 4, false, dirs_, ui_, report), 1);
    const std::vector<std::string> refused = {"A:\\KEY.EXE", "A:\\SUB\\id_key", "A:\\PIPE.DAT"};
    EXPECT_EQ(report.failed, refused);
    EXPECT_EQ(ui_.texts(file_line),
              (std::vector<std::string>{error(refused[0]), error(refused[1]), error(refused[2]),
                                        copying("A:\\FINE.DAT")}));
    EXPECT_EQ(ui_.count("message Disk 1: 3 Files Could Not Be Copied: A:\\KEY.EXE, "
                        "A:\\SUB\\id_key, A:\\PIPE.DAT"),
              1);
    EXPECT_EQ(read_file(installed("VORTANE/FINE.DAT")), "fine");
    EXPECT_FALSE(fs::exists(installed("VORTANE/KEY.EXE")));
    EXPECT_FALSE(fs::exists(installed("VORTANE/SUB")));
}

TEST_F(Copy, CopiesGetOrdinaryModesWhateverTheDiskHas) {
    const struct {
        const char* name;
        fs::perms on_disk;
        unsigned copied;
    } cases[] = {
        {"DATA.DAT", fs::perms::owner_read | fs::perms::owner_write, 0644},
        {"TOOL.EXE", fs::perms::owner_all, 0755},
        {"RUN.BAT", fs::perms::all, 0755},
        {"LIB.DLL", fs::perms::all, 0644},
        {"KVT.INI", fs::perms::all, 0600},  // it holds the feed password
    };
    std::string list;
    for (const auto& c : cases) {
        on_disk(c.name, c.name);
        fs::permissions(a_ / c.name, c.on_disk);
        list += std::string(c.name) + "\r\n";
        write_file(installed(std::string("WINDOWS/") + c.name), "old");  // replaced, mode and all
        fs::permissions(installed(std::string("WINDOWS/") + c.name), fs::perms::all);
    }
    on_disk("WINDOWS.LS1", list);
    // With a usual umask of 022, a file created as 0666 would come out as 0644 and look right by
    // accident.
    const mode_t saved = ::umask(0);  // the modes are set, not left to the umask
    EXPECT_EQ(copy(1, 5), 1);
    ::umask(saved);
    for (const auto& c : cases) {
        struct stat st {};
        ASSERT_EQ(::stat(installed(std::string("WINDOWS/") + c.name).c_str(), &st), 0) << c.name;
        // The mask takes in the set-user, set-group and sticky bits, so none of those may be left
        // over either.
        EXPECT_EQ(st.st_mode & 07777, c.copied) << c.name;
    }
}

// A leftover is known by the ".kvt-staged." prefix and counts as abandoned when nobody holds a
// lock on it. The third file resembles a temporary but lacks the prefix, so it has to stay.
TEST_F(Copy, TemporariesOfAKilledRunGoAndThoseInUseStay) {
    fs::create_directories(installed("VORTANE"));
    const fs::path killed = installed("VORTANE/.kvt-staged.A.EXE.Ab12Cd");
    const fs::path in_use = installed("VORTANE/.kvt-staged.B.EXE.Zz99Yy");
    const fs::path not_ours = installed("VORTANE/.A.EXE.tmp-Ab12Cd");
    for (const auto& p : {killed, in_use, not_ours}) write_file(p, "torn");
    // A copy under way in another process holds a lock on its temporary.
    const int holder = ::open(in_use.c_str(), O_RDONLY | O_CLOEXEC);
    // flock belongs to the open file, not to the process, so this lock also shuts out a second
    // open made by the copy in the same process.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    on_disk("KVT.LS1", "A.EXE\r\n");
    on_disk("A.EXE", "a");

    EXPECT_EQ(copy(1, 1), 1);
    ::close(holder);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(in_use));
    EXPECT_TRUE(fs::exists(not_ours));
    EXPECT_EQ(read_file(installed("VORTANE/A.EXE")), "a");
}

// Where the host cannot copy between two files itself (another file system, a file that says
// it is empty), the buffer carries the bytes, exactly.
TEST_F(Copy, TheBufferCopiesWhatTheHostDoesNot) {
    struct Case {
        const char* what;
        fs::path from_dir;
        std::string name;
        std::string bytes;
    };
    // Usually a memory file system mounted apart from /tmp, which puts source and target on
    // different file systems.
    char shm[] = "/dev/shm/kvt-copy-XXXXXX";
    ASSERT_NE(::mkdtemp(shm), nullptr);
    // Three full buffers and 17 bytes, so the last read is a short one.
    write_file(fs::path(shm) / "BIG.DAT", pattern(3 * copy_buffer_size + 17));
    // Files under /proc report a length of 0 and yet deliver bytes. A copy that trusted the
    // reported length would produce an empty file.
    std::ifstream self("/proc/self/cmdline", std::ios::binary);
    const std::string cmdline((std::istreambuf_iterator<char>(self)), {});
    const Case cases[] = {
        {"another file system", shm, "BIG.DAT", pattern(3 * copy_buffer_size + 17)},
        {"a file that says it is empty", "/proc/self", "cmdline", cmdline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Maps B: anew for each case, so the same DOS calls reach both sources.
        kvt::set_drive('B', c.from_dir);
        kvt::OFSTRUCT of;
        kvt::HFILE from = kvt::OpenFile(("B:\\" + c.name).c_str(), &of, kvt::OF_READ);
        // Both cases write the same file; creating it again empties it, so the long first result
        // leaves no tail behind the short second one.
        kvt::HFILE to = kvt::OpenFile("C:\\OUT.DAT", &of, kvt::OF_CREATE | kvt::OF_WRITE);
        ASSERT_NE(from, kvt::HFILE_ERROR);
        ASSERT_NE(to, kvt::HFILE_ERROR);
        EXPECT_EQ(file_copy(from, to, ui_), FileCopyResult::copied);
        kvt::_lclose(from);
        kvt::_lclose(to);
        EXPECT_EQ(read_file(c_ / "OUT.DAT"), c.bytes);
    }
    fs::remove_all(shm);
}

// The count at the front covers all failures even when not all are named, and a single one is put
// in the singular.
TEST(FailedFilesText, NamesAsManyAsFitAndCountTheRest) {
    EXPECT_EQ(failed_files_text("Disk 2:", {"A:\\X.EXE"}),
              "Disk 2: 1 File Could Not Be Copied: A:\\X.EXE");
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) many.push_back("A:\\FILE" + std::to_string(i) + ".DAT");
    const std::string text = failed_files_text("Update Not Complete -", many);
    EXPECT_LE(text.size(), message_limit);
    EXPECT_TRUE(
        text.starts_with("Update Not Complete - 40 Files Could Not Be Copied: "
                         "A:\\FILE0.DAT, A:\\FILE1.DAT"))
        << text;
    // Names are separated by commas, so there is one name more than commas. Ten commas mean eleven
    // names, and the text must end with " and 29 more".
    const std::size_t named = static_cast<std::size_t>(std::count(text.begin(), text.end(), ','));
    EXPECT_TRUE(text.ends_with(" and " + std::to_string(40 - named - 1) + " more")) << text;
}

// The list and its file are on the disk, so only the smaller number of rows keeps S.KVS from being
// copied.
TEST_F(Copy, UpdateRowsLeaveTheSystemsRowAlone) {
    on_disk("SYSTEMS.LS1", "S.KVS\r\n");
    on_disk("KVT.LS1", "A.EXE\r\n");
    on_disk("S.KVS", "s");
    on_disk("A.EXE", "a");
    EXPECT_EQ(copy(1, 1, true, update_rows), 1);
    EXPECT_EQ(read_file(installed("VORTANE/A.EXE")), "a");
    EXPECT_FALSE(fs::exists(installed("VORTANE/SYS"))) << "row 6 is neither entered nor made";
}

}  // namespace
