/*
 * Checks that output written through StagedFile appears under its final name only on commit. Most
 * tests map drive C to a host directory, write through the handle and then inspect that directory
 * with host calls, which also see the temporaries that drive listings hide. Other tests cover
 * refused targets, links, moves and the sweep that removes temporaries left by dead writers. The
 * last test concerns OpenFile instead and its refusal to create over a FIFO.
 */
#include <gtest/gtest.h>
#include <kvt/staged_file.h>
#include <support/temp_machine.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace fs = std::filesystem;
using kvt::test::read_file;
using kvt::test::TempMachine;
using kvt::test::write_file;

namespace {

// Looks at the host directory directly, since list_directory leaves these names out.
std::vector<std::string> staged_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(kvt::staged_file_prefix)) names.push_back(name);
    }
    return names;
}

// A separate void function because ASSERT macros return without a value. A failure here ends only
// this helper; the calling test is marked failed but runs on.
void write_text(kvt::HFILE file, const std::string& text) {
    ASSERT_EQ(kvt::_lwrite(file, text.data(), static_cast<kvt::UINT>(text.size())), text.size());
}

TEST(StagedFile, TheOldFileStaysUntilCommit) {
    TempMachine m;
    auto c = m.map_drive('C', "c");
    write_file(c / "ibm_____.d01", "old bytes");
    {
        kvt::StagedFile out("C:\\IBM_____.D01");
        ASSERT_TRUE(out.is_open());
        write_text(out.handle(), "new");
        EXPECT_EQ(read_file(c / "ibm_____.d01"), "old bytes");
        ASSERT_EQ(staged_in(c).size(), 1u);
        // The temporary is named after the file already on disk, in its lower case, and not after
        // the upper case name that was asked for.
        EXPECT_TRUE(staged_in(c)[0].starts_with(".kvt-staged.ibm_____.d01."));
        // Listings show only what is in place.
        auto listed = kvt::list_directory("C:\\");
        ASSERT_TRUE(listed);
        ASSERT_EQ(listed->size(), 1u);
        EXPECT_EQ(listed->front().name, "ibm_____.d01");
    }
    // Given up (destroyed without commit): the old file as it was, no temporary left.
    EXPECT_EQ(read_file(c / "ibm_____.d01"), "old bytes");
    EXPECT_TRUE(staged_in(c).empty());

    kvt::StagedFile out("C:\\IBM_____.D01");
    write_text(out.handle(), "new");
    ASSERT_TRUE(out.commit());
    EXPECT_FALSE(out.is_open());
    // The existing name, in its own letter case, now holds the new bytes.
    EXPECT_EQ(read_file(c / "ibm_____.d01"), "new");
    EXPECT_FALSE(fs::exists(c / "IBM_____.D01")) << "no second file in another letter case";
    EXPECT_TRUE(staged_in(c).empty());
    EXPECT_FALSE(out.commit()) << "a committed file is closed";
}

TEST(StagedFile, ANewFileGetsTheModeACreatedFileWould) {
    TempMachine m;
    auto c = m.map_drive('C', "c");
    // The umask is set to a known value because the expected mode depends on it: 0666 without the
    // bits of 022 is 0644. It belongs to the whole process, so the old one is put back afterwards.
    const mode_t old_mask = ::umask(022);
    kvt::StagedFile out("C:\\NEW.D01");
    ASSERT_TRUE(out.commit());
    ::umask(old_mask);
    struct stat st {};
    ASSERT_EQ(::stat((c / "NEW.D01").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(StagedFile, RefusesWhatIsNoRegularFileAndTouchesNothing) {
    TempMachine m;
    auto c = m.map_drive('C', "c");
    ASSERT_EQ(::mkfifo((c / "PIPE.D01").c_str(), 0644), 0);
    fs::create_directories(c / "DIR.D01");
    // The link leads to the FIFO, so the refusal has to look at what a link points to and not just
    // at the link itself.
    fs::create_symlink("PIPE.D01", c / "LINK.D01");
    struct Case {
        const char* name;
        kvt::StagedFileError error;
    } cases[] = {
        {"C:\\PIPE.D01", kvt::StagedFileError::not_a_regular_file},
        {"C:\\DIR.D01", kvt::StagedFileError::not_a_regular_file},
        {"C:\\LINK.D01", kvt::StagedFileError::not_a_regular_file},
        {"C:\\NO\\SUCH.D01", kvt::StagedFileError::invalid_path},
        {"Q:\\ANY.D01", kvt::StagedFileError::invalid_path},
    };
    for (const auto& tc : cases) {
        kvt::StagedFile out(tc.name);
        EXPECT_FALSE(out.is_open()) << tc.name;
        EXPECT_EQ(out.error(), tc.error) << tc.name;
    }
    EXPECT_TRUE(fs::is_fifo(c / "PIPE.D01"));
    // A refusal must come before any temporary is made, or one would show up here.
    EXPECT_TRUE(staged_in(c).empty());

    // A directory that cannot be written to.
    if (::geteuid() != 0) {
        // Root is not held back by permission bits, so the failure can only be provoked as an
        // ordinary user.
        fs::create_directories(c / "RO");
        fs::permissions(c / "RO", fs::perms::owner_read | fs::perms::owner_exec);
        kvt::StagedFile out("C:\\RO\\X.D01");
        EXPECT_EQ(out.error(), kvt::StagedFileError::cannot_create);
    }
}

TEST(StagedFile, ALinkIsReplacedNotWrittenThrough) {
    TempMachine m;
    auto c = m.map_drive('C', "c");
    write_file(c / "target", "elsewhere");
    fs::create_symlink("target", c / "OUT.D01");
    // With the default arguments the commit renames over the link itself, so the file it pointed
    // to keeps its bytes.
    kvt::StagedFile out("C:\\OUT.D01");
    write_text(out.handle(), "new");
    ASSERT_TRUE(out.commit());
    EXPECT_FALSE(fs::is_symlink(c / "OUT.D01"));
    EXPECT_EQ(read_file(c / "OUT.D01"), "new");
    EXPECT_EQ(read_file(c / "target"), "elsewhere");

    // Asked to write through, the link stays and the file it leads to (in another directory)
    // is replaced, with the bits asked for.
    fs::create_directory(c / "private");
    write_file(c / "private" / "KVT.INI", "old settings");
    fs::create_symlink("private/KVT.INI", c / "KVT.INI");
    // The link text is relative and leads into another directory, so the new bytes must end up in
    // private while the link in the root stays as it was.
    kvt::StagedFile ini("C:\\KVT.INI", 0600, kvt::StagedFile::LinkAtName::write_through);
    write_text(ini.handle(), "new settings");
    ASSERT_TRUE(ini.commit());
    EXPECT_TRUE(fs::is_symlink(c / "KVT.INI"));
    EXPECT_EQ(read_file(c / "private" / "KVT.INI"), "new settings");
    EXPECT_EQ(fs::status(c / "private" / "KVT.INI").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(StagedFile, TheSweepTakesOnlyTemporariesNobodyHolds) {
    TempMachine m;
    auto c = m.map_drive('C', "c");
    // Left by a writer that was killed: no lock on it.
    write_file(c / ".kvt-staged.A.D01.abcdef", "torn");
    // Held by a writer in another process (a lock of another open file counts the same).
    write_file(c / ".kvt-staged.B.D01.ghijkl", "being written");
    const int held = ::open((c / ".kvt-staged.B.D01.ghijkl").c_str(), O_RDONLY);
    // A flock belongs to the open file, not to the process, so the sweep's own attempt on a fresh
    // descriptor meets this lock even though both run in the same process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Not ours, though they look alike.
    write_file(c / ".kvt-stage.C.D01", "x");
    // Has the right prefix but is a directory, whereas the file above is a regular one whose
    // prefix lacks the d.
    fs::create_directories(c / ".kvt-staged.dir");
    // A live writer of this process.
    kvt::StagedFile live("C:\\D.D01");
    write_text(live.handle(), "live");

    // Only A counts: B and the live file are locked, and the other two do not qualify. The live
    // writer must still be able to commit after the sweep.
    EXPECT_EQ(kvt::remove_stale_staged_files("C:\\"), 1);
    EXPECT_FALSE(fs::exists(c / ".kvt-staged.A.D01.abcdef"));
    EXPECT_EQ(read_file(c / ".kvt-staged.B.D01.ghijkl"), "being written");
    EXPECT_TRUE(fs::exists(c / ".kvt-stage.C.D01"));
    EXPECT_TRUE(fs::is_directory(c / ".kvt-staged.dir"));
    ASSERT_TRUE(live.commit());
    EXPECT_EQ(read_file(c / "D.D01"), "live");

    ::close(held);  // the other writer has gone
    // Closing the only descriptor released the lock, so B is now stale as well. An unmapped drive
    // gives 0 instead of an error.
    EXPECT_EQ(kvt::remove_stale_staged_files("C:\\"), 1);
    EXPECT_EQ(kvt::remove_stale_staged_files("Q:\\"), 0);
}

TEST(StagedFile, MovingHandsOverTheTemporary) {
    TempMachine m;
    auto c = m.map_drive('C', "c");
    kvt::StagedFile first("C:\\M.D01");
    write_text(first.handle(), "moved");
    kvt::StagedFile second(std::move(first));
    // The moved-from object must read as closed; if it still owned the temporary, its destructor
    // could remove a file that now belongs to the other.
    EXPECT_FALSE(first.is_open());
    // Moves back into the emptied object, which covers move assignment as well as construction.
    first = std::move(second);
    ASSERT_TRUE(first.commit());
    EXPECT_EQ(read_file(c / "M.D01"), "moved");
    EXPECT_TRUE(staged_in(c).empty());
}

TEST(Files, CreateRefusesAFifoWithoutWaitingForAReader) {
    TempMachine m;
    auto c = m.map_drive('C', "c");
    ASSERT_EQ(::mkfifo((c / "PIPE").c_str(), 0644), 0);
    // A reader that holds the FIFO open: without the refusal the create would open it.
    const int reader = ::open((c / "PIPE").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (kvt::UINT mode : {kvt::OF_CREATE | kvt::OF_WRITE, kvt::OF_CREATE | kvt::OF_READWRITE}) {
        kvt::OFSTRUCT of;
        EXPECT_EQ(kvt::OpenFile("C:\\PIPE", &of, mode), kvt::HFILE_ERROR);
        EXPECT_EQ(of.nErrCode, kvt::dos_error::access_denied);
    }
    ::close(reader);
    // Now nobody reads the FIFO, so a plain open for writing would block and hang the test. The
    // refusal therefore has to come before the open.
    kvt::OFSTRUCT of;
    EXPECT_EQ(kvt::OpenFile("C:\\PIPE", &of, kvt::OF_CREATE | kvt::OF_WRITE), kvt::HFILE_ERROR);
    EXPECT_TRUE(fs::is_fifo(c / "PIPE"));
}

}  // namespace
