#include "run_harness.h"

namespace {

using kvt::conversion::FileResult;
using kvt::conversion::PeriodKind;
using kvt::test::RunHarness;
using kvt::test::single_of;
namespace message = kvt::conversion::message;

void define_daily(RunHarness& h) {
    h.define_delimited(PeriodKind::daily, {{0, 1}, {4, 2}});
}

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
    EXPECT_TRUE(h.exists("B_______.D03"));
}

TEST(ConversionRun, OverwriteQuestion) {
    struct Case {
        const char* name;
        std::deque<bool> answers;
        int steps;
        std::string a_out, b_out;  // expected contents: "old" or a record count
    };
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
    EXPECT_FALSE(h.exists("MISSING_.D01"));
    EXPECT_TRUE(h.exists("B_______.D01"));

    // An output directory that is not there.
    RunHarness g;
    define_daily(g);
    g.write("A.TXT", "1,2\r\n");
    g.data_directory = "D:\\NOWHERE";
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
    kvt::testing::fail_next_global_allocs(1);
    h.convert({"A.TXT"});
    EXPECT_EQ(h.messages,
              (std::vector<int>{message::low_memory_problem, message::conversion_finished}));
    EXPECT_EQ(h.read("A_______.D01"), "old");
    EXPECT_TRUE(h.prompts.empty());
    EXPECT_EQ(kvt::testing::live_global_blocks(), blocks);
}

TEST(ConversionRun, ReleasesItsMemoryAndKeepsRecordBuffersFromFileToFile) {
    RunHarness h;
    const int blocks = kvt::testing::live_global_blocks();
    h.define_delimited(PeriodKind::daily, {{0, 1}, {4, 2}});
    h.write("A.TXT", "1,2\r\n");
    h.write("B.TXT", "3\r\n");
    h.convert({"A.TXT", "B.TXT"});
    EXPECT_EQ(kvt::testing::live_global_blocks(), blocks);
    const std::string b = h.read("B_______.D01");
    EXPECT_EQ(single_of(b, 40, 0, 0), 3.0f);
    EXPECT_EQ(single_of(b, 40, 0, 4), 2.0f) << "open kept from the last line of A";
}

TEST(ConversionRun, StartingAgainWhileRunningChangesNothing) {
    RunHarness h;
    h.define_fixed(PeriodKind::daily, 4, {{0, 1, 2}});
    std::string text;
    for (int i = 0; i < 120; ++i) text += "12\r\n";
    h.write("A.PRN", text);
    h.write("B.PRN", "34\r\n");
    h.selection = {"A.PRN", "B.PRN"};
    h.run.start_run();
    h.run.run_one_step();
    h.run.start_run();
    EXPECT_EQ(h.run.byte_offset(), 200u);
    h.run_to_end();
    EXPECT_EQ(h.read("A_______.D01").size(), 120 * 40u);
    EXPECT_EQ(h.read("B_______.D01").size(), 40u);
}

}  // namespace
