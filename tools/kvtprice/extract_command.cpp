// kvtprice extract: the date-range extraction on host paths.
#include "commands.h"
#include "console.h"
#include "host_drives.h"

#include <kvt/conversion/ascii_number.h>
#include <kvt/conversion/delimited_reading.h>
#include <kvt/conversion/extraction.h>
#include <kvt/conversion/messages.h>
#include <kvt/interrupts.h>
#include <kvt/kernel.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
namespace conv = kvt::conversion;

namespace kvtprice {

namespace {

// A date as the family's number (YYMMDD, 1YYMMDD from 2000: an optional sign and up to 7
// digits) or as YYYY-MM-DD; the text of its number.
std::string date_number_text(const std::string& text, const char* option) {
    // The length test holds the ISO form to its full ten characters; anything else falls to the
    // digit check.
    if (auto iso = conv::read_date(text, conv::DateFormat::iso); iso.value && text.size() == 10)
        return std::to_string(static_cast<long>(*iso.value));
    // A sign is left out of the count: "-940315" has 6 digits, a lone "+" has 0 and is refused.
    // Only the shape is checked, so 991399 passes although it is no calendar date.
    std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    const std::size_t digits = text.size() - i;
    bool ok = digits >= 1 && digits <= 7;
    for (; ok && i < text.size(); ++i) ok = conv::detail::is_digit(text[i]);
    if (!ok)
        throw UsageError(std::string(option) + ": " + text +
                         " is not a date (YYMMDD, or YYYY-MM-DD from 1900-01-01 to 2099-12-31)");
    return text;
}

}  // namespace

// Both dates are checked first, so a mistyped one throws before the machine is reset or a drive
// mapped.
int run_extract(const ExtractOptions& options) {
    const std::string start = date_number_text(options.start, "--start");
    const std::string stop = date_number_text(options.stop, "--stop");
    kvt::reset_machine();
    Console console;
    std::error_code ec;
    if (!fs::is_regular_file(options.input, ec)) {
        console.message(options.input, conv::message_text(conv::message::cannot_find_file));
        return 1;
    }
    // Made absolute so that a bare file name has a parent directory; parent_path of "out.dat"
    // alone is empty and would fail the test below.
    const fs::path output = fs::absolute(options.output);
    if (!fs::is_directory(output.parent_path(), ec)) {
        console.message(options.output, conv::message_text(conv::message::cannot_open_output_file));
        return 1;
    }
    HostDrives drives;
    const auto data_dir = drives.directory(output.parent_path());
    const auto input = drives.file(options.input);
    // false because the output may not exist yet. Its directory is already mapped by the line for
    // data_dir, so both share one letter.
    const auto output_name = drives.file(output, false);
    if (!data_dir || !input || !output_name) {
        console.message(options.input, "cannot be reached by a DOS name");
        return 1;
    }
    // Has to come before the extraction starts, so that stop_requested can see an interrupt while
    // records are being copied.
    kvt::catch_interrupts();
    conv::RunOperations operations;
    operations.data_directory = [&] { return *data_dir; };
    operations.stop_requested = [] { return kvt::interrupt_signal() != 0; };
    operations.show_message = [&](int number) {
        // The finish is not shown as a message because the printf below reports it. Failures about
        // the output are put under the output's name, the rest under the input's.
        if (number != conv::message::selection_finished)
            console.message(number == conv::message::cannot_open_output_file ||
                                    number == conv::message::output_not_regular_file ||
                                    number == conv::message::cannot_write_output_file
                                ? options.output
                                : options.input,
                            conv::message_text(number));
    };
    const conv::FileSelection selection{*input};
    auto result = conv::extract_date_range(selection, start, stop, *output_name, operations);
    // A signal alone does not mean the run was cut short: if the extraction still ended with a
    // message of its own, the normal path below decides the exit status.
    if (const int signal = kvt::interrupt_signal(); signal && result.message == 0) {
        console.message(options.input, std::string(kvt::interrupt_name(signal)) +
                                           ": stopped before its end; " + options.output +
                                           (fs::exists(output, ec) ? " keeps what it held before"
                                                                   : " was not made"));
        return kvt::interrupted_exit_status(signal);
    }
    if (result.message != conv::message::selection_finished) return 1;
    std::printf("%s -> %s (%llu records)\n", options.input.c_str(), options.output.c_str(),
                static_cast<unsigned long long>(result.records_copied));
    // An empty range still returns 0; this message goes out in addition to the record count.
    if (result.records_copied == 0)
        console.message(options.input, "no record is dated from " + start + " to " + stop + "; " +
                                           options.output + " is empty");
    return 0;
}

}  // namespace kvtprice
