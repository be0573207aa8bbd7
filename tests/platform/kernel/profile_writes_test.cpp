// How profile writes land on the host: modes, links, leftovers of killed writers, batches and
// two writers at once.
#include <gtest/gtest.h>
#include <support/temp_machine.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>

namespace fs = std::filesystem;
using kvt::test::read_file;
using kvt::test::TempMachine;
using kvt::test::write_file;

namespace {

struct stat stat_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st;
}

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

class ProfileWrites : public ::testing::Test {
  protected:
    void SetUp() override {
        c_ = machine_.map_drive('C', "c");
        fs::create_directories(windows());
    }
    fs::path windows() const { return c_ / "WINDOWS"; }
    fs::path ini() const { return windows() / "KVT.INI"; }
    static kvt::BOOL put(const char* section, const char* key, const char* value,
                         const char* file = "KVT.INI") {
        return kvt::WritePrivateProfileString(section, key, value, file);
    }
    std::string get(const char* section, const char* key, const char* file = "KVT.INI") {
        char buf[80];
        kvt::GetPrivateProfileString(section, key, "-", buf, sizeof buf, file);
        return buf;
    }
    TempMachine machine_;
    fs::path c_;
};

// Whatever made the file and whatever it is (a plain file, a link, a chain of links, a link to
// nothing yet), a write leaves the text at the final target, owner-only, and the links as links.
TEST_F(ProfileWrites, ModesAndLinksTable) {
    const std::string before = "[Comm]\r\nPassword=31415926535897\r\n";
    const std::string after = "[Comm]\r\nPassword=27182818284590\r\n";
    struct Case {
        const char* name;
        std::function<fs::path()> make;  // gives the file written at last
        const char* value;
        const std::string& expected;
        bool same_inode;  // a write that changes nothing leaves the file itself in place
    } cases[] = {
        {"a copy readable by all is rewritten owner-only",
         [&] {
             write_file(ini(), before);
             fs::permissions(ini(), fs::perms(0644));
             return ini();
         },
         "27182818284590", after, false},
        {"a write that changes nothing keeps the file but not its mode",
         [&] {
             write_file(ini(), before);
             fs::permissions(ini(), fs::perms(0664));
             return ini();
         },
         "31415926535897", before, true},
        {"a link is written through to its target",
         [&] {
             fs::path target = c_ / "shared" / "kvt.ini";
             write_file(target, before);
             fs::permissions(target, fs::perms(0644));
             fs::create_symlink(target, ini());
             return target;
         },
         "27182818284590", after, false},
        {"a chain of relative links",
         [&] {
             write_file(c_ / "shared" / "real.ini", before);
             fs::create_symlink("real.ini", c_ / "shared" / "step.ini");
             fs::create_symlink("../shared/step.ini", ini());
             return c_ / "shared" / "real.ini";
         },
         "27182818284590", after, false},
        {"a link to a file not there yet makes it",
         [&] {
             fs::create_directories(c_ / "shared");
             fs::create_symlink(c_ / "shared" / "new.ini", ini());
             return c_ / "shared" / "new.ini";
         },
         "27182818284590", after, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        fs::remove_all(c_);
        fs::create_directories(windows());
        const fs::path target = tc.make();
        const bool was_link = fs::is_symlink(fs::symlink_status(ini()));
        const ino_t inode_before = fs::exists(target) ? stat_of(target).st_ino : 0;

        EXPECT_TRUE(put("Comm", "Password", tc.value));

        EXPECT_EQ(read_file(target), tc.expected);
        EXPECT_EQ(stat_of(target).st_mode & 07777, 0600u);
        EXPECT_EQ(fs::is_symlink(fs::symlink_status(ini())), was_link);
        EXPECT_EQ(stat_of(target).st_ino == inode_before, tc.same_inode);
        // No temporary is left, neither beside the link nor beside the target.
        for (const fs::path& dir : {windows(), target.parent_path()})
            for (const auto& name : names_in(dir))
                EXPECT_TRUE(name[0] != '.' || name.ends_with(".lock")) << name;
        EXPECT_TRUE(
            fs::exists(target.parent_path() / ("." + target.filename().string() + ".lock")));
    }
}

// A writer killed between making its temporary and renaming it leaves ".KVT.INI.XXXXXX"; the
// next write of that file removes it, and nothing else.
TEST_F(ProfileWrites, LeftoversOfAKilledWriterGoAtTheNextWrite) {
    write_file(ini(), "[KVT]\r\nInstalled=Y\r\n");
    const std::set<std::string> not_ours{"KVT.INI",          ".KVT.INI.lock",   ".KVT.INI.Ab3dE",
                                         ".KVT.INI.Ab3dEf7", ".WIN.INI.Ab3dEf", "KVT.INI.Ab3dEf",
                                         ".KVT.INI.Ab-dEf"};
    for (const auto& name : not_ours)
        if (name != "KVT.INI") write_file(windows() / name, "x");
    for (const bool changes : {false, true}) {
        SCOPED_TRACE(changes ? "a write that changes the file" : "a write that changes nothing");
        write_file(windows() / ".KVT.INI.Ab3dEf", "[KVT]\r\nInst");
        write_file(windows() / ".KVT.INI.zzzzz9", "");
        EXPECT_TRUE(put("KVT", "Installed", changes ? "N" : "Y"));
        EXPECT_EQ(names_in(windows()), not_ours);
    }
    EXPECT_EQ(read_file(ini()), "[KVT]\r\nInstalled=N\r\n");
}

// A batch writes each file once at its commit, with the bytes the same writes make one by one.
TEST_F(ProfileWrites, ABatchLandsAsOneWithTheBytesOfSingleWrites) {
    const std::string start = "; kept\r\n[KVT]\r\nInstalled=N\r\nOld=1\r\n";
    auto writes = [](const char* ini) {
        put("KVT", "Installed", "Y", ini);
        put("Products", "Vortane", "Y", ini);
        put("KVT", "Old", nullptr, ini);
        put("Comm", "Password", "27182818284590", ini);
        put("Gone", "x", "1", ini);
        put("Gone", nullptr, nullptr, ini);
        put("kvt", "INSTALLED", "Y", ini);
        put("fonts", "Bitstream Swiss Bold ac000wad", "ac000wad.fon", "WIN.INI");
    };
    write_file(windows() / "ONE.INI", start);
    writes("ONE.INI");
    const std::string one_by_one = read_file(windows() / "ONE.INI");
    fs::remove(windows() / "WIN.INI");

    write_file(ini(), start);
    {
        kvt::ProfileBatch batch;
        writes("KVT.INI");
        EXPECT_EQ(read_file(ini()), start);  // nothing on disk yet
        EXPECT_FALSE(fs::exists(windows() / "WIN.INI"));
        EXPECT_EQ(get("Products", "Vortane"), "Y");  // but the program reads what it wrote
        EXPECT_EQ(get("KVT", "Old"), "-");
        ASSERT_TRUE(batch.commit());
    }
    EXPECT_EQ(read_file(ini()), one_by_one);
    EXPECT_EQ(read_file(windows() / "WIN.INI"),
              "[fonts]\r\nBitstream Swiss Bold ac000wad=ac000wad.fon\r\n");

    // A batch given up before its commit leaves the file as it was.
    {
        kvt::ProfileBatch batch;
        put("KVT", "Installed", "N");
    }
    EXPECT_EQ(read_file(ini()), one_by_one);
    EXPECT_EQ(get("KVT", "Installed"), "Y");
    EXPECT_TRUE(put("KVT", "After", "1"));  // and writes go straight to disk again
    EXPECT_EQ(get("KVT", "After"), "1");
}

TEST_F(ProfileWrites, AFailedCommitNamesTheFileAndWhyAndLeavesTheRest) {
    write_file(windows() / "WIN.INI", "[fonts]\r\n");
    fs::create_symlink(c_ / "gone" / "KVT.INI", ini());  // its directory does not exist
    kvt::ProfileBatch batch;
    put("KVT", "Installed", "Y");
    put("fonts", "x", "y", "WIN.INI");
    EXPECT_FALSE(batch.commit());
    EXPECT_EQ(batch.failed_file(), "KVT.INI");
    EXPECT_EQ(batch.reason(), "No such file or directory");
    EXPECT_EQ(read_file(windows() / "WIN.INI"), "[fonts]\r\n");
}

// Two processes writing the same file at once: every key of both is there at the end.
TEST_F(ProfileWrites, TwoWritersAtOnceLoseNothing) {
    constexpr int keys = 150;
    write_file(ini(), "[KVT]\r\nInstalled=Y\r\n");
    auto writer = [&](char who, bool batched) {
        pid_t pid = ::fork();
        if (pid != 0) return pid;
        for (int i = 0; i < keys; ++i) {
            const std::string key = std::string(1, who) + std::to_string(i);
            if (batched) {
                kvt::ProfileBatch batch;
                put("Both", key.c_str(), "1");
                put(std::string(1, who).c_str(), key.c_str(), "1");
                if (!batch.commit()) ::_exit(1);
            } else if (!put("Both", key.c_str(), "1") ||
                       !put(std::string(1, who).c_str(), key.c_str(), "1")) {
                ::_exit(1);
            }
        }
        ::_exit(0);
    };
    const pid_t a = writer('A', false);
    const pid_t b = writer('B', true);
    for (pid_t pid : {a, b}) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int missing = 0;
    for (const char* who : {"A", "B"})
        for (int i = 0; i < keys; ++i) {
            const std::string key = who + std::to_string(i);
            missing += get("Both", key.c_str()) != "1";
            missing += get(who, key.c_str()) != "1";
        }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(get("KVT", "Installed"), "Y");
}

}  // namespace
