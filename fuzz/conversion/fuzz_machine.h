// One scratch machine for a fuzzer's whole life: drive D: is a temporary directory that is the
// data directory of every run.
#pragma once

#include <kvt/conversion/conversion_run.h>
#include <kvt/kernel.h>
#include <kvt/pricefile/file_naming.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kvt::fuzz {

inline const std::filesystem::path& data_directory() {
    static const std::filesystem::path dir = [] {
        char pattern[] = "/tmp/kvt-fuzz-XXXXXX";
        std::filesystem::path made = ::mkdtemp(pattern);
        ::setenv("KVT_HOME", (made / "home").c_str(), 1);
        reset_machine();
        set_drive('D', made);
        static const std::filesystem::path to_remove = made;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(to_remove, ec);
        });
        return made;
    }();
    return dir;
}

inline void write(const std::string& name, const void* bytes, std::size_t size) {
    std::ofstream(data_directory() / name, std::ios::binary)
        .write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

// What a run left: each output's bytes, the messages, the offsets of lost chunks and the
// record buffers it leaves for the next file.
struct RunResult {
    std::vector<std::string> outputs;
    std::vector<int> messages;
    std::vector<std::uint64_t> lost_chunks;
    std::string buffers;
    bool operator==(const RunResult&) const = default;
};

// Runs a conversion of `names` to its end, as the program's loop does, and checks what it left.
inline RunResult run_with(conversion::ConversionDefinition definition,
                          conversion::FileSelection names, conversion::RecordBuffers& buffers,
                          const conversion::ParallelSettings& settings) {
    RunResult result;
    conversion::RunOperations ops;
    ops.data_directory = [] { return std::string("D:\\"); };
    ops.ask_yes_no = [](std::string_view) { return true; };
    ops.show_message = [&result](int number) { result.messages.push_back(number); };
    ops.file_finished = [&result](const conversion::FileReport& report) {
        // Whatever the input, a price file holds whole records of its kind.
        const std::size_t record = conversion::record_size_from_name(report.output);
        auto host = host_path(report.output);
        std::error_code ec;
        std::string bytes;
        if (host && std::filesystem::is_regular_file(*host, ec)) {
            std::ifstream in(*host, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        if (record && bytes.size() % record != 0) __builtin_trap();
        result.outputs.push_back(std::move(bytes));
    };
    conversion::ConversionRun run(definition, names, buffers, ops);
    run.set_parallel(settings);
    run.start_run();
    for (int steps = 0; run.is_running(); ++steps) {
        if (steps > 100000) __builtin_trap();  // a run must always come to its end
        try {
            run.run_one_step();
        } catch (const conversion::FloatingPointError&) {
            result.lost_chunks.push_back(run.chunk_offset());
        }
    }
    for (auto kind : {conversion::PeriodKind::daily, conversion::PeriodKind::minute,
                      conversion::PeriodKind::tick}) {
        auto bytes = buffers.record(kind);
        result.buffers.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    return result;
}

// Runs the conversion stepped, then on threads with segments small enough that the file has
// several, from the same record buffers: the two must leave the same.
inline void run(conversion::ConversionDefinition definition, conversion::FileSelection names) {
    data_directory();
    static conversion::RecordBuffers buffers;
    const conversion::RecordBuffers before = buffers;
    const RunResult stepped = run_with(definition, names, buffers, {1, 0});
    std::error_code ec;
    const auto size =
        names.empty() ? 0 : std::filesystem::file_size(data_directory() / names.front(), ec);
    conversion::RecordBuffers again = before;
    const RunResult threaded = run_with(definition, names, again, {3, 1 + (ec ? 0 : size / 5)});
    if (!(stepped == threaded)) __builtin_trap();
}

}  // namespace kvt::fuzz
