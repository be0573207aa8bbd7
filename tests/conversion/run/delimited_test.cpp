/*
 * Pins down how delimited text becomes fixed-size price records when the definition has no
 * reading. Most tests follow one path: define_delimited maps definition indexes to field numbers,
 * the harness writes a text file and converts it, and single_of or int_of picks values out of the
 * output by record size, record number and byte offset. Values carry over from one line to the
 * next, so the order of lines matters as well as their content. The later tests turn to the
 * 10,000-byte chunks: lines that cross a boundary, lines too long for a chunk, and a
 * floating-point error that costs the rest of one.
 */
#include "run_harness.h"

#include <kvt/conversion/ascii_number.h>
#include <kvt/conversion/delimited.h>

#include <cmath>
#include <map>

namespace {

using kvt::conversion::PeriodKind;
using kvt::test::RunHarness;
using kvt::test::single_of;
namespace message = kvt::conversion::message;

// Daily definition indexes: 0 date, 1 close, 2 high, 3 low, 4 open.
constexpr int date = 0, close = 1, high = 2, low = 3, open = 4;
// Record offsets of the daily fields.
constexpr std::size_t at_date = 0, at_open = 4, at_high = 8, at_low = 12, at_close = 16;

// One single expected at a byte offset within a record; offsets that a case does not list are not
// checked.
struct Expected {
    std::size_t offset;
    float value;
};

struct LineCase {
    const char* name;
    std::string text;
    char delimiter;
    // One inner list for each record, in file order; the outer size also fixes how many records
    // the file must hold.
    std::vector<std::vector<Expected>> records;
};

TEST(Delimited, LinesBecomeRecords) {
    // A field the line does not reach keeps the value of the record before, whereas an empty field
    // reads as 0. A blank line therefore zeroes only field 1, and 9403157 split at 7 ends in an
    // empty field that sets open to 0 instead of keeping 3. Reading stops at the first character
    // that cannot continue the number, so 101,5 between semicolons gives 101. In the long field,
    // 254 zeros and the 1 fill the 255 characters, the 2 is cut off, and the value is 1.
    const std::vector<LineCase> cases = {
        {"five values",
         "940315,101.5,102,100.25,101.75\r\n",
         ',',
         {{{at_date, 940315},
           {at_open, 101.5f},
           {at_high, 102},
           {at_low, 100.25f},
           {at_close, 101.75f}}}},
        {"header line gives zeros",
         "Date,Open,High,Low,Close\r\n940315,1,2,3,4\r\n",
         ',',
         {{{at_date, 0}, {at_open, 0}, {at_close, 0}}, {{at_date, 940315}, {at_close, 4}}}},
        {"blank line keeps all but field 1",
         "940315,1,2,3,4\r\n\r\n",
         ',',
         {{{at_date, 940315}},
          {{at_date, 0}, {at_open, 1}, {at_high, 2}, {at_low, 3}, {at_close, 4}}}},
        {"two delimiters give an empty field",
         "940315,,2,3,4\r\n",
         ',',
         {{{at_open, 0}, {at_high, 2}}}},
        {"quotes are not removed",
         "940315,\"101.5\",2,3,4\r\n",
         ',',
         {{{at_open, 0}, {at_high, 2}}}},
        {"a short line keeps the rest",
         "940315,1,2,3,4\r\n940316,9\r\n",
         ',',
         {{{at_open, 1}},
          {{at_date, 940316}, {at_open, 9}, {at_high, 2}, {at_low, 3}, {at_close, 4}}}},
        {"extra fields are ignored", "940315,1,2,3,4,5,6\r\n", ',', {{{at_close, 4}}}},
        {"LF alone ends a line",
         "940315,1,2,3,4\n940316,5,6,7,8\n",
         ',',
         {{{at_date, 940315}, {at_close, 4}}, {{at_date, 940316}, {at_close, 8}}}},
        {"CR alone ends a line",
         "940315,1,2,3,4\r940316,5,6,7,8\r",
         ',',
         {{{at_close, 4}}, {{at_date, 940316}, {at_close, 8}}}},
        {"a last line without line end",
         "940315,1,2,3,4\r\n940316,5",
         ',',
         {{{at_close, 4}}, {{at_date, 940316}, {at_open, 5}, {at_close, 4}}}},
        {"an end-of-file mark is no record", "940315,1,2,3,4\r\n\x1a", ',', {{{at_close, 4}}}},
        {"two stray characters are no record", "940315,1,2,3,4\r\nab", ',', {{{at_close, 4}}}},
        {"semicolons, and a comma inside a value",
         "940315;101,5;2;3;4\r\n",
         ';',
         {{{at_open, 101}, {at_high, 2}, {at_close, 4}}}},
        {"tabs: blanks inside a field are skipped",
         "940315\t 1.5\t\t3\t4\r\n",
         '\t',
         {{{at_open, 1.5f}, {at_high, 0}, {at_low, 3}}}},
        {"blank as delimiter", "940315 1 2 3 4\r\n", ' ', {{{at_date, 940315}, {at_close, 4}}}},
        {"a field is cut at 255 characters",
         "940315," + std::string(254, '0') + "12,2,3,4\r\n",
         ',',
         {{{at_open, 1}, {at_high, 2}}}},
        {"the delimiter may be a character of numbers",
         "940315.5.2.3.4\r\n",
         '.',
         {{{at_date, 940315}, {at_open, 5}, {at_high, 2}, {at_close, 4}}}},
        {"a digit as delimiter",
         "1273\r\n9403157\r\n",
         '7',
         {{{at_date, 12}, {at_open, 3}}, {{at_date, 940315}, {at_open, 0}}}},
    };
    for (const LineCase& c : cases) {
        // A new harness for each case keeps files, messages and carried values from reaching the
        // next one.
        RunHarness h;
        h.define_delimited(PeriodKind::daily,
                           {{date, 1}, {open, 2}, {high, 3}, {low, 4}, {close, 5}});
        h.definition.delimiter = c.delimiter;
        h.write("IBM.TXT", c.text);
        h.convert({"IBM.TXT"});
        const std::string out = h.read("IBM_____.D01");
        // The size is asserted first, so that the loop below does not look for records beyond the
        // end of the output.
        ASSERT_EQ(out.size(), 40 * c.records.size()) << c.name;
        for (std::size_t r = 0; r < c.records.size(); ++r)
            for (const Expected& e : c.records[r])
                EXPECT_EQ(single_of(out, 40, r, e.offset), e.value)
                    << c.name << ", record " << r << " offset " << e.offset;
        // Comparing the whole list shows that nothing but the closing message was given.
        EXPECT_EQ(h.messages, std::vector<int>{message::conversion_finished}) << c.name;
    }
}

// Short texts of number characters and others, each read as atof reads it, whatever ends it and
// wherever it stands in the line.
TEST(Delimited, FieldsReadAsAtofReadsThem) {
    std::vector<std::string> texts = {
        "0",   "7",       "12",      "1.5",      ".5",      "5.",      ".",  "1.2.3",
        "..5", "1234567", "123.456", "12345678", "-1.5",    "+2",      " 7", "7 ",
        "1e5", "1.e2",    "0.1",     "9999999",  "00000.1", "4.25e-1", "x",  ""};
    // The fixed seed makes the same 3,000 texts on each run, so a failure can be repeated.
    std::uint32_t seed = 1994;
    // There is no comma here, so a generated text cannot split into two fields.
    const std::string alphabet = "0123456789.-+ eE";
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::string text;
        // The characters come from r, a copy of the seed, so the length of one text does not
        // change the texts after it. Lengths run from 0 to 9.
        for (std::uint32_t n = (seed >> 16) % 10, r = seed; n != 0; --n) {
            r = r * 1103515245u + 12345u;
            text += alphabet[(r >> 16) % alphabet.size()];
        }
        texts.push_back(text);
    }
    const char* const line_ends[] = {"\r\n", "\n", "\r"};
    std::string file;
    std::vector<float> expected;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const double value = kvt::conversion::ascii_to_double(texts[i]);
        // Such a value would raise a floating-point error and lose the rest of its chunk, which
        // would shift the records that follow.
        if (std::fabs(value) > 3e38) continue;  // no single holds it
        const std::string& t = texts[i];
        // The text stands in all five fields, so it is ended by a delimiter four times and by a
        // line end once. The four commas also keep each line from being empty, so a lone CR is
        // never followed directly by the LF of another line end.
        file += t + "," + t + "," + t + "," + t + "," + t + line_ends[i % 3];
        expected.push_back(static_cast<float>(value));
    }
    RunHarness h;
    h.define_delimited(PeriodKind::daily, {{date, 1}, {open, 2}, {high, 3}, {low, 4}, {close, 5}});
    h.write("A.TXT", file);
    h.convert({"A.TXT"});
    const std::string out = h.read("A_______.D01");
    ASSERT_EQ(out.size(), 40 * expected.size());
    // Counts records, while i counts texts; the two drift apart with each text left out.
    std::size_t r = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Must be the same condition as in the loop that built the file, or r would point at the
        // record of another text.
        if (std::fabs(kvt::conversion::ascii_to_double(texts[i])) > 3e38) continue;
        for (std::size_t offset : {at_date, at_open, at_high, at_low, at_close})
            ASSERT_EQ(single_of(out, 40, r, offset), expected[r])
                << "\"" << texts[i] << "\" at offset " << offset;
        ++r;
    }
    EXPECT_EQ(h.messages, std::vector<int>{message::conversion_finished});
}

TEST(Delimited, SeveralIndexesMayNameOneFieldAndTicksTruncate) {
    RunHarness h;
    // Field 2 feeds both open and close, so one value has to reach two places in the record.
    h.define_delimited(PeriodKind::daily, {{date, 1}, {open, 2}, {close, 2}});
    h.write("A.TXT", "940315,7.5\r\n");
    h.convert({"A.TXT"});
    const std::string daily = h.read("A_______.D01");
    EXPECT_EQ(single_of(daily, 40, 0, at_open), 7.5f);
    EXPECT_EQ(single_of(daily, 40, 0, at_close), 7.5f);

    // Tick: date time price volume, all in record order too.
    h.define_delimited(PeriodKind::tick, {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
    h.write("B.TXT", "940315,1530,101.25,1234567.8\r\n");
    h.convert({"B.TXT"});
    const std::string tick = h.read("B_______.T01");
    ASSERT_EQ(tick.size(), 16u);
    EXPECT_EQ(kvt::test::int_of(tick, 16, 0, 0), 940315);
    EXPECT_EQ(kvt::test::int_of(tick, 16, 0, 4), 1530);
    EXPECT_EQ(single_of(tick, 16, 0, 8), 101.25f);
    // Date, time and volume of a tick are 32-bit integers and only the price is a single, so the
    // volume 1234567.8 loses its fraction.
    EXPECT_EQ(kvt::test::int_of(tick, 16, 0, 12), 1234567);

    // Minute: the time is the last field of the record.
    h.define_delimited(PeriodKind::minute, {{0, 1}, {1, 2}, {2, 3}});
    // The multiplier gives the number in the file extension, here M05.
    h.definition.period_multiplier = 5;
    h.write("C.TXT", "940315,1530,99.5\r\n");
    h.convert({"C.TXT"});
    const std::string minute = h.read("C_______.M05");
    ASSERT_EQ(minute.size(), 28u);
    EXPECT_EQ(single_of(minute, 28, 0, 24), 1530.0f);
    EXPECT_EQ(single_of(minute, 28, 0, 16), 99.5f);
}

// The text of `lines` lines of the given line end, where line `cut` is placed so that the
// 10,000-byte chunk boundary falls `shift` bytes after the start of its line end.
std::string lines_around_boundary(const std::string& line_end, int shift) {
    // Each line has its own date, 940000 + n, so a line lost, doubled or out of order changes the
    // output.
    std::string text;
    int n = 0;
    auto line = [&](std::size_t width) {
        std::string body = std::to_string(940000 + n) + "," + std::to_string(n % 97) + ".25";
        ++n;
        // The zeros go behind the decimals, as in 940000,0.25000, and leave the value unchanged.
        // Taking the larger size means a body is never cut.
        body.resize(std::max(body.size(), width), '0');
        return body + line_end;
    };
    while (text.size() < 9900) text += line(20);
    // Fill up to just before the boundary, then the line whose end straddles it.
    const long room = 10000 - static_cast<long>(text.size()) - shift;
    // With CR LF and a shift of 1, the 450 lines before this take 450 * 22 = 9900 bytes, which
    // leaves room for 10000 - 9900 - 1 = 99 characters. The CR is then byte 9999, the last of the
    // first chunk, and the LF is byte 10000, the first of the next.
    text += line(static_cast<std::size_t>(std::max(room, 9L)));
    while (text.size() < 25000) text += line(30);
    return text;
}

TEST(Delimited, ChunkBoundariesChangeNothing) {
    for (const std::string line_end : {"\r\n", "\n", "\r"}) {
        for (int shift = -3; shift <= 2; ++shift) {
            RunHarness h;
            // The lines have only two fields, so close is never given a value and has to be
            // carried alike in both conversions.
            h.define_delimited(PeriodKind::daily, {{date, 1}, {open, 2}, {close, 3}});
            const std::string text = lines_around_boundary(line_end, shift);
            h.write("A.TXT", text);
            h.convert({"A.TXT"});
            // The same text read in one piece.
            kvt::conversion::RecordBuffers buffers;
            kvt::OFSTRUCT of;
            const kvt::HFILE whole =
                kvt::OpenFile("D:\\WHOLE.D01", &of, kvt::OF_CREATE | kvt::OF_WRITE);
            kvt::conversion::PriceFileWriter writer;
            writer.start(whole);
            kvt::conversion::convert_delimited_chunk(
                text, false, true, ',',
                kvt::conversion::DelimitedLayout(h.definition, PeriodKind::daily),
                PeriodKind::daily, buffers, writer);
            writer.finish();
            kvt::_lclose(whole);
            const std::string chunked = h.read("A_______.D01");
            // The expected count comes from the text itself, so it would show an error that both
            // conversions share.
            std::size_t lines = 0;
            for (std::size_t p = 0; (p = text.find(line_end, p)) != std::string::npos;
                 p += line_end.size())
                ++lines;
            EXPECT_EQ(chunked.size(), 40 * lines) << "shift " << shift;
            EXPECT_EQ(chunked, h.read("WHOLE.D01"))
                << "shift " << shift << " line end " << line_end.size();
        }
    }
}

TEST(Delimited, InputWithoutLineEndsIsRefusedAndTheRunGoesOn) {
    // Both widths leave a full chunk without a line end; 10,000 is the smallest that does, because
    // the characters alone fill the chunk.
    for (std::size_t width : {12000u, 10000u}) {
        RunHarness h;
        h.define_delimited(PeriodKind::daily, {{date, 1}, {open, 2}});
        h.write("A.TXT", "940315,1\r\n" + std::string(width, '7') + "\r\n940316,2\r\n");
        h.write("B.TXT", "940317,3\r\n");
        h.convert({"A.TXT", "B.TXT"});
        // The file is stopped, but the record already converted stays in its output.
        EXPECT_EQ(h.read("A_______.D01").size(), 40u) << "only the complete line before it";
        EXPECT_EQ(h.read("B_______.D01").size(), 40u);
        EXPECT_EQ(h.messages,
                  (std::vector<int>{message::no_line_end, message::conversion_finished}));
        ASSERT_EQ(h.reports.size(), 2u);
        EXPECT_EQ(h.reports[0].result, kvt::conversion::FileResult::stopped);
        EXPECT_EQ(h.reports[1].result, kvt::conversion::FileResult::converted);
    }
    // A line of 9,999 characters and its CR fit one chunk.
    RunHarness h;
    h.define_delimited(PeriodKind::daily, {{date, 1}});
    h.write("A.TXT", "1\r\n" + std::string(9999, 'x') + "\r\n2\r\n");
    h.convert({"A.TXT"});
    // The LF after that CR falls outside the chunk and must not count as a blank line, which would
    // make a fourth record.
    EXPECT_EQ(h.read("A_______.D01").size(), 3 * 40u);
}

TEST(Delimited, FloatingPointErrorLosesTheRestOfTheChunk) {
    RunHarness h;
    h.define_delimited(PeriodKind::daily, {{date, 1}, {open, 2}});
    // Lines of 20 bytes: 500 in the first chunk. Line 10 holds an unmapped value no single holds.
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        std::string line = std::to_string(100000 + i) + "," +
                           (i == 10 ? std::string("1,1e39") : std::string("2,3.0"));
        line.resize(18, ' ');
        text += line + "\r\n";
    }
    h.write("A.TXT", text);
    h.convert({"A.TXT"});
    EXPECT_EQ(h.floating_point_errors, 1);
    // The lost chunk is named by its offset in the file, 0 for the first one.
    EXPECT_EQ(h.lost_chunk_offsets, std::vector<std::uint64_t>{0});
    const std::string out = h.read("A_______.D01");
    // 10 lines before the error, then the second chunk on: lines 500 to 999.
    ASSERT_EQ(out.size(), 40u * (10 + 500));
    EXPECT_EQ(single_of(out, 40, 9, at_date), 100009.0f);
    EXPECT_EQ(single_of(out, 40, 10, at_date), 100500.0f);
    EXPECT_EQ(h.messages.back(), message::conversion_finished);
}

}  // namespace
