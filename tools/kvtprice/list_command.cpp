// kvtprice list: the items of a Computrac price directory as CSV.
#include "commands.h"
#include "console.h"
#include "host_drives.h"
#include "price_directories.h"

#include <kvt/conversion/dos_names.h>
#include <kvt/conversion/messages.h>
#include <kvt/kernel.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
namespace conv = kvt::conversion;

namespace kvtprice {

namespace {

// A field as CSV writes it: in double quotes when it holds a comma, a quote or a line end.
// Other control characters have no business in a name and show as "?".
std::string csv_field(std::string_view text) {
    std::string out;
    bool quote = false;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ',' || c == '"') quote = true;
        if (u < 0x20 || u == 0x7F) c = '?';
        out += c;
        if (c == '"') out += '"';
    }
    return quote ? "\"" + out + "\"" : out;
}

// The family's date number (YYMMDD, 1YYMMDD from 2000 on) as YYYY-MM-DD; a number that is no
// date stays as it is, and 0 (unknown) is empty.
std::string iso_date(std::uint32_t number) {
    if (number == 0) return {};
    const unsigned year = 1900 + number / 10000;
    const unsigned month = number / 100 % 100;
    const unsigned day = number % 100;
    if (month < 1 || month > 12 || day < 1 || day > 31 || year > 9999)
        return std::to_string(number);
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", year, month, day);
    return text;
}

// Data records in the file after its header record, if it has one; nothing when the file
// cannot be opened.
std::optional<std::uint64_t> record_count(const std::string& dos_path, const ItemLayout& layout) {
    const DataFileStart start = data_file_start(dos_path, layout.fields, layout.record_length);
    if (start.length < 0) return std::nullopt;
    const auto records = static_cast<std::uint64_t>(start.length) / layout.record_length;
    return start.header && records > 0 ? records - 1 : records;
}

}  // namespace

int run_list(const ListOptions& options) {
    kvt::reset_machine();
    Console console;
    std::error_code ec;
    if (!fs::is_directory(options.directory, ec)) {
        console.message(options.directory, "is not a directory");
        return 1;
    }
    HostDrives drives;
    const auto dos = drives.directory(options.directory);
    if (!dos) {
        console.message(options.directory, "cannot be reached by a DOS name");
        return 1;
    }
    PriceDirectoryItems items;
    const conv::PriceDirectory& listing = items.directory(*dos);
    bool failed = false;
    for (const std::string& problem : listing.problems) {
        console.message(options.directory, problem);
        failed = true;
    }
    if (!listing.has_master && listing.items.empty()) {
        console.message(options.directory,
                        conv::message_text(conv::message::cannot_find_master_file));
        return 1;
    }
    std::string out = "number,symbol,long_name,period,first_date,last_date,records,data_file\n";
    for (const conv::DirectoryItem& item : listing.items) {
        std::string records;
        const std::string data = conv::join_dos_path(*dos, item.data_file());
        const auto host_data = (fs::path(options.directory) / item.data_file()).string();
        if (auto layout = items.layout(*dos, item)) {
            if (auto count = record_count(data, *layout)) {
                records = std::to_string(*count);
            } else {
                console.message(host_data, conv::message_text(conv::message::cannot_find_file));
                failed = true;
            }
        } else {
            console.message(host_data, items.why());
            failed = true;
        }
        out += std::to_string(item.number) + ',' + csv_field(item.symbol) + ',' +
               csv_field(item.name) + ',' + csv_field(period_words(item)) + ',' +
               iso_date(item.first_date) + ',' + iso_date(item.last_date) + ',' + records + ',' +
               item.data_file() + '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return failed ? 1 : 0;
}

}  // namespace kvtprice
