// C_INCLUDE on small fixture files, into outputs that already hold data.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "kvtlib1.h"

namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh directory of its own so that fixture names stay short.
class IncludeFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp fills in the X characters in place, so the pattern has to be a writable string;
        // after the call it holds the name of the directory that was made.
        std::string pattern = (fs::temp_directory_path() / "kvtlib1-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // The old directory is saved before the change, because TearDown has to return to it.
        previous_ = fs::current_path();
        fs::current_path(dir_);
    }

    void TearDown() override {
        // Leave the directory before removing it. Otherwise the process would stand in a directory
        // that no longer exists, and the current_path() call in the next SetUp would fail.
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }

    static void write_file(const std::string& name, const std::string& bytes) {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE(out.good());
    }

    static std::string read_file(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Opens `name` for writing with `existing` in it, positioned at `position`.
    static int open_output(const std::string& name, const std::string& existing, off_t position) {
        write_file(name, existing);
        // Without O_TRUNC or O_APPEND the existing bytes stay and writes land at the offset set
        // below, so a test can see both what was overwritten and what was left alone.
        const int fd = ::open(name.c_str(), O_WRONLY);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::lseek(fd, position, SEEK_SET), position);
        return fd;
    }

    // Seeking by 0 from the current offset moves nothing and returns the offset, which tells how
    // far C_INCLUDE advanced the descriptor.
    static off_t position_of(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

    // F_GETFD fails on a closed descriptor, so this shows that C_INCLUDE leaves closing to its
    // caller.
    static bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

  private:
    fs::path dir_;
    fs::path previous_;
};

struct Conversion {
    const char* what;
    std::string input;
    std::string expected;
};

// The cases below take 500 bytes as one read. After k499 the next byte is the last of the first
// read, and after k500 it is the first of the second: in k499 + "\r\n" the CR is byte 500 and the
// LF byte 501.
const std::string k499(499, 'x');
const std::string k500(500, 'x');

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Only a CR directly before an LF is dropped, and the first Ctrl-Z (0x1A) ends the data without
// being copied. Literals are split after \x1a because a following a to f would be read as more hex
// digits. The input that starts with a zero byte gives its length, 6, since it would otherwise end
// at that byte.
const Conversion kConversions[] = {
    {"empty file", "", ""},
    {"CR LF lines", "one\r\ntwo\r\n", "one\ntwo\n"},
    {"LF lines stay", "one\ntwo\n", "one\ntwo\n"},
    {"lone CR stays", "a\rb\r", "a\rb\r"},
    {"CR before CR LF", "a\r\r\nb", "a\r\nb"},
    {"LF CR is not a pair", "a\n\rb", "a\n\rb"},
    {"other bytes unchanged", std::string("\0\x01\x7f\x80\xff\t", 6),
     std::string("\0\x01\x7f\x80\xff\t", 6)},
    {"Ctrl-Z in the middle",
     "abc\x1a"
     "def",
     "abc"},
    {"Ctrl-Z first",
     "\x1a"
     "abc",
     ""},
    {"Ctrl-Z after a lone CR", "abc\r\x1a\r\n", "abc\r"},
    {"Ctrl-Z last of the first read", k499 + "\x1a" + "tail", k499},
    {"Ctrl-Z first of the second read", k500 + "\x1a" + "tail", k500},
    {"CR LF split between reads", k499 + "\r\n" + "y", k499 + "\ny"},
    {"lone CR ends the first read", k499 + "\r" + "z", k499 + "\rz"},
    {"CR CR LF across reads", k499 + "\r\r\n", k499 + "\r\n"},
    {"CR then Ctrl-Z across reads", k499 + "\r\x1a" + "q", k499 + "\r"},
    {"CR at the end of the file", "ab\r", "ab\r"},
    {"many reads", repeat("line\r\n", 300), repeat("line\n", 300)},
};

TEST_F(IncludeFile, ConvertsLineEndsAndStopsAtCtrlZ) {
    const std::string existing = "HEAD:";
    for (const Conversion& c : kConversions) {
        SCOPED_TRACE(c.what);
        write_file("in.txt", c.input);
        const int fd = open_output("out.txt", existing, static_cast<off_t>(existing.size()));
        C_INCLUDE(fd, "in.txt");
        // The offset must grow by the converted length, not the raw one: "one\r\ntwo\r\n" is 10
        // bytes but adds 8, so after the 5 bytes of "HEAD:" the position is 13.
        EXPECT_EQ(position_of(fd), static_cast<off_t>(existing.size() + c.expected.size()));
        EXPECT_TRUE(is_open(fd));
        ::close(fd);
        EXPECT_EQ(read_file("out.txt"), existing + c.expected);
    }
}

TEST_F(IncludeFile, WritesAtTheCurrentPositionOverExistingData) {
    write_file("in.txt", "ab\r\n");
    // The four input bytes become three, "ab\n", which replace "345" and move the offset from 3 to
    // 6. "6789" must survive, so the output may not be truncated either.
    const int fd = open_output("out.txt", "0123456789", 3);
    C_INCLUDE(fd, "in.txt");
    EXPECT_EQ(position_of(fd), 6);
    ::close(fd);
    EXPECT_EQ(read_file("out.txt"), "012ab\n6789");
}

TEST_F(IncludeFile, WritesIntoAPipe) {
    write_file("in.txt", "one\r\ntwo\r\n\x1aignored");
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // A pipe cannot seek, so this works only if the output is written strictly in order. The 8
    // converted bytes fit in the pipe's buffer, so the write does not block although nobody is
    // reading yet.
    C_INCLUDE(ends[1], "in.txt");
    EXPECT_TRUE(is_open(ends[1]));
    ::close(ends[1]);
    std::string got;
    char chunk[64];
    ssize_t n;
    // read returns 0 only when no write end is open, which is why ends[1] is closed first;
    // otherwise this loop would wait forever.
    while ((n = ::read(ends[0], chunk, sizeof chunk)) > 0)
        got.append(chunk, static_cast<size_t>(n));
    ::close(ends[0]);
    EXPECT_EQ(got, "one\ntwo\n");
}

TEST_F(IncludeFile, AFileThatCannotBeReadAddsNothing) {
    fs::create_directory("subdir");
    // A missing file, a directory and an empty name fail in different ways, yet each must leave
    // the offset at 4 and all eight existing bytes in place.
    for (const char* name : {"absent.txt", "subdir", ""}) {
        SCOPED_TRACE(name);
        const int fd = open_output("out.txt", "existing", 4);
        C_INCLUDE(fd, name);
        EXPECT_EQ(position_of(fd), 4);
        EXPECT_TRUE(is_open(fd));
        ::close(fd);
        EXPECT_EQ(read_file("out.txt"), "existing");
    }
}

TEST_F(IncludeFile, ANameOf32CharactersOrMoreIsRefusedNotCut) {
    // A name of exactly KVTLIB1_INCLUDE_NAME_MAX characters is still accepted; one character more
    // is refused.
    const std::string longest(KVTLIB1_INCLUDE_NAME_MAX, 'n');
    const std::string too_long = longest + "x";
    write_file(longest, "short enough");
    // Cutting too_long to fit would open `longest`; it must open nothing at all.
    write_file(too_long, "too long");

    int fd = open_output("out.txt", "", 0);
    C_INCLUDE(fd, longest.c_str());
    ::close(fd);
    EXPECT_EQ(read_file("out.txt"), "short enough");

    // too_long names a file that exists, so an empty output proves a refusal and not just a failed
    // open. The 300-character name has no file and checks a length far past the limit.
    for (const std::string& name : {too_long, std::string(300, 'p')}) {
        fd = open_output("out.txt", "", 0);
        C_INCLUDE(fd, name.c_str());
        EXPECT_EQ(position_of(fd), 0);
        ::close(fd);
        EXPECT_EQ(read_file("out.txt"), "") << name.size() << " characters";
    }
}

TEST_F(IncludeFile, CallsFromSeveralThreadsDoNotMeet) {
    // Files of many reads each, copied at the same time: a buffer shared between calls would
    // mix their bytes.
    constexpr int kThreads = 4;
    std::vector<std::string> expected(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        // Each thread has its own letter, so a stray byte from another thread shows up in the
        // comparison. A file is 500 lines of 42 bytes, 21000 in all, or 42 reads of 500.
        const std::string line = std::string(40, static_cast<char>('a' + t)) + "\r\n";
        write_file("in" + std::to_string(t), repeat(line, 500));
        expected[t] = repeat(std::string(40, static_cast<char>('a' + t)) + "\n", 500);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([t] {
            for (int round = 0; round < 10; ++round) {
                const std::string out = "out" + std::to_string(t);
                // O_TRUNC empties the output in each round, so what is compared at the end is the
                // result of the last one.
                const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                C_INCLUDE(fd, ("in" + std::to_string(t)).c_str());
                ::close(fd);
            }
        });
    }
    // All copies must be finished before the outputs are read.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(read_file("out" + std::to_string(t)), expected[t]) << "thread " << t;
    }
}

}  // namespace
