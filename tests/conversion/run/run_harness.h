// A program around a conversion run for tests: a throw-away machine whose drive D: is the data
// directory, the program-wide definition, selection and record buffers, and operations that
// record every message and question and answer from a script.
#pragma once

#include <kvt/conversion/conversion_run.h>
#include <kvt/conversion/messages.h>
#include <support/temp_machine.h>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace kvt::test {

// Holds the state that a run works on and what it reports. The run uses the definition, selection
// and buffers in place, so a test changes them here between conversions. Results pile up over
// several convert() calls; nothing clears them.
class RunHarness {
  public:
    RunHarness()
        : data(machine.map_drive('D', "data")), run(definition, selection, buffers, operations()) {}

    // The callbacks capture this, so the harness has to stay in place and outlive any run built
    // from them. A test may replace single callbacks and build its own run from the result.
    conversion::RunOperations operations() {
        conversion::RunOperations ops;
        // Read at each call, so a change to data_directory takes effect without a new run.
        ops.data_directory = [this] { return data_directory; };
        ops.ask_yes_no = [this](std::string_view prompt) {
            prompts.emplace_back(prompt);
            if (answers.empty()) ADD_FAILURE() << "unexpected question " << prompt;
            // Without a scripted answer the test is marked as failed, but the run gets false and
            // goes on instead of reading an empty queue.
            bool answer = !answers.empty() && answers.front();
            if (!answers.empty()) answers.pop_front();
            return answer;
        };
        ops.show_message = [this](int number) { messages.push_back(number); };
        ops.file_finished = [this](const conversion::FileReport& r) { reports.push_back(r); };
        ops.input_problem = [this](const conversion::InputProblem& p) { problems.push_back(p); };
        return ops;
    }

    void write(const std::string& name, const std::string& bytes) {
        write_file(data / name, bytes);
    }
    std::string read(const std::string& name) const { return read_file(data / name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(data / name); }

    // Steps until the run ends; a floating-point error is caught as the shell catches it.
    int run_to_end(int limit = 1000000) {
        int steps = 0;
        // The limit turns a run that hangs into a failed expectation. A run that refused to start
        // gives 0 steps.
        while (run.is_running() && steps < limit) {
            ++steps;
            try {
                run.run_one_step();
            } catch (const conversion::FloatingPointError&) {
                ++floating_point_errors;
                // Taken before the next step, while chunk_offset() still tells of the chunk that
                // failed. The loop then goes on with the same run.
                lost_chunk_offsets.push_back(run.chunk_offset());
            }
        }
        EXPECT_FALSE(run.is_running()) << "the run did not end within " << limit << " steps";
        return steps;
    }

    void define_delimited(conversion::PeriodKind kind,
                          std::initializer_list<std::pair<int, int>> index_field) {
        definition.ascii_file_type = conversion::AsciiFileType::delimited;
        definition.period_kind = kind;
        // Clears the earlier mapping, so indexes not listed are 0, which means not mapped. Other
        // settings, such as reading and computrac_choice, stay as they were.
        definition.positions = {};
        for (auto [index, field] : index_field)
            definition.positions[index] = static_cast<std::uint16_t>(field);
        definition.defined = true;
    }

    void define_fixed(conversion::PeriodKind kind, std::uint16_t record_length,
                      std::initializer_list<std::tuple<int, int, int>> index_first_last) {
        definition.ascii_file_type = conversion::AsciiFileType::fixed_records;
        definition.period_kind = kind;
        definition.record_length = record_length;
        definition.positions = {};
        for (auto [index, first, last] : index_first_last) {
            // Each index owns two slots: {1, 7, 16} puts 7 in slot 2 and 16 in slot 3. Bytes count
            // from 1 and the last one is included.
            definition.positions[2 * index] = static_cast<std::uint16_t>(first);
            definition.positions[2 * index + 1] = static_cast<std::uint16_t>(last);
        }
        definition.defined = true;
    }

    // Converts `names` (already written) with the current definition, to the end of the run.
    int convert(std::vector<std::string> names) {
        selection = std::move(names);
        // The selection has to be set first, as start_run works from it.
        run.start_run();
        return run_to_end();
    }

    // Comes before data, whose initialiser maps a drive on it.
    TempMachine machine;
    std::filesystem::path data;
    std::string data_directory = "D:\\";
    conversion::ConversionDefinition definition;
    conversion::FileSelection selection;
    conversion::RecordBuffers buffers;
    std::vector<int> messages;
    std::vector<std::string> prompts;
    // Used from the front, one for each question.
    std::deque<bool> answers;
    std::vector<conversion::FileReport> reports;
    std::vector<conversion::InputProblem> problems;
    int floating_point_errors = 0;
    std::vector<std::uint64_t> lost_chunk_offsets;
    // Declared last so that it is built after the objects it uses and destroyed before them.
    conversion::ConversionRun run;
};

// The single at `offset` of record `index` of a price file's bytes.
inline float single_of(const std::string& file, std::size_t record_size, std::size_t index,
                       std::size_t offset) {
    // memcpy because the offset need not be aligned for a float. Bounds are not checked, so tests
    // compare the file size first.
    float value;
    std::memcpy(&value, file.data() + index * record_size + offset, sizeof value);
    return value;
}

inline std::int32_t int_of(const std::string& file, std::size_t record_size, std::size_t index,
                           std::size_t offset) {
    // Also serves to check a single for zero, since 0.0f has all bits clear.
    std::int32_t value;
    std::memcpy(&value, file.data() + index * record_size + offset, sizeof value);
    return value;
}

}  // namespace kvt::test
