// Price files made in tests for charts, and kvtprice run on them.
#pragma once

#include "kvtprice_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace chart_test {

struct Day {
    std::int32_t date;
    float open, high, low, close, volume;
};

inline void put_single(std::string& bytes, std::size_t at, float value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// A daily price file of these days.
inline void write_daily(const std::filesystem::path& path, const std::vector<Day>& days) {
    std::string bytes(days.size() * 40, '\0');
    for (std::size_t i = 0; i < days.size(); ++i) {
        const Day& d = days[i];
        const float fields[] = {
            static_cast<float>(d.date), d.open, d.high, d.low, d.close, d.volume};
        for (std::size_t f = 0; f < std::size(fields); ++f)
            put_single(bytes, i * 40 + f * 4, fields[f]);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

// The family's number of a calendar day: (year - 1900) * 10000 + month * 100 + day.
inline std::int32_t family_date(std::chrono::sys_days day) {
    const std::chrono::year_month_day ymd{day};
    return (static_cast<int>(ymd.year()) - 1900) * 10000 +
           static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
           static_cast<int>(static_cast<unsigned>(ymd.day()));
}

// `count` calendar days from `first` on, each opening where the last closed and closing `step`
// higher.
inline std::vector<Day> rising_days(
    int count, std::chrono::sys_days first = std::chrono::sys_days{std::chrono::year{1994} / 3 / 1},
    float start = 100, float step = 1) {
    std::vector<Day> days;
    for (int i = 0; i < count; ++i) {
        const float open = start + step * i;
        days.push_back({family_date(first + std::chrono::days{i}), open, open + 1.5f * step,
                        open - 0.5f * step, open + step, 1000.0f + i});
    }
    return days;
}

using kvtprice_test::Outcome;
using kvtprice_test::slurp;
// Runs kvtprice in `dir` with standard output and error to files.
inline Outcome run_kvtprice(const std::filesystem::path& dir, const std::string& args) {
    return kvtprice_test::run_kvtprice(dir, args);
}
inline std::string quoted(const std::string& text) {
    return kvtprice_test::shell_quoted(text);
}

}  // namespace chart_test
