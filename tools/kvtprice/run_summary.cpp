/*
 * Formats the totals of a run as one line of text, choosing singular or plural words by the
 * numbers.
 */
#include "run_summary.h"

#include <kvt/conversion/messages.h>

namespace kvtprice {

namespace {

// Only 1 takes the singular, so zero gives "0 records".
std::string count(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string RunSummary::line() const {
    namespace conv = kvt::conversion;
    // Only converted decides the opening: 0 converted and 3 kept still begins with "Nothing
    // converted".
    std::string text = converted
                           ? std::string(conv::message_text(conv::message::conversion_finished))
                           : std::string("Nothing converted");
    text += ": " + count(converted, "file converted", "files converted") + ", " +
            std::to_string(kept) + " kept, " + std::to_string(failed) + " failed; " +
            count(records, "record", "records") + ", " + count(bytes, "byte", "bytes");
    return text;
}

}  // namespace kvtprice
