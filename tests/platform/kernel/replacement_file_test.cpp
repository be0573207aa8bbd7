// The one writer of whole host files that profiles, staged files and desktop files share.
#include <gtest/gtest.h>
#include <kvt/replacement_file.h>
#include <support/temp_machine.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using kvt::host::ReplacementFile;
using kvt::test::TempMachine;

namespace {

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool starts_with_dot_t(std::string_view name) {
    return name.starts_with(".t.");
}

TEST(ReplacementFile, CommitPutsTheWholeFileInPlaceWithItsModeWhateverTheUmask) {
    TempMachine m;
    const fs::path dir = m.root() / "d";
    fs::create_directories(dir);
    std::ofstream(dir / "t") << "old";
    const mode_t old_mask = ::umask(0277);  // would leave the owner only reading
    ReplacementFile temp(dir, ".t.", 0666);
    ::umask(old_mask);
    ASSERT_TRUE(temp.is_open()) << temp.error();
    EXPECT_EQ(temp.path().filename().string().size(), 9u);  // ".t." and six characters
    EXPECT_EQ(temp.write_all("new bytes"), 0);
    EXPECT_EQ(read_text(dir / "t"), "old");  // untouched until the rename
    EXPECT_EQ(temp.set_mode(0644), 0);
    EXPECT_EQ(temp.commit(dir / "t"), 0);
    EXPECT_EQ(read_text(dir / "t"), "new bytes");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "t").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"t"});
}

TEST(ReplacementFile, AFailedRenameOrADiscardLeavesTheOldFileAndNoTemporary) {
    TempMachine m;
    const fs::path dir = m.root() / "d";
    fs::create_directories(dir / "t" / "inside");  // a directory that is not empty holds the name
    {
        ReplacementFile temp(dir, ".t.", 0600);
        ASSERT_EQ(temp.write_all("x"), 0);
        EXPECT_NE(temp.commit(dir / "t"), 0);
        EXPECT_TRUE(fs::is_directory(dir / "t" / "inside"));
        EXPECT_EQ(names_in(dir), std::vector<std::string>{"t"});
    }
    {
        ReplacementFile moved;
        {
            ReplacementFile temp(dir, ".t.", 0600);
            moved = std::move(temp);
        }  // the moved-from object goes first and takes nothing with it
        ASSERT_TRUE(moved.is_open());
        EXPECT_TRUE(fs::exists(moved.path()));
        EXPECT_EQ(moved.write_all("still open"), 0);
    }  // dropped uncommitted
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"t"});
}

// Two other processes: one killed while its temporary is open, one alive and writing. The sweep
// takes the first's temporary only.
TEST(ReplacementFile, TheSweepTakesOnlyTemporariesOfWritersThatAreGone) {
    TempMachine m;
    const fs::path dir = m.root() / "d";
    fs::create_directories(dir);
    std::ofstream(dir / ".t.notmine") << "left alone: its lock is free but the name is not ours";

    auto writer = [&](int ready_fd) {
        ReplacementFile temp(dir, ".t.", 0600);
        char ok = temp.is_open() ? 'y' : 'n';
        (void)!::write(ready_fd, &ok, 1);
        ::pause();  // until killed
        _exit(0);
    };
    pid_t pids[2];
    for (pid_t& pid : pids) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) writer(ready[1]);
        char ok = 0;
        ASSERT_EQ(::read(ready[0], &ok, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        ASSERT_EQ(ok, 'y');
    }
    ::kill(pids[0], SIGKILL);
    ::waitpid(pids[0], nullptr, 0);

    std::vector<fs::path> removed;
    const auto is_ours = [](std::string_view name) {
        return starts_with_dot_t(name) && name.size() == 9;
    };
    EXPECT_EQ(kvt::host::remove_stale_temporaries(dir, is_ours,
                                                  [&](const fs::path& p) { removed.push_back(p); }),
              1);
    EXPECT_EQ(removed.size(), 1u);
    EXPECT_EQ(names_in(dir).size(), 2u);  // the live writer's temporary and the stranger

    ::kill(pids[1], SIGKILL);
    ::waitpid(pids[1], nullptr, 0);
    EXPECT_EQ(kvt::host::remove_stale_temporaries(dir, is_ours), 1);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{".t.notmine"});
}

}  // namespace
