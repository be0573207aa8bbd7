/*
 * Turns a message number into its fixed English text by looking it up in a table.
 */
#include <kvt/conversion/messages.h>

#include <array>

namespace kvt::conversion {

std::string_view message_text(int number) {
    // The number is the index, so 3 gives "Conversion Finished", and an entry put in the middle
    // would shift the texts after it. More texts than message::last + 1 do not compile, but fewer
    // do, leaving empty views at the end.
    static constexpr std::array<std::string_view, message::last + 1> texts{
        "",
        "Position or Type Not Defined",
        "Low Memory Problem",
        "Conversion Finished",
        "Computrac Conversion Not Available",
        "Cannot Find DOP File",
        "Cannot Find MASTER File",
        "Computrac Conversion Defined",
        "Cannot Find File",
        "Cannot Open Output file",
        "Selection Finished",
        "No Line End Within 10,000 Bytes",
        "DOP File Too Long",
        "Invalid Record Length",
        "Field Position Outside Record",
        "Output File Is The Input File",
        "Invalid Output File Name",
        "Unknown Price File Kind",
        "Cannot Read File",
        "Cannot Write Output file",
        "",
        "Output Name Already Given To Another File",
        "Output Name Is Not A Regular File",
        "No Known Field In DOP File",
    };
    if (number < 0 || number > message::last) return {};
    return texts[static_cast<std::size_t>(number)];
}

}  // namespace kvt::conversion
