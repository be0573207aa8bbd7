#include <kvt/conversion/ascii_number.h>
#include <kvt/conversion/dos_names.h>
#include <kvt/conversion/extraction.h>
#include <kvt/conversion/input_reader.h>
#include <kvt/conversion/messages.h>
#include <kvt/pricefile/file_naming.h>
#include <kvt/pricefile/price_file_writer.h>
#include <kvt/staged_file.h>

#include <array>
#include <cstring>
#include <filesystem>

namespace kvt::conversion {

bool same_existing_file(std::string_view a, std::string_view b) {
    // The kernel resolves each DOS name to its host file; two drive letters may lead to one
    // directory, so the host files themselves are compared.
    auto host_a = host_path(a);
    auto host_b = host_path(b);
    if (!host_a || !host_b) return false;
    std::error_code ec;
    const bool same = std::filesystem::equivalent(*host_a, *host_b, ec);
    return !ec && same;
}

namespace {

bool in_range(const unsigned char* record, PeriodKind kind, std::int32_t start, std::int32_t stop) {
    if (kind == PeriodKind::tick) {
        std::int32_t date;
        std::memcpy(&date, record, sizeof date);
        return start <= date && date <= stop;
    }
    float date;
    std::memcpy(&date, record, sizeof date);
    const double value = date;
    return start <= value && value <= stop;
}

}  // namespace

ExtractionResult extract_date_range(const FileSelection& selection, std::string_view start_text,
                                    std::string_view stop_text, std::string_view output_name,
                                    const RunOperations& operations) {
    ExtractionResult result;
    auto finish = [&](int number) {
        result.message = number;
        operations.show_message(number);
        return result;
    };
    const std::int32_t start = ascii_to_long(start_text);
    const std::int32_t stop = ascii_to_long(stop_text);
    const std::string directory = clip_directory(operations.data_directory());
    make_current_directory(directory);
    if (selection.empty()) return finish(message::cannot_find_file);
    const std::string input_path = join_dos_path(directory, selection.front());
    const std::string output_path = join_dos_path(directory, output_name);
    const PeriodKind kind = kind_from_name(selection.front());
    if (kind == PeriodKind::none) return finish(message::unknown_price_file_kind);
    // Creating the output would empty the input before a record of it is read.
    if (same_existing_file(input_path, output_path)) return finish(message::output_is_input);

    // The copy is made under a temporary name and put in place when it is whole, so an existing
    // file of the output name stays as it was until then.
    std::string output_dir(directory_part(output_path));
    remove_stale_staged_files(output_dir.empty() ? "." : output_dir);
    StagedFile output(output_path);
    if (!output.is_open())
        return finish(output.error() == StagedFileError::not_a_regular_file
                          ? message::output_not_regular_file
                          : message::cannot_open_output_file);
    OFSTRUCT of;
    const HFILE input = OpenFile(input_path.c_str(), &of, OF_READ);
    if (input == HFILE_ERROR) {
        // A missing input leaves an empty output, as it always has, but never in place of a
        // price file that was there: that one stays as it was.
        if (!dos_file_exists(output_path)) output.commit();
        return finish(message::cannot_find_file);
    }

    const std::size_t size = record_size(kind);
    InputReader reader;
    reader.start(input);
    PriceFileWriter writer;
    writer.start(output.handle());
    std::array<unsigned char, largest_record_size> record{};
    int outcome = message::selection_finished;
    constexpr std::uint64_t records_between_asks = 4096;
    std::uint64_t examined = 0;
    while (reader.read(reinterpret_cast<char*>(record.data()), size) == size) {
        if (++examined % records_between_asks == 0 && operations.stop_requested &&
            operations.stop_requested()) {
            _lclose(input);
            return {};  // the temporary goes with `output`
        }
        if (!in_range(record.data(), kind, start, stop)) continue;
        writer.append(record.data(), size);
        ++result.records_copied;
    }
    if (reader.failed()) outcome = message::cannot_read_file;
    if (!writer.finish() || !output.commit()) {
        outcome = message::cannot_write_output_file;
        result.records_copied = 0;
    }
    finish(outcome);
    _lclose(input);
    return result;
}

}  // namespace kvt::conversion
