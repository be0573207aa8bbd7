// kvtprice under faults: the real program killed, interrupted or stopped at a chosen write of its
// price file (the preloaded write-fault shim), held to a file size limit, writing beside another
// copy of itself, and meeting outputs it must not write. Each case checks what stays on disk,
// byte for byte, and what the user is told.
#include <kvt/staged_file.h>
#include <support/temp_machine.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using kvt::test::read_file;
using kvt::test::write_file;

namespace {

struct Fault {
    int at_write = 0;  // the write of the price file before which `signal` is raised; 0: none
    int signal = 0;
    rlim_t file_size_limit = 0;  // 0: none
};

struct Ended {
    bool signaled = false;
    int status = -1;  // the exit status, or the signal that ended the process
    std::string err;
    bool operator==(const Ended&) const = default;
};

// 10,000 daily lines: 400,000 bytes of price file, written in four blocks.
std::string daily_lines(int count, int close) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(900000 + i) + "," + std::to_string(close) + "\r\n";
    return text;
}

class Faults : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kvtprice-faults-XXXXXX";
        root = ::mkdtemp(pattern);
        fs::create_directories(root / "out");
        write_file(root / "a" / "big.txt", daily_lines(10000, 1));
        write_file(root / "b" / "big.txt", daily_lines(12000, 2));
        write_file(root / "small.txt", daily_lines(1, 3));
        // The whole price files of a/big.txt and b/big.txt, made without any fault.
        fs::create_directories(root / "ref-a");
        fs::create_directories(root / "ref-b");
        ASSERT_EQ(run({"--out-dir", "ref-a", "a/big.txt"}).status, 0);
        ASSERT_EQ(run({"--out-dir", "ref-b", "b/big.txt"}).status, 0);
        whole_a = read_file(root / "ref-a" / "big_____.D01");
        whole_b = read_file(root / "ref-b" / "big_____.D01");
        ASSERT_EQ(whole_a.size(), 400000u);
    }
    void TearDown() override { fs::remove_all(root); }

    // Starts `kvtprice convert` (or the subcommand in `args` when it starts with "extract").
    pid_t start(std::vector<std::string> args, Fault fault = {}) {
        if (args.empty() || args[0] != "extract")
            args.insert(args.begin(), {"convert", "--format", "delimited", "--period", "day",
                                       "--field", "date=1", "--field", "close=2"});
        const std::string err = (root / ("err-" + std::to_string(++started) + ".txt")).string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(root.c_str()) != 0) ::_exit(120);
            ::dup2(::open("/dev/null", O_RDONLY), 0);
            ::dup2(::open("/dev/null", O_WRONLY), 1);
            ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            ::setenv("KVT_HOME", (root / "no-machine").c_str(), 1);
            if (fault.signal) {
                ::setenv("LD_PRELOAD", KVT_WRITE_FAULT_SHIM, 1);
                ::setenv("KVT_FAULT_PATH", std::string(kvt::staged_file_prefix).c_str(), 1);
                ::setenv("KVT_FAULT_AT_WRITE", std::to_string(fault.at_write).c_str(), 1);
                ::setenv("KVT_FAULT_SIGNAL", std::to_string(fault.signal).c_str(), 1);
                // A sanitizer build wants its runtime first; the shim comes before it here.
                ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
            }
            if (fault.file_size_limit) {
                ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
                const rlimit limit{fault.file_size_limit, fault.file_size_limit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            std::vector<char*> argv{const_cast<char*>(KVTPRICE_PROGRAM)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(KVTPRICE_PROGRAM, argv.data());
            ::_exit(127);
        }
        err_of[pid] = err;
        return pid;
    }

    // Waits for the process to end (or to stop, with `until_stopped`); a process that takes
    // longer than 30 s is killed and fails the test.
    Ended wait(pid_t pid, bool until_stopped = false) {
        int raw = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (::waitpid(pid, &raw, WNOHANG | (until_stopped ? WUNTRACED : 0)) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &raw, 0);
                ADD_FAILURE() << "kvtprice hung";
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Ended e;
        e.err = read_file(err_of[pid]);
        if (WIFSTOPPED(raw)) {
            e.signaled = true;
            e.status = WSTOPSIG(raw);
        } else if (WIFSIGNALED(raw)) {
            e.signaled = true;
            e.status = WTERMSIG(raw);
        } else {
            e.status = WEXITSTATUS(raw);
        }
        return e;
    }

    Ended run(std::vector<std::string> args, Fault fault = {}) {
        return wait(start(std::move(args), fault));
    }

    std::size_t temporaries(const fs::path& dir) const {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir))
            n += e.path().filename().string().starts_with(kvt::staged_file_prefix);
        return n;
    }

    fs::path root;
    std::string whole_a, whole_b;
    int started = 0;
    std::map<pid_t, std::string> err_of;
};

const std::string old_bytes = "the price file of an earlier run";

TEST_F(Faults, AnInterruptedConversionLeavesTheEarlierOutput) {
    enum class Left { old, whole, none };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool earlier_output;
        Fault fault;
        bool signaled;
        int status;
        std::vector<std::string> told;
        Left left;
        std::size_t temporaries;
    };
    const std::string big = (root / "a" / "big.txt").string();
    const std::string out = (root / "out" / "big_____.D01").string();
    const std::vector<std::string> convert = {"--overwrite", "--out-dir", "out", "a/big.txt"};
    const std::vector<Case> cases = {
        {"no fault", convert, true, {}, false, 0, {"Conversion Finished"}, Left::whole, 0},
        {"SIGKILL at the second write",
         convert,
         true,
         {2, SIGKILL},
         true,
         SIGKILL,
         {},
         Left::old,
         1},
        {"SIGKILL at the last write", convert, true, {4, SIGKILL}, true, SIGKILL, {}, Left::old, 1},
        {"SIGKILL, no earlier output",
         convert,
         false,
         {2, SIGKILL},
         true,
         SIGKILL,
         {},
         Left::none,
         1},
        {"SIGTERM",
         convert,
         true,
         {2, SIGTERM},
         false,
         143,
         {"a/big.txt: SIGTERM: stopped before its end; " + out +
          " keeps what it held before the run"},
         Left::old,
         0},
        {"SIGINT, an input after it",
         {"--overwrite", "--out-dir", "out", "a/big.txt", "small.txt"},
         true,
         {3, SIGINT},
         false,
         130,
         {"SIGINT: stopped before its end",
          "SIGINT: not converted: " + (root / "small.txt").string()},
         Left::old,
         0},
        {"SIGHUP, no earlier output",
         convert,
         false,
         {2, SIGHUP},
         false,
         129,
         {"SIGHUP: stopped before its end; " + out + " was not made"},
         Left::none,
         0},
        {"file size limit",
         convert,
         true,
         {0, 0, 200000},
         false,
         1,
         {"Cannot Write Output file", out + ": not replaced; it is as it was before the run"},
         Left::old,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "out");
        fs::create_directories(root / "out");
        if (c.earlier_output) write_file(out, old_bytes);
        const Ended e = run(c.args, c.fault);
        EXPECT_EQ(e.signaled, c.signaled) << e.err;
        EXPECT_EQ(e.status, c.status) << e.err;
        for (const std::string& text : c.told)
            EXPECT_NE(e.err.find(text), std::string::npos) << e.err;
        switch (c.left) {
            case Left::old:
                EXPECT_TRUE(read_file(out) == old_bytes);
                break;
            case Left::whole:
                EXPECT_TRUE(read_file(out) == whole_a);
                break;
            case Left::none:
                EXPECT_FALSE(fs::exists(out));
                break;
        }
        EXPECT_FALSE(fs::exists(root / "out" / "small___.D01"));
        EXPECT_EQ(temporaries(root / "out"), c.temporaries);
        // The next run into the directory removes what a killed run left, and nothing else,
        // even when it writes nothing there.
        ASSERT_EQ(run({"--keep", "--out-dir", "out", "a/big.txt"}).status, 0);
        EXPECT_EQ(temporaries(root / "out"), 0u);
        if (c.left == Left::old) {
            EXPECT_TRUE(read_file(out) == old_bytes);
        }
    }
}

TEST_F(Faults, AnInterruptedExtractionLeavesTheEarlierOutput) {
    fs::copy_file(root / "ref-a" / "big_____.D01", root / "src_____.D01");
    const std::vector<std::string> extract = {
        "extract", "--start", "0", "--stop", "999999", "src_____.D01", "out/x_______.D01"};
    const fs::path out = root / "out" / "x_______.D01";
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal);
        write_file(out, old_bytes);
        const Ended e = run(extract, {2, signal});
        EXPECT_EQ(e.signaled, signal == SIGKILL) << e.err;
        EXPECT_EQ(e.status, signal == SIGKILL ? SIGKILL : 143) << e.err;
        if (signal == SIGTERM) {
            EXPECT_NE(e.err.find("SIGTERM: stopped before its end; out/x_______.D01 keeps what it "
                                 "held before"),
                      std::string::npos)
                << e.err;
        }
        EXPECT_TRUE(read_file(out) == old_bytes);
    }
    // A whole extraction replaces it and sweeps the temporary the kill left.
    ASSERT_EQ(run(extract).status, 0);
    EXPECT_TRUE(read_file(out) == whole_a);
    EXPECT_EQ(temporaries(root / "out"), 0u);
}

// Two copies writing one price file: each puts a whole file in place, the last rename wins, and
// neither takes the other's temporary when it sweeps the directory.
TEST_F(Faults, TwoRunsIntoOneOutputLeaveOneWholeFile) {
    const std::vector<std::string> a = {"--overwrite", "--out-dir", "out", "a/big.txt"};
    const std::vector<std::string> b = {"--overwrite", "--out-dir", "out", "b/big.txt"};
    const fs::path out = root / "out" / "big_____.D01";

    // A stops in the middle of its file; B runs from start to end meanwhile; then A goes on.
    const pid_t first = start(a, {2, SIGSTOP});
    ASSERT_EQ(wait(first, true), (Ended{true, SIGSTOP, ""}));
    ASSERT_EQ(run(b).status, 0);
    EXPECT_TRUE(read_file(out) == whole_b);
    EXPECT_EQ(temporaries(root / "out"), 1u) << "the stopped run's temporary is still there";
    ::kill(first, SIGCONT);
    const Ended ended = wait(first);
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_TRUE(read_file(out) == whole_a);
    EXPECT_EQ(temporaries(root / "out"), 0u);

    // Both at once, as they come.
    for (int round = 0; round < 5; ++round) {
        const pid_t x = start(a);
        const pid_t y = start(b);
        const Ended ex = wait(x), ey = wait(y);
        EXPECT_EQ(ex.status, 0) << ex.err;
        EXPECT_EQ(ey.status, 0) << ey.err;
        const std::string left = read_file(out);
        EXPECT_TRUE(left == whole_a || left == whole_b)
            << "round " << round << ": a mixed file of " << left.size() << " bytes";
        EXPECT_EQ(temporaries(root / "out"), 0u);
    }
}

// Outputs kvtprice must not write: refused with a message and status 1, with or without
// --overwrite, every file as it was and nothing waiting on a FIFO.
TEST_F(Faults, RefusedOutputs) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> told;
    };
    // An input whose output name is itself: by its own name, or as in.txt when the price file's
    // name is a link to it.
    const std::string ascii = "940101,1\r\n";
    for (const char* dir : {"own", "sym", "hard"}) write_file(root / dir / "IN______.D01", ascii);
    fs::create_symlink("IN______.D01", root / "sym" / "in.txt");
    fs::create_hard_link(root / "hard" / "IN______.D01", root / "hard" / "in.txt");
    fs::rename(root / "ref-a" / "big_____.D01", root / "src_____.D01");
    ASSERT_EQ(::mkfifo((root / "out" / "big_____.D01").c_str(), 0644), 0);
    write_file(root / "STOCKS_2023.csv", daily_lines(2, 23));
    write_file(root / "STOCKS_2024.csv", daily_lines(3, 24));
    const std::string own = "Output File Is The Input File";
    const std::string fifo = "Output Name Is Not A Regular File";
    const std::string both = root.string() +
                             "/STOCKS_2024.csv: gives the output name "
                             "STOCKS_2.D01, as " +
                             root.string() + "/STOCKS_2023.csv does";
    const std::vector<Case> cases = {
        {"input bearing its own output name",
         {"--overwrite", "--out-dir", "own", "own/IN______.D01"},
         {own}},
        {"through a symlink", {"--overwrite", "--out-dir", "sym", "sym/in.txt"}, {own}},
        {"through a hard link", {"--overwrite", "--out-dir", "hard", "hard/in.txt"}, {own}},
        {"FIFO under the output name", {"--overwrite", "--out-dir", "out", "a/big.txt"}, {fifo}},
        {"FIFO, no --overwrite", {"--out-dir", "out", "a/big.txt"}, {fifo}},
        {"extract into a FIFO",
         {"extract", "--start", "0", "--stop", "999999", "src_____.D01", "out/big_____.D01"},
         {fifo}},
        {"two inputs, one output name",
         {"--overwrite", "--out-dir", "stocks", "STOCKS_2023.csv", "STOCKS_2024.csv"},
         {both}},
        {"the same, no --overwrite",
         {"--out-dir", "stocks", "STOCKS_2023.csv", "STOCKS_2024.csv"},
         {both}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "stocks");
        fs::create_directories(root / "stocks");
        const Ended e = run(c.args);
        EXPECT_EQ(e, (Ended{false, 1, e.err}));
        for (const std::string& text : c.told)
            EXPECT_NE(e.err.find(text), std::string::npos) << e.err;
        for (const char* dir : {"own", "sym", "hard"})
            EXPECT_EQ(read_file(root / dir / "IN______.D01"), ascii) << dir;
        EXPECT_TRUE(fs::is_symlink(root / "sym" / "in.txt"));
        EXPECT_TRUE(fs::is_fifo(root / "out" / "big_____.D01"));
        for (const char* dir : {"out", "own", "sym", "hard", "stocks"})
            EXPECT_EQ(temporaries(root / dir), 0u) << dir;
    }
    // Of two inputs of one name, the first one's price file is made, whole.
    write_file(root / "only" / "STOCKS_2023.csv", daily_lines(2, 23));
    fs::create_directories(root / "only-out");
    ASSERT_EQ(run({"--out-dir", "only-out", "only/STOCKS_2023.csv"}).status, 0);
    EXPECT_EQ(read_file(root / "stocks" / "STOCKS_2.D01"),
              read_file(root / "only-out" / "STOCKS_2.D01"));
}

}  // namespace
