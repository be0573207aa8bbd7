/*
 * Turns the problems found in an input into console messages that say where they are. A problem
 * carries a byte offset, and the line number is found by reading the file up to it, so no line is
 * counted until a message needs one. start_file must come before the reports of a file and
 * finish_file after them, because the fault count they share decides which problems are printed
 * and which are only counted.
 */
#include "input_problems.h"

#include <algorithm>

namespace kvtprice {

namespace conv = kvt::conversion;

LineLocator::LineLocator(const std::filesystem::path& file)
    : file_(std::fopen(file.c_str(), "rb")) {}

LineLocator::~LineLocator() {
    if (file_) std::fclose(file_);
}

std::uint64_t LineLocator::line_of(std::uint64_t offset) {
    if (!file_) return 0;
    // Rising offsets go on from the last position, so problems in file order cost one pass in all.
    // A smaller offset starts again, and after_cr_ must be reset too, or an LF as the first byte
    // would not count.
    if (offset < position_) {
        std::rewind(file_);
        position_ = 0;
        line_ = 1;
        after_cr_ = false;
    }
    char block[65536];
    while (position_ < offset) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, offset - position_));
        const std::size_t got = std::fread(block, 1, want, file_);
        if (got == 0) return 0;
        for (std::size_t i = 0; i < got; ++i) {
            const char c = block[i];
            // An LF right after a CR adds nothing, so CR LF counts once. The flag is a member
            // because the pair can be split between two blocks or two calls.
            if (c == '\r' || (c == '\n' && !after_cr_)) ++line_;
            after_cr_ = c == '\r';
        }
        position_ += got;
    }
    return line_;
}

namespace {

// Line ends are written as \r and \n, which keeps a message on one line.
std::string shown_text(const std::string& text) {
    std::string shown = "\"";
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            shown += c == '\r' ? "\\r" : "\\n";
        } else {
            shown += c;
        }
    }
    return shown + "\"";
}

}  // namespace

std::string problem_text(const conv::InputProblem& problem) {
    const std::string text = shown_text(problem.text);
    switch (problem.kind) {
        case conv::ProblemKind::header_skipped:
            return "skipped as a header line (--header none reads it as data)";
        case conv::ProblemKind::not_a_number:
            return text + " is not a number";
        case conv::ProblemKind::empty_field:
            return "the field is empty";
        case conv::ProblemKind::bad_date:
            return text + " is not a date in the date format (--date-format)";
        case conv::ProblemKind::inexact_date: {
            std::string hint;
            // Text of digits and spaces with at least one digit gets the hint, as 19940103 does;
            // 1994-01-03 and blank text do not.
            if (problem.text.find_first_not_of("0123456789 ") == std::string::npos &&
                problem.text.find_first_of("0123456789") != std::string::npos)
                hint = "; for YYYYMMDD give --date-format yyyymmdd";
            return text + " is not a date number a price file holds exactly" + hint;
        }
        case conv::ProblemKind::bad_time:
            return text + " is not a time in the time format (--time-format)";
        case conv::ProblemKind::too_large:
            return text + " is too large for its record field";
        case conv::ProblemKind::missing_field:
            return "the line ends after " + std::to_string(problem.field_number) +
                   " fields, before a field that is asked for";
        case conv::ProblemKind::unclosed_quote:
            return "a quote is not closed before the end of the file";
        case conv::ProblemKind::no_such_column:
            return "the header line has no column " + text;
        case conv::ProblemKind::header_too_long:
            return "no line end within the first 10,000 bytes";
    }
    return {};
}

void InputProblems::start_file(const std::filesystem::path& host, const std::string& shown) {
    host_ = host;
    shown_ = shown;
    // Closes the previous file; otherwise offsets of the new one would be looked up in the old.
    lines_.reset();
    faults_ = 0;
}

void InputProblems::report(const conv::InputProblem& problem) {
    const bool fault = problem.kind != conv::ProblemKind::header_skipped;
    // The header note is neither counted nor limited. The eleventh fault returns here, before the
    // file is read for its line.
    if (fault && ++faults_ > shown_per_file) return;
    std::string place;
    if (problem.kind != conv::ProblemKind::no_such_column) {
        if (!lines_) lines_ = std::make_unique<LineLocator>(host_);
        if (const auto line = lines_->line_of(problem.offset))
            place = "line " + std::to_string(line);
        // The text for missing_field already holds the number, with another meaning: the fields
        // that were there.
        if (problem.field_number && problem.kind != conv::ProblemKind::missing_field)
            place += ", field " + std::to_string(problem.field_number);
        if (!place.empty()) place += ": ";
    }
    std::string text = place + problem_text(problem);
    if (problem.kind == conv::ProblemKind::header_skipped) text += ": " + shown_text(problem.text);
    console_.message(shown_, text);
}

// With 13 faults, ten were printed and this says "and 3 more problems"; the result is still 13.
std::uint64_t InputProblems::finish_file() {
    if (faults_ > shown_per_file)
        console_.message(shown_,
                         "and " + std::to_string(faults_ - shown_per_file) + " more problems");
    return faults_;
}

}  // namespace kvtprice
