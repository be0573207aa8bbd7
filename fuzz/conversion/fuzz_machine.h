// One scratch machine for a fuzzer's whole life: drive D: is a temporary directory that is the
// data directory of every run.
#pragma once

#include <kvt/conversion/conversion_run.h>
#include <kvt/kernel.h>
#include <kvt/pricefile/file_naming.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

// Runs a conversion of `names` to its end, as the program's loop does, and checks what it left.
inline void run(conversion::ConversionDefinition definition, conversion::FileSelection names) {
    data_directory();
    static conversion::RecordBuffers buffers;
    conversion::RunOperations ops;
    ops.data_directory = [] { return std::string("D:\\"); };
    ops.ask_yes_no = [](std::string_view) { return true; };
    ops.show_message = [](int) {};
    ops.file_finished = [](const conversion::FileReport& report) {
        // Whatever the input, a price file holds whole records of its kind.
        const std::size_t record = conversion::record_size_from_name(report.output);
        auto host = host_path(report.output);
        std::error_code ec;
        const auto size = host ? std::filesystem::file_size(*host, ec) : 0;
        if (record && !ec && size % record != 0) __builtin_trap();
    };
    conversion::ConversionRun run(definition, names, buffers, ops);
    run.start_run();
    for (int steps = 0; run.is_running(); ++steps) {
        if (steps > 100000) __builtin_trap();  // a run must always come to its end
        try {
            run.run_one_step();
        } catch (const conversion::FloatingPointError&) {
        }
    }
}

}  // namespace kvt::fuzz
