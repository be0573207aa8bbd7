// _PERROR and _PRINTF take the console diagnostics of a program and must let none through.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "kvtlib1.h"

namespace {

// Catches whatever reaches standard output and standard error while `body` runs.
template <typename Body>
std::string console_output_of(Body body) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    const int sink = ::fileno(file);
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved_out = ::dup(1);
    const int saved_err = ::dup(2);
    ::dup2(sink, 1);
    ::dup2(sink, 2);
    body();
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(saved_out, 1);
    ::dup2(saved_err, 2);
    ::close(saved_out);
    ::close(saved_err);
    std::string got;
    char chunk[256];
    ssize_t n;
    ::lseek(sink, 0, SEEK_SET);
    while ((n = ::read(sink, chunk, sizeof chunk)) > 0) got.append(chunk, static_cast<size_t>(n));
    std::fclose(file);
    return got;
}

TEST(Console, PerrorAndPrintfWriteNothing) {
    // The catcher itself must see output, or an empty result would prove nothing.
    EXPECT_EQ(console_output_of([] {
                  std::printf("seen");
                  std::fflush(stdout);
                  std::fprintf(stderr, "too");
              }),
              "seentoo");

    EXPECT_EQ(console_output_of([] {
                  _PERROR("Floating Point Error");
                  _PRINTF("%s %d %f\n", "value", 42, 1.5);
                  _PRINTF("plain text\n");
              }),
              "");
}

}  // namespace
