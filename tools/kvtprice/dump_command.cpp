// kvtprice dump: a price file as CSV or JSON, one line per record in record order.
#include "commands.h"
#include "console.h"
#include "definition_options.h"
#include "host_drives.h"

#include <kvt/conversion/input_reader.h>
#include <kvt/conversion/messages.h>
#include <kvt/kernel.h>
#include <kvt/pricefile/family_dates.h>
#include <kvt/pricefile/file_naming.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;
namespace conv = kvt::conversion;

namespace kvtprice {

namespace {

struct Shape {
    bool json = false;
    bool iso_dates = false;
};

// Copies the bytes out with memcpy because a field's offset in the raw record need not suit the
// alignment of an int or float. A double holds every 32-bit integer and every single exactly, so
// nothing is rounded.
double value_of(const unsigned char* record, const conv::RecordField& field) {
    if (field.is_int32) {
        std::int32_t value;
        std::memcpy(&value, record + field.offset, sizeof value);
        return value;
    }
    float value;
    std::memcpy(&value, record + field.offset, sizeof value);
    return value;
}

// Appends one value without any separator; the caller writes commas and JSON names. With
// iso_dates, date and time fields are tried as text first, quoted in JSON; other fields, and
// numbers that convert to nothing, fall through to the plain number in the file's own type.
void append_field(std::string& line, const unsigned char* record, const conv::RecordField& field,
                  const Shape& shape) {
    if (shape.iso_dates && (field.name == "date" || field.name == "time")) {
        const double number = value_of(record, field);
        std::optional<std::string> text;
        if (field.name == "date") {
            if (auto date = conv::calendar_date(number)) text = conv::iso_text(*date);
        } else {
            text = conv::clock_text(number);
        }
        // A number that is no date or time is shown as it stands.
        if (text) {
            line += shape.json ? "\"" + *text + "\"" : *text;
            return;
        }
    }
    char text[64];
    std::to_chars_result done;
    if (field.is_int32) {
        std::int32_t value;
        std::memcpy(&value, record + field.offset, sizeof value);
        done = std::to_chars(text, text + sizeof text, value);
    } else {
        float value;
        std::memcpy(&value, record + field.offset, sizeof value);
        // CSV skips this test, and to_chars then writes inf or nan.
        if (shape.json && !std::isfinite(value)) {
            line += "null";  // JSON has no infinities and no NaN
            return;
        }
        // The shortest text that reads back as the same single, without an exponent.
        done = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
        // to_chars reports a text too long for the buffer through ec; the second call lets it pick
        // the shorter notation, exponent included.
        if (done.ec != std::errc()) done = std::to_chars(text, text + sizeof text, value);
    }
    line.append(text, done.ptr);
}

}  // namespace

// Returns 0 when the whole file was shown, and 1 after a message for a file that is missing,
// unreadable or ends in a partial record; rows read before the trouble are still printed.
int run_dump(const DumpOptions& options) {
    kvt::reset_machine();
    Console console;
    conv::PeriodKind kind =
        options.kind ? parse_period(*options.kind) : conv::kind_from_name(options.file);
    if (kind == conv::PeriodKind::none)
        throw UsageError(options.file +
                         ": the name tells no record kind; give --kind day|minute|tick");
    std::error_code ec;
    if (!fs::is_regular_file(options.file, ec)) {
        console.message(options.file, conv::message_text(conv::message::cannot_find_file));
        return 1;
    }
    // The DOS name holds only while this object lives: its destructor unmaps the drive.
    HostDrives drives;
    auto dos = drives.file(options.file);
    kvt::OFSTRUCT of;
    const kvt::HFILE file = dos ? kvt::OpenFile(dos->c_str(), &of, kvt::OF_READ) : kvt::HFILE_ERROR;
    if (file == kvt::HFILE_ERROR) {
        console.message(options.file, conv::message_text(conv::message::cannot_find_file));
        return 1;
    }
    const auto fields = conv::record_fields(kind);
    const Shape shape{options.format == "json", options.iso_dates};
    std::string out;
    if (shape.json) {
        out += '[';
    } else {
        for (const auto& field : fields) {
            if (!out.empty()) out += ',';
            out += field.name;
        }
        out += '\n';
    }
    bool first_record = true;
    const std::size_t size = conv::record_size(kind);
    conv::InputReader reader;
    reader.start(file);
    unsigned char record[conv::largest_record_size];
    // Declared outside the loop because the tail is judged by it: a short read ends the loop and
    // leaves its count here. With 28-byte records a 100-byte file would give three full reads and
    // then 16.
    std::size_t got;
    while ((got = reader.read(reinterpret_cast<char*>(record), size)) == size) {
        if (shape.json) out += first_record ? "\n{" : ",\n{";
        first_record = false;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i) out += ',';
            if (shape.json) {
                out += '"';
                out += fields[i].name;
                out += "\":";
            }
            append_field(out, record, fields[i], shape);
        }
        out += shape.json ? "}" : "\n";
        // Writing in blocks keeps memory flat for long files. As out is emptied here,
        // first_record, not out.empty(), decides on the JSON comma.
        if (out.size() > 60000) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    if (shape.json) out += "\n]\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    kvt::_lclose(file);
    // Checked before the leftover count, since a failed read also ends the loop and got would then
    // say nothing about the file's size.
    if (reader.failed()) {
        console.message(options.file, conv::message_text(conv::message::cannot_read_file));
        return 1;
    }
    if (got != 0) {
        console.message(options.file,
                        std::to_string(got) + " bytes after the last whole record were not shown");
        return 1;
    }
    return 0;
}

}  // namespace kvtprice
