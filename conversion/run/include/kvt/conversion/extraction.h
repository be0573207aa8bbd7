// Copies the records of an existing price file whose dates lie in a range into a new file.
#pragma once

#include <kvt/conversion/conversion_definition.h>
#include <kvt/conversion/conversion_run.h>

#include <cstdint>
#include <string_view>

namespace kvt::conversion {

struct ExtractionResult {
    // The message shown: message::selection_finished when the copy was made; 0 (none shown)
    // when stop_requested ended it.
    int message = 0;
    std::uint64_t records_copied = 0;
};

// Copies every record of the selection's first file whose date (the first field) lies from
// `start_text` to `stop_text`, both read by the atol rule, into `output_name` (in the data
// directory unless it holds a path), in input order. The record kind comes from the input's
// name. Refuses an output that is the input itself and a name that tells no kind before any
// file is made; a part record at the end of the input is not copied. Shows one message.
// The copy is put in place when it is whole (kvt::StagedFile): an existing file of the output
// name stays as it was until then, and for good when the copy cannot be written or is stopped.
ExtractionResult extract_date_range(const FileSelection& selection, std::string_view start_text,
                                    std::string_view stop_text, std::string_view output_name,
                                    const RunOperations& operations);

// True when two DOS names lead to the same existing host file.
bool same_existing_file(std::string_view a, std::string_view b);

}  // namespace kvt::conversion
