// What convert says about the fields of an input that do not read: the first few, each with
// its line, then how many more; and the header line it skipped.
#pragma once

#include "console.h"

#include <kvt/conversion/delimited_reading.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace kvtprice {

// Finds the line (from 1) of a byte offset in a file, reading it forward from where it last
// looked. A CR, an LF and a CR LF pair each end a line.
class LineLocator {
  public:
    explicit LineLocator(const std::filesystem::path& file);
    ~LineLocator();
    LineLocator(const LineLocator&) = delete;
    LineLocator& operator=(const LineLocator&) = delete;

    // 0 when the file cannot be read that far.
    std::uint64_t line_of(std::uint64_t offset);

  private:
    std::FILE* file_ = nullptr;
    std::uint64_t position_ = 0;
    std::uint64_t line_ = 1;
    bool after_cr_ = false;
};

class InputProblems {
  public:
    static constexpr std::size_t shown_per_file = 10;

    explicit InputProblems(Console& console) : console_(console) {}

    // Problems from now on concern `host` (its text for messages: `shown`).
    void start_file(const std::filesystem::path& host, const std::string& shown);
    void report(const kvt::conversion::InputProblem& problem);
    // The faults of the file (the header note is none); says how many were not shown.
    std::uint64_t finish_file();

  private:
    Console& console_;
    std::filesystem::path host_;
    std::string shown_;
    std::unique_ptr<LineLocator> lines_;  // opened at the first problem of a file
    std::uint64_t faults_ = 0;
};

// The text of a problem, without its place.
std::string problem_text(const kvt::conversion::InputProblem& problem);

}  // namespace kvtprice
