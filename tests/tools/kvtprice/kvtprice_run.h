// kvtprice run as a user runs it: a shell command in a scratch directory, with its standard
// output and error kept in files there.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace kvtprice_test {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// `text` as one word of a shell command.
inline std::string shell_quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `kvtprice ARGS` in `dir` with standard input from `input`; KVT_HOME is `home` when one
// is given, as the caller's environment has it otherwise.
inline Outcome run_kvtprice(const std::filesystem::path& dir, const std::string& args,
                            const std::optional<std::filesystem::path>& home = std::nullopt,
                            const std::string& input = "/dev/null") {
    std::string command = "cd " + shell_quoted(dir.string()) + " && ";
    if (home) command += "KVT_HOME=" + shell_quoted(home->string()) + " ";
    command +=
        shell_quoted(KVTPRICE_PROGRAM) + " " + args + " >out.txt 2>err.txt <" + shell_quoted(input);
    Outcome o;
    const int raw = std::system(command.c_str());
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = slurp(dir / "out.txt");
    o.err = slurp(dir / "err.txt");
    return o;
}

// A fresh directory under /tmp for each test, removed after it.
class ScratchDirectory : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kvtprice-test-XXXXXX";
        root = ::mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path root;
};

}  // namespace kvtprice_test
