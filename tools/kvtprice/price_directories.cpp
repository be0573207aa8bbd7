/*
 * Works out how a Computrac data file is to be converted: record kind, field layout, bytes to skip
 * and output name. plan finds the item's entry in the listing of its directory, takes the fields
 * from layout and then has data_file_start look for a header record, which needs that layout.
 * plan_for_run also keeps two inputs of a run from sharing an output name. A failure is an empty
 * result with its reason in why_, to be read before a later call replaces it. item_files_of stands
 * apart and lists the data files that exist in a host directory.
 */
#include "price_directories.h"

#include "host_drives.h"

#include <kvt/ascii.h>
#include <kvt/conversion/computrac.h>
#include <kvt/conversion/dos_names.h>
#include <kvt/conversion/messages.h>
#include <kvt/kernel.h>
#include <kvt/pricefile/file_naming.h>

#include <cmath>

namespace fs = std::filesystem;
namespace conv = kvt::conversion;

namespace kvtprice {

namespace {

// Spelled out as ranges, so the locale has no say and bytes above 0x7F are refused even where char
// is signed.
bool safe_in_file_name(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// A date number of the family: YYMMDD, or 1YYMMDD from 2000 on.
bool is_date_number(float value) {
    // The range test comes first and is negated as a whole, so NaN fails it as well and the cast
    // below gets only values it can hold. 940103 passes with month 1 and day 3; 941350 fails on
    // month 13, and 2500 is below the range.
    if (!(value >= 10101.0f && value <= 2991231.0f) || value != std::floor(value)) return false;
    const auto number = static_cast<std::uint32_t>(value);
    const unsigned month = number / 100 % 100;
    const unsigned day = number % 100;
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::string item_text(unsigned number) {
    return "item " + std::to_string(number);
}

}  // namespace

// "BRK.A" becomes "BRK_A___". Different symbols can give the same base, as "BRK-A" and "BRK.A" do
// not but "BRK.A" and "BRK/A" do; plan_for_run catches such clashes.
std::string symbol_file_base(std::string_view symbol) {
    std::string base;
    for (char c : symbol.substr(0, 8)) base += safe_in_file_name(c) ? c : '_';
    base.resize(8, '_');
    return base;
}

DataFileStart data_file_start(const std::string& dos_name,
                              const std::vector<conv::FieldSpan>& fields,
                              std::uint16_t record_length) {
    DataFileStart start;
    // Stays 0 when no field is named "date", and then the first four bytes of the record are
    // tested.
    std::size_t date_offset = 0;
    for (const conv::FieldSpan& f : fields)
        if (f.field.name == "date") date_offset = f.offset;
    kvt::OFSTRUCT of;
    const kvt::HFILE file = kvt::OpenFile(dos_name.c_str(), &of, kvt::OF_READ);
    // Leaves length at -1 and header at true, which callers must read as a file that did not open.
    if (file == kvt::HFILE_ERROR) return start;
    start.length = kvt::_filelength(file);
    // One record is enough, since a header is taken to be as long as a record. If its date field
    // holds 940103 the file starts with data; if it holds no date number the record counts as a
    // header. The bounds test below keeps the four bytes of the number inside this buffer.
    std::vector<unsigned char> first(record_length);
    const kvt::UINT got = kvt::_lread(file, first.data(), record_length);
    kvt::_lclose(file);
    // Without a whole record there is nothing to convert either way.
    if (got == record_length && date_offset + 4 <= record_length)
        start.header = !is_date_number(conv::mbf_to_single(first.data() + date_offset));
    return start;
}

std::string period_words(const conv::DirectoryItem& item) {
    switch (item.period_letter) {
        case 'I':
            return std::to_string(item.time_base) + "-minute";
        case 'D':
            return "daily";
        case 'W':
            return "weekly";
        case 'M':
            return "monthly";
        case 'Q':
            return "quarterly";
        case 'Y':
            return "yearly";
        // Printable characters are shown as they are; a space, a control character or a byte above
        // 0x7E is given by its number, so 0 reads "byte 0".
        default: {
            const unsigned char c = static_cast<unsigned char>(item.period_letter);
            if (c > 0x20 && c < 0x7F) return std::string("letter ") + item.period_letter;
            return "byte " + std::to_string(c);
        }
    }
}

const conv::PriceDirectory& PriceDirectoryItems::directory(const std::string& dos_directory) {
    // Upper case makes "z:\" and "Z:\" one entry. The reference returned stays valid while other
    // directories are added, but not after forget().
    const std::string key = kvt::ascii::upper(dos_directory);
    auto it = directories_.find(key);
    if (it == directories_.end())
        it = directories_.emplace(key, conv::read_price_directory(dos_directory)).first;
    return it->second;
}

// A .DOP name list takes precedence over the field count, and one that fails ends the attempt
// instead of falling back to the count. why_ is set on failure but not cleared on success, so it
// means something only after an empty result.
std::optional<ItemLayout> PriceDirectoryItems::layout(const std::string& dos_directory,
                                                      const conv::DirectoryItem& item) {
    const auto period = conv::item_period(item);
    if (!period) {
        why_ = item_text(item.number) + " has the period " + period_words(item) +
               ", which tells no record kind; skipped";
        return std::nullopt;
    }
    ItemLayout layout;
    layout.kind = period->kind;
    layout.multiplier = period->multiplier;
    const std::string dop =
        conv::join_dos_path(dos_directory, "F" + std::to_string(item.number) + ".DOP");
    // Testing for existence first keeps a missing list, which is normal, apart from one that is
    // there but cannot be opened, which is an error.
    if (conv::dos_file_exists(dop)) {
        kvt::OFSTRUCT of;
        const kvt::HFILE file = kvt::OpenFile(dop.c_str(), &of, kvt::OF_READ);
        if (file == kvt::HFILE_ERROR) {
            why_ = std::string(conv::message_text(conv::message::cannot_find_dop_file));
            return std::nullopt;
        }
        conv::ConversionDefinition definition;
        definition.period_kind = layout.kind;
        switch (conv::read_name_list(file, definition)) {
            case conv::NameListResult::ok:
                break;
            case conv::NameListResult::too_long:
                why_ = std::string(conv::message_text(conv::message::dop_file_too_long));
                return std::nullopt;
            case conv::NameListResult::invalid_record_length:
                why_ = std::string(conv::message_text(conv::message::invalid_record_length));
                return std::nullopt;
            case conv::NameListResult::no_known_field:
                why_ = std::string(conv::message_text(conv::message::dop_file_names_no_field));
                return std::nullopt;
        }
        layout.record_length = definition.record_length;
        layout.fields = conv::computrac_field_spans(definition, layout.kind);
        return layout;
    }
    auto fields = conv::fields_by_count(layout.kind, item.field_count);
    if (!fields) {
        why_ = item_text(item.number) + " has " + std::to_string(item.field_count) +
               " fields a record, which tell no " + period_words(item) +
               " layout without a .DOP name list; skipped";
        return std::nullopt;
    }
    // Each field takes four bytes, so 7 fields make a record of 28.
    layout.record_length = static_cast<std::uint16_t>(4 * item.field_count);
    layout.fields = std::move(*fields);
    return layout;
}

std::optional<conv::ComputracItemPlan> PriceDirectoryItems::plan(const std::string& dos_name) {
    // Cleared here so that neither text can be left over from an earlier item.
    why_.clear();
    note_.clear();
    const std::string dir(conv::directory_part(dos_name));
    const conv::PriceDirectory& listing = directory(dir);
    const unsigned number = static_cast<unsigned>(conv::computrac_item_number(dos_name));
    const conv::DirectoryItem* item = listing.find(number);
    if (!item) {
        // No master file and no items means there is no listing at all. Otherwise the item is just
        // not in it, and the reading problems are added because they may be the reason.
        if (!listing.has_master && listing.items.empty()) {
            why_ = std::string(conv::message_text(conv::message::cannot_find_master_file));
        } else {
            why_ = item_text(number) + " is not listed in MASTER or XMASTER; skipped";
            for (const std::string& problem : listing.problems) why_ += " (" + problem + ")";
        }
        return std::nullopt;
    }
    auto item_layout = layout(dir, *item);
    if (!item_layout) return std::nullopt;
    conv::ComputracItemPlan plan;
    plan.kind = item_layout->kind;
    plan.period_multiplier = item_layout->multiplier;
    plan.record_length = item_layout->record_length;
    plan.fields = std::move(item_layout->fields);
    const DataFileStart start = data_file_start(dos_name, plan.fields, plan.record_length);
    if (start.header) plan.skip_bytes = plan.record_length;
    // With records of 28 bytes, a header and a length of 2850, 2822 bytes remain and the last 22
    // are noted. The cast keeps the comparison signed, so a length of -1 fails it, as does a file
    // with nothing after its header.
    if (start.length > static_cast<long>(plan.skip_bytes)) {
        const auto part = (start.length - plan.skip_bytes) % plan.record_length;
        if (part != 0)
            note_ = "the last " + std::to_string(part) + " bytes are no whole record of " +
                    std::to_string(plan.record_length) + " bytes and were not converted";
    }
    // An empty symbol would give a name of eight underscores, so the data file's name is used
    // instead.
    const bool by_symbol = name_by_ == NameBy::symbol && !item->symbol.empty();
    plan.output_name = conv::output_file_name(
        by_symbol ? symbol_file_base(item->symbol) : std::string(conv::bare_name(dos_name)),
        plan.kind, item_layout->multiplier);
    return plan;
}

std::optional<conv::ComputracItemPlan> PriceDirectoryItems::plan_for_run(
    const std::string& dos_name, const std::string& input) {
    auto planned = plan(dos_name);
    if (!planned) return planned;
    // Every output of a run goes to one directory.
    auto [it, fresh] = outputs_.emplace(kvt::ascii::upper(planned->output_name), input);
    // emplace keeps the first input to take a name, so a later one is refused, while planning the
    // same input again passes. forget() leaves outputs_ alone, so the check also covers earlier
    // batches.
    if (!fresh && it->second != input) {
        why_ = "gives the output name " + planned->output_name + ", as " + it->second +
               " did before; skipped";
        return std::nullopt;
    }
    return planned;
}

std::vector<fs::path> item_files_of(
    const fs::path& host_directory,
    const std::function<void(const std::string& subject, const std::string& text)>& tell,
    std::size_t& failures) {
    HostDrives drives;
    std::vector<fs::path> files;
    const auto dos = drives.directory(host_directory);
    if (!dos) {
        tell(host_directory.string(), "cannot be reached by a DOS name");
        ++failures;
        return files;
    }
    const conv::PriceDirectory listing = conv::read_price_directory(*dos);
    // These problems are counted but do not stop the work: items that could be read are still
    // looked up below.
    for (const std::string& problem : listing.problems) {
        tell(host_directory.string(), problem);
        ++failures;
    }
    if (!listing.has_master && listing.items.empty()) {
        tell(host_directory.string(),
             std::string(conv::message_text(conv::message::cannot_find_master_file)));
        ++failures;
    }
    for (const conv::DirectoryItem& item : listing.items) {
        const auto host = kvt::host_path(conv::join_dos_path(*dos, item.data_file()));
        // With an error code, is_regular_file returns false where it would otherwise throw, so one
        // unreadable path is told and counted and the loop goes on.
        std::error_code ec;
        if (!host || !fs::is_regular_file(*host, ec)) {
            tell((host_directory / item.data_file()).string(),
                 std::string(conv::message_text(conv::message::cannot_find_file)) + " (" +
                     item_text(item.number) + ", " + item.symbol + ")");
            ++failures;
            continue;
        }
        files.push_back(*host);
    }
    return files;
}

}  // namespace kvtprice
