/*
 * Exercises extract_date_range, which copies the records of a price file whose dates lie within a
 * range to another price file. The tests build binary records by hand, place them in the harness
 * and call the extraction through the fixture, then compare the message, the count and the bytes
 * written. The remaining cases cover date texts that are not clean numbers, a part record at the
 * end, an output that is the input itself, and the order in which failures are noticed.
 */
#include "run_harness.h"

#include <kvt/conversion/extraction.h>

#include <cstring>

namespace {

using kvt::test::RunHarness;
using kvt::test::single_of;
namespace conv = kvt::conversion;
namespace message = kvt::conversion::message;

// Builds 40-byte daily records that are zero except for the date at offset 0 and a close at offset
// 16. The close is derived from the date, 94.0101 for 940101, so a record copied only in part or
// mixed with another can be told.
std::string daily(std::initializer_list<float> dates) {
    std::string out;
    for (float d : dates) {
        std::string record(40, '\0');
        std::memcpy(record.data(), &d, 4);
        const float close = d / 10000;
        std::memcpy(record.data() + 16, &close, 4);
        out += record;
    }
    return out;
}

class Extraction : public ::testing::Test {
  protected:
    conv::ExtractionResult extract(conv::FileSelection selection, const char* start,
                                   const char* stop, const char* output = "OUT_____.D01") {
        return conv::extract_date_range(selection, start, stop, output, h.operations());
    }
    RunHarness h;
};

TEST_F(Extraction, CopiesTheRecordsOfTheRangeInInputOrder) {
    h.write("IBM_____.D01", daily({940201, 940131, 931231, 940101, 940115}));
    // Both ends belong to the range: 940101 and 940131 are copied, 931231 and 940201 are not. The
    // second name has no file, yet the run finishes.
    auto result = extract({"IBM_____.D01", "OTHER___.D01"}, "940101", "940131");
    EXPECT_EQ(result.message, message::selection_finished);
    EXPECT_EQ(result.records_copied, 3u);
    const std::string out = h.read("OUT_____.D01");
    ASSERT_EQ(out.size(), 120u);
    EXPECT_EQ(single_of(out, 40, 0, 0), 940131.0f);
    EXPECT_EQ(single_of(out, 40, 1, 0), 940101.0f);
    EXPECT_EQ(single_of(out, 40, 2, 0), 940115.0f);
    EXPECT_EQ(out.substr(40, 40), daily({940101})) << "records are copied whole";
    EXPECT_EQ(h.messages, std::vector<int>{message::selection_finished});
}

TEST_F(Extraction, DateTexts) {
    h.write("IBM_____.D01", daily({940101, 940131, 950101}));
    struct Case {
        const char* start;
        const char* stop;
        std::uint64_t copied;
    };
    // A start after the stop selects nothing. Reading ends at the first character that is no
    // digit, so 94O101 with a letter O gives 94, and the range from 94 to 940131 takes in both
    // dates of 1994.
    const Case cases[] = {{"940131", "940101", 0},
                          {"940101", "", 0},
                          {"94O101", "940131", 2},
                          {"  940101x", "950101", 3}};
    for (const Case& c : cases)
        EXPECT_EQ(extract({"IBM_____.D01"}, c.start, c.stop).records_copied, c.copied) << c.start;
}

TEST_F(Extraction, MinuteAndTickRecords) {
    std::string minute(56, '\0');
    const float dates[2] = {940101, 940102}, times[2] = {930, 1000};
    for (int i = 0; i < 2; ++i) {
        std::memcpy(minute.data() + 28 * i, &dates[i], 4);
        std::memcpy(minute.data() + 28 * i + 24, &times[i], 4);
    }
    h.write("SP500___.M05", minute);
    EXPECT_EQ(extract({"SP500___.M05"}, "940102", "940102", "X_______.M05").records_copied, 1u);
    // The range looks at dates only; the time at offset 24 is simply copied along with the rest of
    // the record.
    EXPECT_EQ(h.read("X_______.M05"), minute.substr(28));
    // A tick date is an integer: 16777217 has no single of its own, but is found exactly.
    std::string tick(32, '\0');
    const std::int32_t tick_dates[2] = {16777216, 16777217};
    for (int i = 0; i < 2; ++i) std::memcpy(tick.data() + 16 * i, &tick_dates[i], 4);
    h.write("BONDS___.T01", tick);
    // As a single, 16777217 would round to 16777216 and both records would match, so a count of 1
    // shows that the dates are compared as integers.
    EXPECT_EQ(extract({"BONDS___.T01"}, "16777217", "16777217", "Y_______.T01").records_copied, 1u);
    EXPECT_EQ(h.read("Y_______.T01"), tick.substr(16));
}

TEST_F(Extraction, PartRecordAtTheEndIsNotCopied) {
    // The 20 extra bytes are zero and would read as date 0, which lies inside the range below, so
    // only their length keeps them out.
    h.write("IBM_____.D01", daily({940101, 940102}) + std::string(20, '\0'));
    EXPECT_EQ(extract({"IBM_____.D01"}, "0", "999999").records_copied, 2u);
    EXPECT_EQ(h.read("OUT_____.D01").size(), 80u);
}

TEST_F(Extraction, RefusesToWriteOverItsInput) {
    const std::string input = daily({940101});
    h.write("IBM_____.D01", input);
    // The same file under its plain name, in other case and with its full path.
    for (const char* output : {"IBM_____.D01", "ibm_____.d01", "D:\\IBM_____.D01"}) {
        EXPECT_EQ(extract({"IBM_____.D01"}, "0", "999999", output).message,
                  message::output_is_input)
            << output;
        // Creating the output would empty the input, so the refusal has to come before the output
        // is opened.
        EXPECT_EQ(h.read("IBM_____.D01"), input) << output;
    }
}

TEST_F(Extraction, FailuresAreReported) {
    EXPECT_EQ(extract({"MISSING_.D01"}, "0", "1").message, message::cannot_find_file);
    EXPECT_TRUE(h.exists("OUT_____.D01")) << "the output is made before the input is looked for";
    const std::string earlier = daily({940101});
    h.write("OLD_____.D01", earlier);
    EXPECT_EQ(extract({"MISSING_.D01"}, "0", "1", "OLD_____.D01").message,
              message::cannot_find_file);
    EXPECT_EQ(h.read("OLD_____.D01"), earlier) << "a missing input does not empty a price file";
    // This input does not exist either, so the message shows that the kind is judged from the name
    // before the file is looked for, and before any output is made.
    EXPECT_EQ(extract({"PRICES.CSV"}, "0", "1", "NEW_____.D01").message,
              message::unknown_price_file_kind);
    EXPECT_FALSE(h.exists("NEW_____.D01"));
    // The input exists this time, which leaves the output folder as the only cause of failure.
    h.write("IBM_____.D01", daily({940101}));
    EXPECT_EQ(extract({"IBM_____.D01"}, "0", "1", "D:\\NOWHERE\\OUT.D01").message,
              message::cannot_open_output_file);
    EXPECT_EQ(extract({}, "0", "1").message, message::cannot_find_file);
}

}  // namespace
