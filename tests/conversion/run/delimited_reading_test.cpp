/*
 * Checks how delimited text is converted when the definition carries a reading, with its
 * strictness and header names. The first two tests call read_date and read_time directly; the
 * others write text into a RunHarness, convert it and examine the 40-byte daily records, the
 * reports and the problems left behind. The chunk test also converts the same text in one piece
 * and compares the two price files byte for byte. The last test leaves the reading out and so pins
 * down the behavior without one.
 */
#include "run_harness.h"

#include <kvt/conversion/delimited_reading.h>

#include <string>
#include <vector>

namespace {

namespace conv = kvt::conversion;
using conv::DateFormat;
using conv::PeriodKind;
using conv::ProblemKind;
using conv::TimeFormat;
using kvt::test::RunHarness;
using kvt::test::single_of;

TEST(DelimitedReading, DatesBecomeTheFamilysNumbers) {
    struct Case {
        const char* text;
        DateFormat format;
        double number;  // 0: does not read
    };
    // Years count from 1900, so 2009-03-02 gives (2009 - 1900) * 10000 + 302 = 1090302, and dates
    // before 1900 or after 2099 are refused. With yymmdd, 94 means 1994 but 09 means 2009, and a
    // five-digit text reads as if a zero stood in front. The iso format wants two-digit months and
    // days, while mdy and dmy take one digit too, provided both separators are the same.
    const Case cases[] = {
        {"940103", DateFormat::as_number, 940103},
        {"1090302", DateFormat::as_number, 1090302},
        {"20231230", DateFormat::as_number, 20231230},  // held exactly, so it stands
        {"20231231", DateFormat::as_number, 0},         // a single makes it 20231232
        {"940103.5", DateFormat::as_number, 0},
        {"940103", DateFormat::yymmdd, 940103},
        {"090302", DateFormat::yymmdd, 1090302},
        {"90302", DateFormat::yymmdd, 1090302},
        {"941301", DateFormat::yymmdd, 0},
        {"19940103", DateFormat::yyyymmdd, 940103},
        {"20990101", DateFormat::yyyymmdd, 1990101},
        {"21000101", DateFormat::yyyymmdd, 0},
        {"18991231", DateFormat::yyyymmdd, 0},
        {"1994-01-03", DateFormat::iso, 940103},
        {" 2009-03-02 ", DateFormat::iso, 1090302},
        {"2009-03-02T09:30:00", DateFormat::iso, 1090302},
        {"2009-02-29", DateFormat::iso, 0},
        {"2008-02-29", DateFormat::iso, 1080229},
        {"1994-1-3", DateFormat::iso, 0},
        {"01/03/1994", DateFormat::mdy, 940103},
        {"1/3/1994", DateFormat::mdy, 940103},
        {"3/2/09", DateFormat::mdy, 1090302},
        {"13/01/1994", DateFormat::mdy, 0},
        {"03.01.1994", DateFormat::dmy, 940103},
        {"2-3-2009", DateFormat::dmy, 1090302},
        {"03.01/1994", DateFormat::dmy, 0},
        {"31.04.1994", DateFormat::dmy, 0},
        {"", DateFormat::iso, 0},
    };
    for (const Case& c : cases) {
        const conv::ReadValue read = conv::read_date(c.text, c.format);
        if (c.number == 0) {
            EXPECT_FALSE(read.value) << c.text;
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences the value.
            ASSERT_TRUE(read.value) << c.text;
            EXPECT_EQ(*read.value, c.number) << c.text;
        }
    }
    // Neither text gives a value, so only the kind separates a real date that a single cannot hold
    // from text that is no date at all.
    EXPECT_EQ(conv::read_date("20231231", DateFormat::as_number).problem,
              ProblemKind::inexact_date);
    EXPECT_EQ(conv::read_date("abc", DateFormat::as_number).problem, ProblemKind::bad_date);
}

TEST(DelimitedReading, TimesBecomeHhmm) {
    struct Case {
        const char* text;
        TimeFormat format;
        // Zero cannot mark a refusal here as it does for dates, since midnight reads as 0.
        double number;  // -1: does not read
    };
    // The result is hour * 100 + minute, so 9:30 gives 930. The hh_mm_ss format requires seconds
    // but drops them, and a date in front of the time is passed over.
    const Case cases[] = {
        {"1530", TimeFormat::hhmm, 1530},    {"930", TimeFormat::hhmm, 930},
        {"2460", TimeFormat::hhmm, -1},      {"9:30", TimeFormat::hh_mm, 930},
        {"00:00", TimeFormat::hh_mm, 0},     {"24:00", TimeFormat::hh_mm, -1},
        {"9:3", TimeFormat::hh_mm, -1},      {"15:30:59", TimeFormat::hh_mm_ss, 1530},
        {"15:30", TimeFormat::hh_mm_ss, -1}, {"2009-03-02 09:30", TimeFormat::hh_mm, 930},
    };
    for (const Case& c : cases) {
        const conv::ReadValue read = conv::read_time(c.text, c.format);
        if (c.number < 0) {
            EXPECT_FALSE(read.value) << c.text;
        } else {
            ASSERT_TRUE(read.value) << c.text;
            EXPECT_EQ(*read.value, c.number) << c.text;
        }
    }
}

// Lines of quoted fields, blank lines and faulty fields around the 10,000-byte chunk boundary:
// the records are those of the text read in one piece, and each fault is told once.
TEST(DelimitedReading, ChunkBoundariesChangeNothing) {
    const std::string line = "940103,\"1,5\",\"x\"\"y\"\r\n";  // 22 bytes; field 3 unmapped
    // The filler goes in as whole 14-byte lines, so the text before the tail may be up to 13 bytes
    // longer than lead. The odd step makes lead alternate between even and odd, which gives the
    // tail different positions both with and without a byte order mark.
    for (std::size_t lead = 9970; lead < 10010; lead += 3) {
        std::string text(lead % 2 ? "" : "\xEF\xBB\xBF");
        text += "Date,Open,Name\r\n";
        while (text.size() < lead) text += "940103,1.5,n\r\n";
        // The tail holds five faulty values: \"1,5\" three times, a quoted value with a line end
        // inside it, and bad. The line end within quotes must not end the record, even when a
        // chunk stops there.
        text += "\r\n" + line + "940104,\"2\r\n.5\",z\r\n" + line + "940105,bad,q\r\n" + line;

        // Strict: every fault told once, and no price file.
        RunHarness h;
        // Each pair is a definition index and a field number: date from field 1, open from field
        // 2. Field 3 is left out, so its doubled quotes matter only for finding the end of the
        // field.
        h.define_delimited(PeriodKind::daily, {{0, 1}, {4, 2}});
        // A default reading is strict, which is why only the lenient run below has to set the
        // flag.
        h.definition.reading.emplace();
        h.write("A.TXT", text);
        h.convert({"A.TXT"});
        EXPECT_FALSE(h.exists("A_______.D01"));
        ASSERT_EQ(h.reports.size(), 1u);
        EXPECT_EQ(h.reports[0].result, conv::FileResult::stopped);
        // Lenient: the records of the text read in one piece.
        RunHarness lenient;
        lenient.define_delimited(PeriodKind::daily, {{0, 1}, {4, 2}});
        lenient.definition.reading.emplace();
        lenient.definition.reading->strict = false;
        lenient.write("A.TXT", text);
        lenient.convert({"A.TXT"});
        const std::string chunked = lenient.read("A_______.D01");

        // The reference file is made by calling the conversion functions directly, with the whole
        // text as a single chunk and the same definition as the lenient run.
        conv::RecordBuffers buffers;
        kvt::OFSTRUCT of;
        const kvt::HFILE whole =
            kvt::OpenFile("D:\\WHOLE.D01", &of, kvt::OF_CREATE | kvt::OF_WRITE);
        conv::PriceFileWriter writer;
        writer.start(whole);
        struct Collect : conv::ProblemSink {
            std::vector<conv::InputProblem> got;
            void report(const conv::InputProblem& p) override { got.push_back(p); }
        } problems;
        const conv::ConversionDefinition& d = lenient.definition;
        // This call deals with the start of the file, and the conversion below begins at
        // data_start, so the header does not become a record of the reference file.
        const auto start =
            conv::begin_delimited_file(text, true, ',', *d.reading, d, PeriodKind::daily, problems);
        conv::convert_delimited_chunk_carefully(
            std::string_view(text).substr(start.data_start), false, true, ',',
            conv::DelimitedLayout(d, PeriodKind::daily),
            conv::CarefulFields(d, PeriodKind::daily, *d.reading), PeriodKind::daily, buffers,
            writer, problems);
        // The writer must be finished and the handle closed before the file is read back for the
        // comparison.
        writer.finish();
        kvt::_lclose(whole);

        EXPECT_EQ(chunked, lenient.read("WHOLE.D01")) << "lead " << lead;
        const std::size_t records = chunked.size() / 40;
        // Stops the test before records - 2 could wrap around on a file that is too short.
        ASSERT_GE(records, 6u);
        // "1,5" and "2\r\n.5" do not read; "bad" does not either.
        EXPECT_EQ(single_of(chunked, 40, records - 1, 0), 940103.0f);
        // The second last record comes from the line with bad: its date stands and its open is 0,
        // so a faulty value does not cost a lenient run the whole record.
        EXPECT_EQ(single_of(chunked, 40, records - 2, 4), 0.0f);
        EXPECT_EQ(single_of(chunked, 40, records - 2, 0), 940105.0f);
        // One problem for the header and five for the faulty values; a value told again after a
        // chunk boundary would raise the count.
        ASSERT_EQ(h.problems.size(), 6u) << "lead " << lead;
        EXPECT_EQ(lenient.problems.size(), 1u) << "only the header is told";
        EXPECT_EQ(h.problems[0].kind, ProblemKind::header_skipped);
        const std::size_t at = text.find("\"1,5\"");
        EXPECT_EQ(h.problems[1].kind, ProblemKind::not_a_number);
        // The offset counts from the start of the file, byte order mark included, and points at
        // the opening quote, although the problem's text comes without quotes.
        EXPECT_EQ(h.problems[1].offset, at);
        EXPECT_EQ(h.problems[1].text, "1,5");
        EXPECT_EQ(h.problems[2].text, "2\r\n.5");
        EXPECT_EQ(h.problems[3].text, "1,5");
        EXPECT_EQ(h.problems[4].text, "bad");
        EXPECT_EQ(h.problems[4].offset, text.find("bad"));
        EXPECT_EQ(h.problems[5].text, "1,5");
    }
}

TEST(DelimitedReading, HeaderNamesGiveEachFileItsColumns) {
    RunHarness h;
    h.define_delimited(PeriodKind::daily, {});
    h.definition.reading.emplace();
    // Names are stored by definition index and matched without regard to case, so date finds both
    // Date and DATE. No field numbers are given above, so the columns come from each file's own
    // header, and B may have them in another order.
    h.definition.reading->column_names[0] = "date";
    h.definition.reading->column_names[1] = "CLOSE";  // index 1 is close
    h.write("A.TXT", "Date,Close\r\n940103,5\r\n");
    h.write("B.TXT", "close,x,DATE\r\n7,y,940104\r\n");
    // Day does not match the wanted name, so this file is stopped and leaves no records, while the
    // two before it keep theirs.
    h.write("C.TXT", "Day,Close\r\n940105,9\r\n");
    h.convert({"A.TXT", "B.TXT", "C.TXT"});
    EXPECT_EQ(single_of(h.read("A_______.D01"), 40, 0, 16), 5.0f);
    EXPECT_EQ(single_of(h.read("B_______.D01"), 40, 0, 0), 940104.0f);
    EXPECT_EQ(single_of(h.read("B_______.D01"), 40, 0, 16), 7.0f);
    EXPECT_EQ(h.read("C_______.D01"), "");
    ASSERT_EQ(h.reports.size(), 3u);
    EXPECT_EQ(h.reports[2].result, conv::FileResult::stopped);
    ASSERT_FALSE(h.problems.empty());
    // The file without the column is converted last, so its problem stands at the end, and the
    // text is the name as the definition gives it.
    EXPECT_EQ(h.problems.back().kind, ProblemKind::no_such_column);
    EXPECT_EQ(h.problems.back().text, "date");
}

TEST(DelimitedReading, TheFamilysRuleIsUnchangedWithoutAReading) {
    RunHarness h;
    h.define_delimited(PeriodKind::daily, {{0, 1}, {4, 2}});
    h.write("A.TXT", "Date,Open\r\n940103,\"5\"\r\n\r\n");
    h.convert({"A.TXT"});
    // Without a reading the header and the blank line each become a record, and the odd values
    // raise no problem.
    EXPECT_EQ(h.read("A_______.D01").size(), 3 * 40u) << "a header, a quoted value, a blank line";
    EXPECT_TRUE(h.problems.empty());
}

}  // namespace
