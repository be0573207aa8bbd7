/*
 * Runs fixed-length record conversions end to end and reads the output back as raw bytes, 40 per
 * daily record and 16 per tick record. Most tests follow the same path: define the byte positions,
 * write an input to the harness's drive, convert, then pick single values out by record index and
 * offset. The definition has to be in place before the conversion starts. The last test calls the
 * definition check directly with a table of layouts, then shows that a run refuses one of them.
 */
#include "run_harness.h"

#include <kvt/conversion/fixed_records.h>

#include <cstdio>

namespace {

using kvt::conversion::PeriodKind;
using kvt::test::int_of;
using kvt::test::RunHarness;
using kvt::test::single_of;
namespace message = kvt::conversion::message;

// Records of 20 bytes: date in 1-6, close in 7-16, CR LF in 19-20 (bytes 17-18 blank).
std::string records(int count, int first_date = 940101) {
    std::string text;
    char line[32];
    for (int i = 0; i < count; ++i) {
        // 6 + 10 + 2 + 2 bytes make 20. The closes go up in quarters, so two decimals and a single
        // both hold them exactly: record 1 is 100.25.
        std::snprintf(line, sizeof line, "%6d%10.2f  \r\n", first_date + i, 100 + i / 4.0);
        text += line;
    }
    return text;
}

void define_date_close(RunHarness& h) {
    // Index 1 is the close, which the output keeps at byte 16, so definition indexes do not follow
    // output offsets.
    h.define_fixed(PeriodKind::daily, 20, {{0, 1, 6}, {1, 7, 16}});
}

TEST(FixedRecords, ChunksOfFiftyAndTheStepThatFindsTheEnd) {
    struct Case {
        int count;
        int steps;  // steps until the run ends
    };
    // 50 records fill a chunk without ending the file; the next step reads nothing.
    for (const Case c : {Case{49, 1}, Case{50, 2}, Case{100, 3}, Case{101, 3}}) {
        RunHarness h;
        define_date_close(h);
        h.write("SP.PRN", records(c.count));
        // 101 records take three steps, 50 + 50 + 1, because the short third read also shows the
        // end. 100 records need an empty third read for that.
        EXPECT_EQ(h.convert({"SP.PRN"}), c.steps) << c.count;
        const std::string out = h.read("SP______.D01");
        ASSERT_EQ(out.size(), 40u * c.count);
        EXPECT_EQ(single_of(out, 40, c.count - 1, 0), 940101.0f + c.count - 1);
        EXPECT_EQ(single_of(out, 40, c.count - 1, 16), 100 + (c.count - 1) / 4.0f);
    }
}

TEST(FixedRecords, TrailingPartRecordIsDropped) {
    RunHarness h;
    define_date_close(h);
    // The 8 extra bytes hold a complete date, yet the record is dropped because its 20 bytes are
    // not all there.
    h.write("SP.PRN", records(3) + "940104  ");
    h.convert({"SP.PRN"});
    EXPECT_EQ(h.read("SP______.D01").size(), 3 * 40u);
}

TEST(FixedRecords, FieldTexts) {
    RunHarness h;
    // Tick: date 1-6, time 7-10, price 11-18, volume 19-28; record length 30 with CR LF.
    h.define_fixed(PeriodKind::tick, 30, {{0, 1, 6}, {1, 7, 10}, {2, 11, 18}, {3, 19, 28}});
    std::string blank(28, ' ');
    // Offset 10 is byte 11, the start of the price. Date, time and volume stay blank, so record 1
    // tests both kinds of text.
    blank.replace(10, 4, "text");
    h.write("T.PRN", "9403151530  123.50 1234567.8\r\n" + blank + "\r\n");
    h.convert({"T.PRN"});
    const std::string out = h.read("T_______.T01");
    ASSERT_EQ(out.size(), 32u);
    EXPECT_EQ(int_of(out, 16, 0, 0), 940315);
    EXPECT_EQ(int_of(out, 16, 0, 4), 1530);
    EXPECT_EQ(single_of(out, 16, 0, 8), 123.5f);
    // The fraction of 1234567.8 is cut off, not rounded up.
    EXPECT_EQ(int_of(out, 16, 0, 12), 1234567);
    // Blank and non-numeric texts store 0.
    for (std::size_t offset : {0u, 4u, 8u, 12u}) EXPECT_EQ(int_of(out, 16, 1, offset), 0) << offset;
}

TEST(FixedRecords, FieldsLeftOutKeepWhatTheBufferHeldAcrossFiles) {
    RunHarness h;
    define_date_close(h);
    h.write("A.PRN", records(2));
    h.convert({"A.PRN"});
    // A second definition that maps only the date: close keeps the last value of the first file.
    h.define_fixed(PeriodKind::daily, 20, {{0, 1, 6}});
    h.write("B.PRN", records(1, 950101));
    h.convert({"B.PRN"});
    const std::string out = h.read("B_______.D01");
    ASSERT_EQ(out.size(), 40u);
    EXPECT_EQ(single_of(out, 40, 0, 0), 950101.0f);
    // 100.25 is the close of record 1 in A.PRN, still in the buffer that both runs share.
    EXPECT_EQ(single_of(out, 40, 0, 16), 100.25f);
    EXPECT_EQ(single_of(out, 40, 0, 4), 0.0f) << "open never received a value";
}

TEST(FixedRecords, DoubleRoundingGoesThroughTheDouble) {
    RunHarness h;
    h.define_fixed(PeriodKind::daily, 37, {{1, 1, 35}});
    // The text is 1 + 2^-24 plus a tiny rest. A double drops the rest, leaving an exact tie
    // between two singles, which goes to the even one, 1.0. Rounding straight to a single would
    // give 1 + 2^-23.
    h.write("R.PRN", "1.000000059604644775390625000000001\r\n");
    h.convert({"R.PRN"});
    EXPECT_EQ(single_of(h.read("R_______.D01"), 40, 0, 16), 1.0f);
}

TEST(FixedRecords, FloatingPointErrorLosesTheRestOfTheChunkOnly) {
    RunHarness h;
    define_date_close(h);
    std::string text = records(120);
    // Record 5 starts at byte 100 and its close 6 bytes later. The new text is also 10 bytes long,
    // so later records keep their places; 1e39 is beyond the largest single, about 3.4e38.
    text.replace(20 * 5 + 6, 10, "    1e39  ");  // record 5's close
    h.write("SP.PRN", text);
    h.convert({"SP.PRN"});
    EXPECT_EQ(h.floating_point_errors, 1);
    EXPECT_EQ(h.lost_chunk_offsets, std::vector<std::uint64_t>{0});
    const std::string out = h.read("SP______.D01");
    // Records 0 to 4 were converted before the error, 5 to 49 are lost, and 50 to 119 follow: 5 +
    // 70 records.
    ASSERT_EQ(out.size(), 40u * (5 + 70));
    EXPECT_EQ(single_of(out, 40, 5, 0), 940151.0f)
        << "the second chunk follows the first five records";
}

TEST(FixedRecords, DefinitionsThatCannotBeReadAreRefused) {
    struct Case {
        const char* name;
        PeriodKind kind;
        std::uint16_t record_length;
        // First and last byte of field index i stand at 2i and 2i + 1; a pair of zeros leaves the
        // field out.
        std::array<std::uint16_t, 20> positions;
        int problem;  // 0: none
    };
    using P = std::array<std::uint16_t, 20>;
    // The width limit counts both ends: 1 to 255 is 255 bytes and passes. In the last two rows 500
    // and 900 sit at index 7, past the minute fields and ignored, then at index 6, the last one
    // checked.
    const Case cases[] = {
        {"fine", PeriodKind::daily, 20, P{1, 6, 7, 16}, 0},
        {"record length 0", PeriodKind::daily, 0, P{}, message::invalid_record_length},
        {"record length 656", PeriodKind::daily, 656, P{}, message::invalid_record_length},
        {"record length 655", PeriodKind::daily, 655, P{}, 0},
        {"first byte 0", PeriodKind::daily, 20, P{0, 6}, message::field_outside_record},
        {"first after last", PeriodKind::daily, 20, P{7, 6}, message::field_outside_record},
        {"beyond the record", PeriodKind::daily, 20, P{1, 21}, message::field_outside_record},
        {"256 bytes wide", PeriodKind::daily, 300, P{1, 256}, message::field_outside_record},
        {"255 bytes wide", PeriodKind::daily, 300, P{1, 255}, 0},
        {"daily index 9 has no field", PeriodKind::daily, 20,
         P{1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 900}, 0},
        {"minute walks 7 fields", PeriodKind::minute, 20,
         P{1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 500, 900}, 0},
        {"minute index 6 counts", PeriodKind::minute, 20,
         P{1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 500, 900}, message::field_outside_record},
    };
    for (const Case& c : cases) {
        kvt::conversion::ConversionDefinition d;
        d.ascii_file_type = kvt::conversion::AsciiFileType::fixed_records;
        d.period_kind = c.kind;
        d.record_length = c.record_length;
        d.positions = c.positions;
        d.defined = true;
        EXPECT_EQ(kvt::conversion::check_fixed_definition(d).value_or(0), c.problem) << c.name;
    }
    // The run does not start on such a definition.
    RunHarness h;
    h.define_fixed(PeriodKind::daily, 20, {{0, 1, 21}});
    h.write("SP.PRN", records(3));
    h.selection = {"SP.PRN"};
    // Refusal happens inside start_run, so no step is needed before the message appears.
    h.run.start_run();
    EXPECT_FALSE(h.run.is_running());
    EXPECT_EQ(h.messages, std::vector<int>{message::field_outside_record});
    EXPECT_FALSE(h.exists("SP______.D01"));
}

}  // namespace
