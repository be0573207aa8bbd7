// The subcommands of kvtprice. Each returns the exit status: 0 when everything was done, 1 when
// a file failed or was skipped for an error. A UsageError stands for status 2.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvtprice {

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ConvertOptions {
    std::string format;                 // delimited, fixed, computrac
    std::optional<std::string> period;  // day, minute, tick
    std::optional<unsigned> per;
    std::optional<unsigned> record_length;
    std::optional<std::string> delimiter;
    std::vector<std::string> fields;  // NAME=SPEC
    // Delimited input as people export it.
    std::string header = "auto";             // auto, skip, none
    std::optional<std::string> date_format;  // yymmdd, yyyymmdd, iso, mdy, dmy
    std::optional<std::string> time_format;  // hhmm, hh:mm, hh:mm:ss
    std::optional<std::string> decimal;      // . or ,
    bool lenient = false;
    std::optional<std::string> output;  // the price file of the one input ("-": standard input)
    std::string out_dir = ".";
    bool overwrite = false;
    bool keep = false;
    bool dry_run = false;          // list input -> output, kind and period; write nothing
    bool quiet = false;            // errors only
    std::optional<unsigned> jobs;  // threads per file; 1 is the stepped run of the data manager
    std::string name_by = "file";  // computrac: file (the data file's name) or symbol
    std::vector<std::string> files;
};
int run_convert(const ConvertOptions& options);

struct ExtractOptions {
    std::string start;  // YYMMDD (the family's date number) or YYYY-MM-DD
    std::string stop;
    std::string input;
    std::string output;
};
int run_extract(const ExtractOptions& options);

struct DumpOptions {
    std::optional<std::string> kind;  // day, minute, tick
    std::string format = "csv";       // csv, json
    bool iso_dates = false;           // dates as 1994-01-03, times as 15:30
    std::string file;
};
int run_dump(const DumpOptions& options);

struct ListOptions {
    std::string directory;
};
// One CSV line per item of a Computrac price directory.
int run_list(const ListOptions& options);

// Makes what is missing of the default machine and prints the host directory of its data
// directory (DataDir of KVT.INI).
int run_data_dir();

}  // namespace kvtprice
