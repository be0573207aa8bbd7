/*
 * Writes messages, questions and the progress bar to standard error and result lines to standard
 * output, so that the bar's unfinished line never runs into other text. draw_bar sets bar_shown_,
 * and message, result and ask call clear_bar before they print. A run calls start_progress, then
 * progress repeatedly, then end_progress; before the start, progress draws nothing.
 */
#include "console.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace kvtprice {

namespace {
// Runs smaller than this finish before a bar would be worth reading.
constexpr std::uint64_t progress_threshold = 4u << 20;
constexpr int bar_width = 30;  // the line stays within 80 columns
}  // namespace

Console::Console() : interactive_(::isatty(0) && ::isatty(2)) {}

void Console::message(std::string_view subject, std::string_view text) {
    clear_bar();
    std::string line = "kvtprice: ";
    if (!subject.empty()) {
        line += subject;
        line += ": ";
    }
    line += text;
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

void Console::result(std::string_view line) {
    if (quiet_) return;
    clear_bar();
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Standard output may be buffered, so flushing keeps this line ahead of later messages and
    // bars.
    std::fflush(stdout);
}

bool Console::ask(std::string_view subject, std::string_view question) {
    clear_bar();
    // The views need not end in a null, so the precision passes their lengths.
    std::fprintf(stderr, "kvtprice: %.*s: %.*s [y/N] ", static_cast<int>(subject.size()),
                 subject.data(), static_cast<int>(question.size()), question.data());
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        std::fputc('\n', stderr);  // cut short (end of input, a signal): end the question's line
        return false;
    }
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

void Console::start_progress(std::uint64_t total_bytes) {
    total_ = total_bytes;
    // Standard input is not tested: a run fed from a pipe can still show a bar.
    bar_wanted_ = !quiet_ && ::isatty(2) && total_bytes >= progress_threshold;
    started_ = std::chrono::steady_clock::now();
    last_draw_ = {};
}

void Console::progress(std::uint64_t done_bytes) {
    if (!bar_wanted_) return;
    const auto now = std::chrono::steady_clock::now();
    // The limit holds only while a bar is shown; after a message clears it, the next call redraws
    // at once.
    if (bar_shown_ && now - last_draw_ < std::chrono::milliseconds(100)) return;
    last_draw_ = now;
    draw_bar(done_bytes);
}

void Console::end_progress() {
    clear_bar();
    bar_wanted_ = false;
}

void Console::clear_bar() {
    if (!bar_shown_) return;
    std::fputs("\r\033[K", stderr);
    bar_shown_ = false;
}

void Console::draw_bar(std::uint64_t done) {
    // Keeps the unsigned total_ - done below from wrapping and the bar from overflowing its width.
    if (done > total_) done = total_;
    // Multiplies before dividing: 4 of 10 MB gives 4 * 30 / 10 = 12 marks. A zero total counts as
    // full.
    const int filled = total_ ? static_cast<int>(done * bar_width / total_) : bar_width;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(bar_width, '.');
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    // The first moments of a run (opening, the first chunk) say little about its pace.
    const double rate = seconds >= 0.5 ? done / seconds : 0;  // bytes a second
    std::string left = "--:--";
    if (rate > 0) {
        // Rounds to whole seconds: 150 MB left at 2 MB/s is 75, shown as 1:15.
        const auto s = static_cast<unsigned long long>((total_ - done) / rate + 0.5);
        char text[32];
        std::snprintf(text, sizeof text, "%llu:%02llu", s / 60, s % 60);
        left = text;
    }
    std::fprintf(stderr, "\r[%s] %5.1f of %.1f MB  %5.1f MB/s  %s left", bar.c_str(),
                 done / 1048576.0, total_ / 1048576.0, rate / 1048576.0, left.c_str());
    std::fflush(stderr);
    bar_shown_ = true;
}

}  // namespace kvtprice
