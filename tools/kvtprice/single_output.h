// convert --output NAME: the one input's price file made in a private directory beside NAME and
// renamed onto it when whole, so NAME is never a torn file; and standard input ("-") kept in
// that directory for the engine, which reads files. A directory left by a killed run is
// removed by the next run into the same place.
#pragma once

#include "console.h"

#include <filesystem>
#include <optional>

namespace kvtprice {

class SingleOutput {
  public:
    // Makes the private directory; nothing when it cannot be made (a message says why).
    static std::optional<SingleOutput> make(const std::filesystem::path& output, Console& console);
    ~SingleOutput();
    SingleOutput(SingleOutput&& other) noexcept;
    SingleOutput& operator=(SingleOutput&&) = delete;

    const std::filesystem::path& output() const { return output_; }
    const std::filesystem::path& work_dir() const { return work_; }

    // Copies standard input into the private directory; its path, or nothing after a read or
    // write error, or when a signal asks to stop (a message says which).
    std::optional<std::filesystem::path> take_standard_input(Console& console);
    // Renames the price file the engine made onto the output; false (a message says why) when
    // that fails.
    bool place(const std::filesystem::path& made, Console& console);

  private:
    SingleOutput(std::filesystem::path output, std::filesystem::path work, int lock)
        : output_(std::move(output)), work_(std::move(work)), lock_(lock) {}

    std::filesystem::path output_;
    std::filesystem::path work_;  // empty once moved from
    int lock_ = -1;               // holds the directory's advisory lock while the run lives
};

}  // namespace kvtprice
