/*
 * Drives whole conversion runs over small files and checks what is left on disk, what was asked
 * and which messages appeared. A run takes a selection and a definition, works in steps, and
 * clears both when it ends, so each further run needs them set again. Output is staged in a
 * temporary file beside the old price file and takes its place only once the input is converted.
 * The later tests cover runs that are dropped midway and outputs that must be refused.
 */
#include "run_harness.h"

#include <sys/stat.h>

#include <functional>
#include <map>

namespace {

using kvt::conversion::FileResult;
using kvt::conversion::PeriodKind;
using kvt::test::RunHarness;
using kvt::test::single_of;
namespace message = kvt::conversion::message;

// Field 1 of a line goes to definition index 0, the date, and field 2 to index 4, the open. In the
// 40-byte daily record these are the singles at offsets 0 and 4.
void define_daily(RunHarness& h) {
    h.define_delimited(PeriodKind::daily, {{0, 1}, {4, 2}});
}

// Both starts must be refused: the first has no definition at all, the second is marked as defined
// and has a file type but lacks the period kind. Each attempt shows the message again.
TEST(ConversionRun, NeedsACompleteDefinition) {
    RunHarness h;
    h.selection = {"A.TXT"};
    h.run.start_run();  // nothing defined
    h.definition.defined = true;
    h.definition.ascii_file_type = kvt::conversion::AsciiFileType::delimited;
    h.run.start_run();  // no period kind
    EXPECT_FALSE(h.run.is_running());
    EXPECT_EQ(h.messages, (std::vector<int>{message::position_or_type_not_defined,
                                            message::position_or_type_not_defined}));
}

TEST(ConversionRun, EmptySelectionEndsAtTheFirstStep) {
    RunHarness h;
    define_daily(h);
    // With nothing to convert, the single step only finishes the run, and its message still
    // appears.
    EXPECT_EQ(h.convert({}), 1);
    EXPECT_EQ(h.messages, std::vector<int>{message::conversion_finished});
}

TEST(ConversionRun, EndOfRunClearsSelectionAndDefinitionButKeepsTheRest) {
    RunHarness h;
    define_daily(h);
    h.definition.delimiter = ';';
    h.definition.period_multiplier = 3;
    h.write("A.TXT", "1;2\r\n");
    h.convert({"A.TXT"});
    EXPECT_TRUE(h.exists("A_______.D03"));
    EXPECT_TRUE(h.selection.empty());
    EXPECT_FALSE(h.definition.defined);
    EXPECT_EQ(h.definition.period_kind, PeriodKind::none);
    EXPECT_EQ(h.definition.ascii_file_type, kvt::conversion::AsciiFileType::none);
    EXPECT_EQ(h.definition.delimiter, ';');
    EXPECT_EQ(h.definition.period_multiplier, 3);
    // For delimited text an entry holds the field number itself, so index 4 still says field 2.
    EXPECT_EQ(h.definition.positions[4], 2);
    // Running again needs a new definition.
    h.selection = {"A.TXT"};
    h.run.start_run();
    EXPECT_FALSE(h.run.is_running());
    EXPECT_EQ(h.messages.back(), message::position_or_type_not_defined);
    // A second run over a new selection starts with its first file.
    define_daily(h);
    h.write("B.TXT", "5;6\r\n");
    h.convert({"B.TXT"});
    // The multiplier 3 was not set again; it survived the first run and still gives D03.
    EXPECT_TRUE(h.exists("B_______.D03"));
}

TEST(ConversionRun, OverwriteQuestion) {
    struct Case {
        const char* name;
        std::deque<bool> answers;
        int steps;
        std::string a_out, b_out;  // expected contents: "old" or a record count
    };
    // One pass declines the first file and the other the last. The question comes up once, as only
    // one output exists beforehand, and the other input is converted in either case. One line
    // gives 40 bytes and two lines give 80.
    for (const bool last_declined : {false, true}) {
        RunHarness h;
        define_daily(h);
        h.write("A.TXT", "1,2\r\n");
        h.write("B.TXT", "3,4\r\n5,6\r\n");
        h.write(last_declined ? "B_______.D01" : "A_______.D01", "old");
        h.answers = {false};
        const int steps = h.convert({"A.TXT", "B.TXT"});
        EXPECT_EQ(h.prompts, std::vector<std::string>{"File Exists - Overwrite it?"});
        EXPECT_EQ(h.read(last_declined ? "B_______.D01" : "A_______.D01"), "old");
        EXPECT_EQ(h.read(last_declined ? "A_______.D01" : "B_______.D01").size(),
                  last_declined ? 40u : 80u);
        // Declining the last file ends the run in that very step.
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(h.messages, std::vector<int>{message::conversion_finished});
        EXPECT_EQ(h.reports[last_declined ? 1 : 0].result, FileResult::declined);
    }
    RunHarness h;
    define_daily(h);
    h.write("A.TXT", "1,2\r\n");
    // The old file is longer than the new one, so writing over it without replacing it would leave
    // 400 bytes instead of 40.
    h.write("A_______.D01", std::string(400, 'x'));
    h.answers = {true};
    h.convert({"A.TXT"});
    EXPECT_EQ(h.read("A_______.D01").size(), 40u) << "replaced, not written over";
}

TEST(ConversionRun, FilesThatCannotBeReadOrWrittenAreReportedAndSkipped) {
    RunHarness h;
    define_daily(h);
    h.write("B.TXT", "3,4\r\n");
    h.convert({"MISSING.TXT", "B.TXT"});
    EXPECT_EQ(h.messages,
              (std::vector<int>{message::cannot_find_file, message::conversion_finished}));
    // An input that is not found must not leave an empty price file behind.
    EXPECT_FALSE(h.exists("MISSING_.D01"));
    EXPECT_TRUE(h.exists("B_______.D01"));

    // An output directory that is not there.
    RunHarness g;
    define_daily(g);
    g.write("A.TXT", "1,2\r\n");
    g.data_directory = "D:\\NOWHERE";
    // The input has its full path, so it is found although the data directory is missing, and only
    // opening the output fails.
    g.convert({"D:\\A.TXT"});
    EXPECT_EQ(g.messages,
              (std::vector<int>{message::cannot_open_output_file, message::conversion_finished}));
    EXPECT_EQ(g.reports.at(0).result, FileResult::skipped);
}

TEST(ConversionRun, NoMemoryForTheChunkCostsNoFile) {
    RunHarness h;
    define_daily(h);
    h.write("A.TXT", "1,2\r\n");
    h.write("A_______.D01", "old");
    const int blocks = kvt::testing::live_global_blocks();
    // The very next global allocation fails. It comes before the overwrite question and before the
    // old file is touched, hence no prompt and the unchanged content below.
    kvt::testing::fail_next_global_allocs(1);
    h.convert({"A.TXT"});
    EXPECT_EQ(h.messages,
              (std::vector<int>{message::low_memory_problem, message::conversion_finished}));
    EXPECT_EQ(h.read("A_______.D01"), "old");
    EXPECT_TRUE(h.prompts.empty());
    // The failed path must give back whatever it had taken.
    EXPECT_EQ(kvt::testing::live_global_blocks(), blocks);
}

TEST(ConversionRun, ReleasesItsMemoryAndKeepsRecordBuffersFromFileToFile) {
    RunHarness h;
    const int blocks = kvt::testing::live_global_blocks();
    h.define_delimited(PeriodKind::daily, {{0, 1}, {4, 2}});
    h.write("A.TXT", "1,2\r\n");
    // This line has no second field, so nothing is stored for the open and the buffer keeps the 2
    // from A.
    h.write("B.TXT", "3\r\n");
    h.convert({"A.TXT", "B.TXT"});
    EXPECT_EQ(kvt::testing::live_global_blocks(), blocks);
    const std::string b = h.read("B_______.D01");
    EXPECT_EQ(single_of(b, 40, 0, 0), 3.0f);
    EXPECT_EQ(single_of(b, 40, 0, 4), 2.0f) << "open kept from the last line of A";
}

TEST(ConversionRun, StartingAgainWhileRunningChangesNothing) {
    RunHarness h;
    // Each line is 4 bytes including CR LF, and the date stands in columns 1 and 2.
    h.define_fixed(PeriodKind::daily, 4, {{0, 1, 2}});
    std::string text;
    for (int i = 0; i < 120; ++i) text += "12\r\n";
    h.write("A.PRN", text);
    h.write("B.PRN", "34\r\n");
    h.selection = {"A.PRN", "B.PRN"};
    h.run.start_run();
    h.run.run_one_step();
    h.run.start_run();
    // One step takes 50 records of 4 bytes, which makes 200. A second start must not put the
    // offset back to 0, or records would be converted twice.
    EXPECT_EQ(h.run.byte_offset(), 200u);
    h.run_to_end();
    EXPECT_EQ(h.read("A_______.D01").size(), 120 * 40u);
    EXPECT_EQ(h.read("B_______.D01").size(), 40u);
}

}  // namespace

namespace {

// Lists the temporaries of unfinished outputs, known by their name prefix. Directory order is not
// fixed, so callers should look only at the count.
std::vector<std::string> staged_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with(kvt::staged_file_prefix)) names.push_back(name);
    }
    return names;
}

// Counting from 100000 keeps each line at 10 bytes, so the size of the text follows from the
// count: 5000 lines are 50000 bytes.
std::string lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::to_string(100000 + i) + ",1\r\n";
    return text;
}

TEST(ConversionRun, TheOldPriceFileStaysUntilTheNewOneIsWhole) {
    RunHarness h;
    define_daily(h);
    h.write("A.TXT", lines(5000));  // five chunks of delimited text
    h.write("A_______.D01", "old");
    h.answers = {true};
    h.selection = {"A.TXT"};
    h.run.start_run();
    // Two steps leave the file half done, with the output open and staged. The checks below depend
    // on this, so the text must stay longer than two chunks.
    h.run.run_one_step();
    h.run.run_one_step();
    EXPECT_TRUE(h.run.output_open());
    EXPECT_TRUE(h.read("A_______.D01") == "old") << "replaced only when the file is converted";
    EXPECT_EQ(staged_in(h.data).size(), 1u);
    h.run_to_end();
    EXPECT_EQ(h.read("A_______.D01").size(), 5000 * 40u);
    EXPECT_TRUE(staged_in(h.data).empty());
}

TEST(ConversionRun, AnAbandonedRunLeavesTheOldFileAndNoTemporary) {
    RunHarness h;
    define_daily(h);
    h.write("A.TXT", lines(5000));
    h.write("A_______.D01", "old");
    h.answers = {true};
    h.selection = {"A.TXT"};
    {
        // This run has a scope of its own, so its destructor fires at the closing brace while the
        // output is still open. That must drop the temporary and leave the old file alone. The
        // harness's own run is not started here.
        kvt::conversion::ConversionRun run(h.definition, h.selection, h.buffers, h.operations());
        run.start_run();
        run.run_one_step();
        run.run_one_step();
        ASSERT_TRUE(run.output_open());
    }
    EXPECT_TRUE(h.read("A_______.D01") == "old");
    EXPECT_TRUE(staged_in(h.data).empty());
}

TEST(ConversionRun, TheFirstOpeningSweepsTemporariesOfKilledRuns) {
    RunHarness h;
    define_daily(h);
    // The leftover belongs to B, which this run never converts, so the sweep goes by the prefix
    // and not by the current output name.
    kvt::test::write_file(h.data / ".kvt-staged.B_______.D01.Xy12Ab", "torn");
    h.write("A.TXT", "1,2\r\n");
    h.convert({"A.TXT"});
    EXPECT_TRUE(staged_in(h.data).empty());
    EXPECT_TRUE(h.exists("A_______.D01"));
}

// Outputs the run must not write: each refused with its message, every file as it was.
TEST(ConversionRun, RefusedOutputs) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(RunHarness&)> prepare;
        std::vector<std::string> selection;
        int message;
        std::size_t refused;  // the report that is refused
    };
    const std::string input = "1,2\r\n";
    // An input counts as its own output by identity, not by spelling: through another letter case,
    // a symbolic link or a hard link, where no path comparison would show it. The two STOCKS names
    // are both cut to STOCKS_2 at eight bytes, so the second would replace the first one's result.
    const std::vector<Case> cases = {
        {"an input that bears its own output name",
         [&](RunHarness& h) { h.write("IN______.D01", input); },
         {"IN______.D01"},
         message::output_is_input,
         0},
        {"the same in another letter case",
         [&](RunHarness& h) { h.write("in______.d01", input); },
         {"in______.d01"},
         message::output_is_input,
         0},
        {"an input linked to its own output name",
         [&](RunHarness& h) {
             h.write("IN______.D01", input);
             fs::create_symlink("IN______.D01", h.data / "IN.TXT");
         },
         {"IN.TXT"},
         message::output_is_input,
         0},
        {"an input that is a hard link of its output",
         [&](RunHarness& h) {
             h.write("IN______.D01", input);
             fs::create_hard_link(h.data / "IN______.D01", h.data / "IN.TXT");
         },
         {"IN.TXT"},
         message::output_is_input,
         0},
        {"a second input of one output name",
         [&](RunHarness& h) {
             h.write("STOCKS_2023.TXT", input);
             h.write("STOCKS_2024.TXT", "3,4\r\n");
         },
         {"STOCKS_2023.TXT", "STOCKS_2024.TXT"},
         message::output_name_taken,
         1},
        {"a FIFO under the output name",
         [&](RunHarness& h) {
             h.write("P.TXT", input);
             ASSERT_EQ(::mkfifo((h.data / "P_______.D01").c_str(), 0644), 0);
         },
         {"P.TXT"},
         message::output_not_regular_file,
         0},
        {"a directory under the output name",
         [&](RunHarness& h) {
             h.write("P.TXT", input);
             fs::create_directories(h.data / "P_______.D01");
         },
         {"P.TXT"},
         message::output_not_regular_file,
         0},
    };
    for (const Case& c : cases) {
        RunHarness h;
        define_daily(h);
        c.prepare(h);
        // Only regular files are recorded, since reading a directory fails and reading a FIFO
        // without a writer would block the test.
        std::map<std::string, std::string> before;
        for (const auto& e : fs::directory_iterator(h.data))
            if (e.is_regular_file()) before[e.path().filename()] = h.read(e.path().filename());
        // Answers are ready in case a question is asked, but the refusal has to come first, so
        // prompts must stay empty.
        h.answers = {true, true};
        h.convert(c.selection);
        EXPECT_EQ(h.messages, (std::vector<int>{c.message, message::conversion_finished}))
            << c.name;
        ASSERT_GT(h.reports.size(), c.refused) << c.name;
        EXPECT_EQ(h.reports[c.refused].result, FileResult::skipped) << c.name;
        EXPECT_TRUE(h.prompts.empty()) << c.name << ": nothing to ask about";
        for (const auto& [name, bytes] : before) {
            // The first of two inputs is converted; everything else is as it was.
            if (name == "STOCKS_2.D01") continue;
            EXPECT_EQ(h.read(name), bytes) << c.name << ": " << name;
        }
        // This is the one case in which a file is converted. The date 1 comes from the first
        // input; a 3 would mean the second had been written over it.
        if (c.message == message::output_name_taken) {
            EXPECT_EQ(h.read("STOCKS_2.D01").size(), 40u) << "the first input's price file";
            EXPECT_EQ(single_of(h.read("STOCKS_2.D01"), 40, 0, 0), 1.0f);
        }
        EXPECT_TRUE(staged_in(h.data).empty()) << c.name;
    }
}

}  // namespace
