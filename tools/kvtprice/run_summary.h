// What a kvtprice convert run did, counted file by file, for its last line.
#pragma once

#include <cstdint>
#include <string>

namespace kvtprice {

struct RunSummary {
    std::size_t converted = 0;  // read to the end and written
    std::size_t kept = 0;       // skipped: the output existed and was kept
    std::size_t failed = 0;     // missing, unreadable, not converted, stopped part way or lost data
    std::uint64_t records = 0;  // written to the outputs
    std::uint64_t bytes = 0;

    // "Conversion Finished: 2 files converted, 1 kept, 0 failed; 120 records, 4800 bytes", or
    // "Nothing converted: ..." when no file was.
    std::string line() const;
};

}  // namespace kvtprice
