// convert's options for delimited input as people export it: the header line, date and time
// formats, the decimal comma, strictness, and the one output a single input may be given.
#pragma once

#include "commands.h"

#include <kvt/conversion/delimited_options.h>

#include <CLI/CLI.hpp>

namespace kvtprice {

void add_reading_options(CLI::App& convert, ConvertOptions& options);

// The reading the options ask for (--format delimited); throws UsageError for choices that do
// not fit together. Column names come from --field (definition_options).
kvt::conversion::DelimitedReading delimited_reading(const ConvertOptions& options, char delimiter);

// Refuses the reading options with another --format.
void check_no_reading_options(const ConvertOptions& options);

}  // namespace kvtprice
