// kvtprice's reading of Computrac price directories as vendors ship them: items found in
// MASTER, EMASTER and XMASTER, their layout from a .DOP name list when there is one and from
// their number of fields otherwise, the header record of each data file skipped, and outputs
// named after the data file or the item's symbol.
#pragma once

#include <kvt/conversion/conversion_run.h>
#include <kvt/conversion/price_directory.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvtprice {

enum class NameBy { data_file, symbol };

// The base of a price file named after a symbol, by the family's rule: at most 8 characters,
// "_" for each character a file name should not hold (anything but letters, digits, "-" and
// "_"), filled with "_" to 8.
std::string symbol_file_base(std::string_view symbol);

// How an item is laid out, whatever names its output.
struct ItemLayout {
    kvt::conversion::PeriodKind kind = kvt::conversion::PeriodKind::none;
    std::uint16_t multiplier = 1;
    std::uint16_t record_length = 0;
    std::vector<kvt::conversion::FieldSpan> fields;
};

// "daily", "weekly", "monthly", "quarterly", "yearly", "5-minute"; "letter X" for another.
std::string period_words(const kvt::conversion::DirectoryItem& item);

// How a data file starts: with a header record or not, and its length. The files vendors ship
// start with one (its first bytes count the records); files written to the family's own rules
// do not. A header's first field never reads as a date.
struct DataFileStart {
    bool header = true;
    long length = -1;  // -1: the file cannot be opened
};
DataFileStart data_file_start(const std::string& dos_name,
                              const std::vector<kvt::conversion::FieldSpan>& fields,
                              std::uint16_t record_length);

class PriceDirectoryItems {
  public:
    explicit PriceDirectoryItems(NameBy name_by = NameBy::data_file) : name_by_(name_by) {}

    // The directory files of a DOS directory ("Z:\"), read once.
    const kvt::conversion::PriceDirectory& directory(const std::string& dos_directory);
    // Forgets what was read: the DOS names of host directories change from batch to batch.
    void forget() { directories_.clear(); }

    // The layout of an item of the directory: its .DOP name list when one lies beside the data
    // file, its number of fields otherwise. Nothing, with why(), when neither tells one.
    std::optional<ItemLayout> layout(const std::string& dos_directory,
                                     const kvt::conversion::DirectoryItem& item);

    // How the engine converts the data file `dos_name` (its item number from its name, its
    // entry from the directory it lies in). Nothing, with why(), when it cannot.
    std::optional<kvt::conversion::ComputracItemPlan> plan(const std::string& dos_name);

    // As plan(), for the items of one run in turn (`input` tells them apart as the user named
    // them): an item whose output name an earlier item took is not converted over it (why()
    // names that item).
    std::optional<kvt::conversion::ComputracItemPlan> plan_for_run(const std::string& dos_name,
                                                                   const std::string& input);

    const std::string& why() const { return why_; }
    // Said of the last item planned, though it converts: a part record at the end of its file.
    const std::string& note() const { return note_; }

  private:
    NameBy name_by_;
    std::map<std::string, kvt::conversion::PriceDirectory> directories_;
    std::map<std::string, std::string> outputs_;  // output (upper case) -> the item that makes it
    std::string why_;
    std::string note_;
};

// The data files of every item of a host directory, in item order, as host paths. Items whose
// data file is not there and directory files that cannot be read are told to `tell` and
// counted in `failures`.
std::vector<std::filesystem::path> item_files_of(
    const std::filesystem::path& host_directory,
    const std::function<void(const std::string& subject, const std::string& text)>& tell,
    std::size_t& failures);

}  // namespace kvtprice
