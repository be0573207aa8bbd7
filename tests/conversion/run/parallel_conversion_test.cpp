// The threaded conversion against the stepped one: every output byte, every message, every lost
// chunk and the record buffers left for the next file must be the same, at segment sizes from a
// byte (a boundary at every line) up to larger than the file.
#include "run_harness.h"

#include <kvt/conversion/parallel_conversion.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace conv = kvt::conversion;
using kvt::test::RunHarness;

namespace {

// All that a conversion leaves behind, flattened to strings and numbers so that two runs compare
// with one ==. The vectors keep their order, so the same messages in another order count as a
// difference.
struct Outcome {
    std::vector<std::string> outputs;
    std::vector<int> messages;
    std::vector<std::uint64_t> lost_chunks;
    std::vector<std::string> reports;   // result, message and bytes of each file
    std::string buffers;                // what the run leaves for the next file
    std::vector<std::string> problems;  // careful reading: kind, offset, field and text

    // Being defaulted, it takes in a newly added field without further work.
    bool operator==(const Outcome&) const = default;
};

// One input set. prepare runs again for each conversion on a new harness, so it has to produce the
// same bytes each time; the random texts therefore use fixed seeds.
struct Case {
    std::string name;
    // Writes the inputs and defines the conversion; returns the selection.
    std::function<std::vector<std::string>(RunHarness&)> prepare;
    std::string sizes = "small";  // "tiny" cases are small enough for one-byte segments
};

Outcome convert(const Case& c, conv::ParallelSettings settings) {
    // A new harness for each call starts with its own drive and record buffers, so nothing from an
    // earlier setting can reach this outcome.
    RunHarness h;
    h.run.set_parallel(settings);
    auto names = c.prepare(h);
    h.convert(names);
    Outcome o;
    for (const auto& r : h.reports) {
        const auto cut = r.output.find_last_of('\\');
        // Reports carry a path, while read() wants the bare name. Without a backslash, npos + 1
        // wraps to 0 and the whole name is kept. A file without output adds an empty string, so
        // outputs and reports stay in step.
        o.outputs.push_back(r.output.empty() ? "" : h.read(r.output.substr(cut + 1)));
        o.reports.push_back(std::to_string(static_cast<int>(r.result)) + " " +
                            std::to_string(r.message) + " " + std::to_string(r.bytes_written));
    }
    o.messages = h.messages;
    for (const auto& p : h.problems)
        o.problems.push_back(std::to_string(static_cast<int>(p.kind)) + " " +
                             std::to_string(p.offset) + " " + std::to_string(p.field_number) + " " +
                             p.text);
    o.lost_chunks = h.lost_chunk_offsets;
    // The buffers of all three kinds are compared, whichever kind the case converts, so a stray
    // write to another kind shows up too.
    for (auto kind : {conv::PeriodKind::daily, conv::PeriodKind::minute, conv::PeriodKind::tick}) {
        auto bytes = h.buffers.record(kind);
        o.buffers.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    return o;
}

// Lines of a few numbers with every kind of line end, short lines, blank lines and now and then
// a value no single holds.
std::string awkward_lines(std::size_t count, unsigned seed, int error_every) {
    // The standard fixes the sequence of mt19937, so a seed gives the same text in both runs being
    // compared.
    std::mt19937 random(seed);
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned pick = random() % 100;
        // Picks below 10 give 1 to 3 fields. Those below 3 also leave fields blank, so such a line
        // is empty or holds little more than commas.
        const int fields = pick < 10 ? 1 + static_cast<int>(random() % 3) : 6;
        for (int f = 0; f < fields; ++f) {
            if (f) text += ',';
            // With error_every 0 the test stops before the modulo, which avoids a division by zero
            // and draws no random number.
            if (error_every && random() % static_cast<unsigned>(error_every) == 0) {
                text += "1e39";
            } else if (pick < 3) {
                // blank field
            } else {
                text += std::to_string(random() % 100000) + "." + std::to_string(random() % 100);
            }
        }
        const unsigned end = random() % 10;
        // About 60% CR LF, 20% LF and 20% CR. A CR followed by an empty line that ends in LF forms
        // one more CR LF pair by chance.
        text += end < 6 ? "\r\n" : end < 8 ? "\n" : "\r";
    }
    return text;
}

std::vector<std::string> daily(RunHarness& h, const std::vector<std::string>& texts) {
    // Field numbers count from 1, since 0 in positions means not mapped. Index 7 takes field 6,
    // the last one on a full line.
    h.define_delimited(conv::PeriodKind::daily, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {7, 6}});
    std::vector<std::string> names;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        names.push_back("IN" + std::to_string(i) + ".TXT");
        h.write(names.back(), texts[i]);
    }
    return names;
}

Case delimited_case(std::string name, std::vector<std::string> texts, std::string sizes = "small") {
    // The texts are captured by value because the case outlives this call.
    return {std::move(name), [texts](RunHarness& h) { return daily(h, texts); }, std::move(sizes)};
}

std::string line_of(std::size_t length, char end = '\r') {
    std::string line(length, '7');
    // Commas at 3, 13, 23 and so on keep each number to nine digits at most, well within a single.
    // length leaves out the end character: line_of(9999) is 10,000 bytes with its CR.
    for (std::size_t i = 3; i < length; i += 10) line[i] = ',';
    return line + end;
}

std::vector<Case> cases() {
    const std::string body = awkward_lines(4000, 1, 0);
    std::vector<Case> all;
    all.push_back(delimited_case("clean awkward lines", {body}));
    all.push_back(delimited_case("errors here and there", {awkward_lines(4000, 2, 300)}));
    all.push_back(delimited_case("error in the first line", {"1e39,1\r\n" + body}));
    // The cut falls just after the first LF at or past the middle, so the bad line starts at a
    // line start and no other line is split.
    all.push_back(delimited_case(
        "error in the middle", {body.substr(0, body.find('\n', body.size() / 2) + 1) +
                                "5,1e39\r\n" + body.substr(body.find('\n', body.size() / 2) + 1)}));
    all.push_back(delimited_case("error in the last line, no line end", {body + "1,2,3e40"}));
    all.push_back(delimited_case("lines of 9,999 and 10,000 bytes",
                                 {body + line_of(9999) + body + line_of(10000) + body}));
    all.push_back(
        delimited_case("a line of 10,001 bytes with CR LF", {body + line_of(10001) + "\n" + body}));
    // 9,998 bytes, CR and LF make exactly 10,000, so the first two pairs end at bytes 10,000 and
    // 20,000.
    all.push_back(delimited_case("a pair cut at the chunk end",
                                 {line_of(9998) + "\n" + line_of(9998) + "\n" + body}));
    all.push_back(delimited_case("a long last line", {body + std::string(10000, '1')}));
    all.push_back(delimited_case("lone LF", {awkward_lines(2000, 3, 0) + std::string(3000, '\n')}));
    std::string cr_only = awkward_lines(3000, 4, 500);
    // Each CR LF becomes CR CR, which adds an empty line after the full one.
    std::replace(cr_only.begin(), cr_only.end(), '\n', '\r');
    all.push_back(delimited_case("CR only", {cr_only}));
    // These tails have no line end. \x1a is the old DOS end-of-file mark.
    for (const char* tail : {"1", "12", "123", "\x1a", "\x1a\x1a", "4,5,6", "9,"})
        all.push_back(delimited_case(std::string("short tail ") + tail, {body + tail}));
    // The second file opens with lines of one and two fields, so the other mapped fields get no
    // text there and depend on what the first file left.
    all.push_back(delimited_case("records carried into a second file",
                                 {body, "1\r\n2,3\r\n" + awkward_lines(500, 5, 0)}));
    // Even this case has to produce a report, as the comparison test asserts that there is one.
    all.push_back(delimited_case("empty file", {""}));
    all.push_back(delimited_case("small", {awkward_lines(300, 6, 40)}, "tiny"));
    all.push_back(delimited_case("small, with a last line and no line end",
                                 {awkward_lines(300, 6, 0) + "940,1,2"}, "tiny"));
    all.push_back(delimited_case(
        "small, long line", {awkward_lines(100, 7, 0) + line_of(12000) + awkward_lines(100, 8, 30)},
        "tiny"));
    // The careful reading kvtprice uses: a header, blank lines, quotes, problems by offset.
    auto careful = [](std::string name, std::string text, bool strict, std::string sizes) {
        return Case{name,
                    [text, strict](RunHarness& h) {
                        // daily() fills in the delimited definition first; the careful reading is
                        // then added to the same definition.
                        auto names = daily(h, {text});
                        conv::DelimitedReading reading;
                        reading.strict = strict;
                        h.definition.reading = reading;
                        return names;
                    },
                    sizes};
    };
    // Quoted fields that hold line ends, so that segment boundaries fall inside them.
    std::string quoted;
    // Odd rounds add a quoted field running over three lines, even rounds two line ends and a
    // doubled quote. Each round has its own seed, so boundaries meet the quotes at varied places.
    for (int i = 0; i < 300; ++i)
        quoted += awkward_lines(8, 12 + static_cast<unsigned>(i), 0) +
                  (i % 2 ? "\"1\r\n2\n3\",3,4\r\n" : "\r\n\r\n\"x\"\"y\",5\r\n");
    all.push_back(careful("careful, header, quotes, blank lines",
                          "Date,Open,High,Low,Close,Vol\r\n" + quoted + "\x1a", false, "small"));
    const std::string plain = awkward_lines(1500, 16, 0);
    // After the quote before 6, the next one comes 1,500 lines later. A segment that starts in
    // between cannot tell from its own bytes that a quote is open.
    all.push_back(careful("careful, a quote never closed",
                          plain + "5,\"6\r\n" + plain + "\"7\r\n" + plain, false, "small"));
    all.push_back(
        careful("careful and strict, faults told", awkward_lines(3000, 13, 200), true, "small"));
    all.push_back(
        careful("careful and lenient, lost chunks", awkward_lines(3000, 14, 200), false, "small"));
    all.push_back(careful("careful, small", "Date,Open\r\n" + awkward_lines(300, 15, 0) + "1,2",
                          false, "tiny"));
    all.push_back({"tick values beyond 32 bits", [](RunHarness& h) {
                       // Field 2 feeds both index 1 and index 3. 3e9 is above 2^31 - 1 but below
                       // 2^32, while 1e19 is also beyond a signed 64-bit value.
                       h.define_delimited(conv::PeriodKind::tick, {{0, 1}, {1, 2}, {2, 3}, {3, 2}});
                       std::string text;
                       std::mt19937 random(9);
                       for (int i = 0; i < 3000; ++i) {
                           const unsigned pick = random() % 50;
                           text += std::to_string(random()) +
                                   (pick == 0   ? ",1e19"
                                    : pick == 1 ? ",3e9"
                                                : ",12") +
                                   "," + std::to_string(random() % 1000) + "\r\n";
                       }
                       h.write("T.TXT", text);
                       return std::vector<std::string>{"T.TXT"};
                   }});
    all.push_back(
        {"fixed records", [](RunHarness& h) {
             // 6 + 6 + 8 bytes and CR LF make 22. The value 9e99, in about one record of 400, is
             // beyond a single.
             h.define_fixed(conv::PeriodKind::daily, 22, {{0, 1, 6}, {1, 7, 12}, {4, 13, 20}});
             std::string text;
             std::mt19937 random(10);
             for (int i = 0; i < 5123; ++i) {
                 char line[32];
                 const bool bad = random() % 400 == 0;
                 std::snprintf(line, sizeof line, "%06u%6s%8u\r\n", 940101 + i % 300,
                               bad ? "9e99" : "12.5", static_cast<unsigned>(random() % 99999));
                 text += line;
             }
             h.write("F.PRN", text + "12345");  // a part record at the end
             return std::vector<std::string>{"F.PRN"};
         }});
    all.push_back({"computrac", [](RunHarness& h) {
                       h.definition.computrac_choice = true;
                       h.definition.defined = true;
                       // Two records of 53 bytes: the first is the header, the second describes
                       // file number 3 with period letter D.
                       std::string master(53 * 2, ' ');
                       master[53] = 3;
                       master[53 + 33] = 'D';
                       h.write("MASTER", master);
                       h.write("F3.DOP", "\"DATE\",1\r\"HIGH\",1\r\"X\",1\r\"CLOSE\",1\r");
                       std::string data;
                       std::mt19937 random(11);
                       // Four field names of 4 bytes each give 16-byte records, so this is 3,001
                       // whole records of arbitrary bits.
                       for (int i = 0; i < 16 * 3001; ++i) data += static_cast<char>(random());
                       h.write("F3.DAT", data);
                       return std::vector<std::string>{"F3.DAT"};
                   }});
    return all;
}

TEST(ParallelConversion, GivesTheSteppedRunsOutputAtEverySegmentSize) {
    for (const Case& c : cases()) {
        // One thread and segment size 0 select the stepped run, converted once per case as the
        // reference for all the settings below.
        const Outcome stepped = convert(c, {1, 0});
        ASSERT_FALSE(stepped.reports.empty()) << c.name;
        std::vector<std::size_t> sizes = {97, 4096, 9999, 10000, 65536, 1 << 20};
        // One-byte segments cost a boundary at each byte, so only the tiny cases get them: 13
        // sizes with 2 thread counts, 26 conversions, against 12 for the others.
        if (c.sizes == "tiny") sizes.insert(sizes.begin(), {1, 2, 3, 5, 7, 13, 31});
        for (std::size_t size : sizes) {
            for (unsigned jobs : {2u, 5u}) {
                EXPECT_EQ(convert(c, {jobs, size}), stepped)
                    << c.name << ", segments of " << size << " bytes, " << jobs << " threads";
            }
        }
    }
}

// The cases must reach what they are about: lost chunks, a file stopped by a long line.
TEST(ParallelConversion, CasesMeetErrorsAndLongLines) {
    // Two runs that never met an error would also be equal, so this keeps the comparison from
    // passing for want of hard input. The stepped run alone is enough to show it.
    bool lost = false, stopped = false;
    for (const Case& c : cases()) {
        const Outcome o = convert(c, {1, 0});
        lost = lost || !o.lost_chunks.empty();
        stopped = stopped ||
                  std::count(o.messages.begin(), o.messages.end(), conv::message::no_line_end) > 0;
    }
    EXPECT_TRUE(lost);
    EXPECT_TRUE(stopped);
}

}  // namespace
