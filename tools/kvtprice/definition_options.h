// The conversion definition that convert's options describe.
#pragma once

#include "commands.h"

#include <kvt/conversion/conversion_definition.h>

#include <string_view>

namespace kvtprice {

// day, minute, tick; throws UsageError for anything else.
kvt::conversion::PeriodKind parse_period(std::string_view text);

// A whole decimal number from `low` to `high`; throws UsageError naming `what` otherwise.
unsigned parse_number(std::string_view text, unsigned low, unsigned high, std::string_view what);

// The definition for --format delimited or fixed; throws UsageError for options that do not
// fit together, unknown field names and bad numbers.
kvt::conversion::ConversionDefinition ascii_definition(const ConvertOptions& options);

}  // namespace kvtprice
