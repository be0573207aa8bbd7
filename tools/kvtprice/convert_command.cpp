// kvtprice convert: drives the engine's stepped run over files given by host paths.
#include "commands.h"
#include "console.h"
#include "definition_options.h"
#include "host_drives.h"
#include "run_summary.h"

#include <kvt/conversion/computrac.h>
#include <kvt/conversion/conversion_run.h>
#include <kvt/conversion/dos_names.h>
#include <kvt/conversion/messages.h>
#include <kvt/kernel.h>
#include <kvt/pricefile/file_naming.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;
namespace conv = kvt::conversion;

namespace kvtprice {

namespace {

struct Input {
    fs::path host;
    std::uint64_t size = 0;
};

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Consecutive inputs whose directories fit the spare drive letters together with the output
// directory.
std::vector<std::vector<Input>> batches_of(const std::vector<Input>& inputs,
                                           const fs::path& out_dir, std::size_t letters) {
    std::vector<std::vector<Input>> batches;
    std::set<fs::path> dirs;
    const fs::path out_key = HostDrives::key_of(out_dir);
    for (const Input& input : inputs) {
        const fs::path dir = HostDrives::key_of(input.host.parent_path());
        const bool new_dir = dir != out_key && !dirs.count(dir);
        if (batches.empty() || (new_dir && dirs.size() + 2 > letters)) {
            batches.emplace_back();
            dirs.clear();
        }
        if (dir != out_key) dirs.insert(dir);
        batches.back().push_back(input);
    }
    return batches;
}

class ConvertJob {
  public:
    ConvertJob(const ConvertOptions& options, conv::ConversionDefinition definition)
        : options_(options), given_(definition), definition_(definition), scratch_(definition) {
        console_.set_quiet(options.quiet);
    }

    // Converts the inputs; `missing` more were given that cannot be read.
    int run(const std::vector<Input>& inputs, std::size_t missing);
    // Says what run would make of each input, writing nothing.
    int dry_run(const std::vector<Input>& inputs);

  private:
    // The name of the output of an input (a DOS name): nothing for a Computrac item that
    // MASTER does not list.
    std::optional<std::string> output_name(const std::string& dos);
    bool check_existing_outputs(const std::vector<Input>& batch, const std::string& data_dir);
    void run_batch(const std::vector<Input>& batch);
    std::string host_of(const std::string& dos_name) const;
    void on_message(int number);
    void on_file(const conv::FileReport& report);

    const ConvertOptions& options_;
    // The definition as the options give it; the one the runs use, which a Computrac item
    // changes for the next (a multiplier kept from one item to another) and the end of each run
    // resets; and its stand-in for looking ahead at the output names.
    const conv::ConversionDefinition given_;
    conv::ConversionDefinition definition_;
    conv::ConversionDefinition scratch_;
    conv::RecordBuffers buffers_;  // kept from file to file, as in one program run
    Console console_;
    HostDrives drives_;
    std::map<std::string, fs::path> host_names_;  // DOS name -> host path, inputs and outputs
    conv::ConversionRun* run_ = nullptr;
    std::uint64_t done_bytes_ = 0;
    std::set<std::size_t> lost_chunks_;  // files of this batch that lost a chunk
    std::set<std::string> planned_;      // output names the run makes, upper case
    RunSummary summary_;
    bool failed_ = false;
};

std::string ConvertJob::host_of(const std::string& dos_name) const {
    auto it = host_names_.find(dos_name);
    if (it != host_names_.end()) return it->second.string();
    if (auto host = kvt::host_path(dos_name)) return host->string();
    return dos_name;
}

void ConvertJob::on_message(int number) {
    if (number == conv::message::conversion_finished) return;  // said once, at the very end
    console_.message(run_ ? host_of(run_->input_name()) : "", conv::message_text(number));
}

void ConvertJob::on_file(const conv::FileReport& report) {
    const std::string input = host_of(report.input);
    const std::string output = host_of(report.output);
    switch (report.result) {
        case conv::FileResult::converted: {
            const std::size_t size = conv::record_size(conv::kind_from_name(report.output));
            const std::uint64_t records = size ? report.bytes_written / size : 0;
            console_.result(input + " -> " + output + " (" + std::to_string(records) +
                            " records)");
            summary_.records += records;
            summary_.bytes += report.bytes_written;
            if (lost_chunks_.count(report.index)) {
                failed_ = true;
                ++summary_.failed;
            } else {
                ++summary_.converted;
            }
            break;
        }
        case conv::FileResult::declined:
            console_.message(output, "exists; kept as it is");
            ++summary_.kept;
            break;
        case conv::FileResult::skipped:
            if (report.message == 0)
                console_.message(
                    input, "item " + std::to_string(conv::computrac_item_number(report.input)) +
                               " is not listed in MASTER; skipped");
            failed_ = true;
            ++summary_.failed;
            break;
        case conv::FileResult::stopped:
            console_.message(input,
                             "conversion stopped; " + output + " holds the records before it");
            failed_ = true;
            ++summary_.failed;
            summary_.bytes += report.bytes_written;
            break;
    }
}

// With neither --overwrite nor --keep, and nobody to ask, a run that would meet an existing
// output must not begin: nothing is written.
std::optional<std::string> ConvertJob::output_name(const std::string& dos) {
    conv::ConversionDefinition& scratch = scratch_;
    if (scratch.computrac_choice) {
        kvt::OFSTRUCT of;
        const std::string master = std::string(conv::directory_part(dos)) + "MASTER";
        const kvt::HFILE file = kvt::OpenFile(master.c_str(), &of, kvt::OF_READ);
        if (file == kvt::HFILE_ERROR ||
            !conv::read_master_entry(file, conv::computrac_item_number(dos), scratch))
            return std::nullopt;
    }
    return conv::output_file_name(dos, scratch.period_kind, scratch.period_multiplier);
}

bool ConvertJob::check_existing_outputs(const std::vector<Input>& batch,
                                        const std::string& data_dir) {
    for (const Input& input : batch) {
        const auto mapped = drives_.file(input.host);
        if (!mapped) continue;  // the run reports it
        const auto planned = output_name(*mapped);
        if (!planned) continue;  // the run skips it with its own message
        const std::string& name = *planned;
        const std::string path = conv::join_dos_path(data_dir, name);
        if (!planned_.insert(upper(name)).second || conv::dos_file_exists(path)) {
            const auto host = kvt::host_path(path);
            console_.message(host ? host->string() : path,
                             "output exists (or two inputs give this name); nothing was converted. "
                             "Give --overwrite or --keep.");
            return false;
        }
    }
    return true;
}

void ConvertJob::run_batch(const std::vector<Input>& batch) {
    drives_.clear();
    host_names_.clear();
    lost_chunks_.clear();
    const std::string data_dir = *drives_.directory(options_.out_dir);
    conv::FileSelection selection;
    std::vector<std::uint64_t> sizes;
    for (const Input& input : batch) {
        auto dos = drives_.file(input.host);
        if (!dos) {
            console_.message(input.host.string(), "cannot be reached by a DOS name; skipped");
            failed_ = true;
            ++summary_.failed;
            continue;
        }
        host_names_[*dos] = input.host;
        selection.push_back(*dos);
        sizes.push_back(input.size);
    }
    // What the end of the last run cleared is given again; the rest carries on.
    definition_.ascii_file_type = given_.ascii_file_type;
    definition_.period_kind = given_.period_kind;
    definition_.computrac_choice = given_.computrac_choice;
    definition_.defined = given_.defined;
    conv::ConversionDefinition& definition = definition_;
    conv::RunOperations operations;
    operations.data_directory = [data_dir] { return data_dir; };
    operations.ask_yes_no = [this](std::string_view prompt) {
        if (options_.overwrite) return true;
        if (options_.keep) return false;
        return console_.ask(host_of(run_->output_path()), prompt);
    };
    operations.show_message = [this](int number) { on_message(number); };
    operations.file_finished = [this, &sizes](const conv::FileReport& report) {
        on_file(report);
        done_bytes_ += report.index < sizes.size() ? sizes[report.index] : 0;
    };
    conv::ConversionRun run(definition, selection, buffers_, operations);
    run.set_parallel({options_.jobs.value_or(conv::default_jobs())});
    run_ = &run;
    run.start_run();
    while (run.is_running()) {
        try {
            run.run_one_step();
        } catch (const conv::FloatingPointError& error) {
            lost_chunks_.insert(run.file_index());
            console_.message(host_of(run.input_name()),
                             std::string(error.what()) + "; the chunk at byte " +
                                 std::to_string(run.chunk_offset()) + " was lost");
        }
        console_.progress(done_bytes_ + (run.file_open() ? run.byte_offset() : 0));
    }
    run_ = nullptr;
}

int ConvertJob::dry_run(const std::vector<Input>& inputs) {
    for (const auto& batch : batches_of(inputs, options_.out_dir, drives_.capacity())) {
        drives_.clear();
        const std::string data_dir = *drives_.directory(options_.out_dir);
        for (const Input& input : batch) {
            const auto dos = drives_.file(input.host);
            if (!dos) {
                console_.message(input.host.string(), "cannot be reached by a DOS name");
                failed_ = true;
                continue;
            }
            const auto name = output_name(*dos);
            if (!name) {
                console_.message(input.host.string(),
                                 "item " + std::to_string(conv::computrac_item_number(*dos)) +
                                     " is not listed in MASTER");
                failed_ = true;
                continue;
            }
            const std::string path = conv::join_dos_path(data_dir, *name);
            const auto host = kvt::host_path(path);
            const unsigned per = scratch_.period_multiplier;
            std::string kind = scratch_.period_kind == conv::PeriodKind::tick     ? "tick"
                               : scratch_.period_kind == conv::PeriodKind::minute ? "minute"
                                                                                  : "day";
            std::string line = input.host.string() + " -> " + (host ? host->string() : path) +
                               " (" + kind + ", " + std::to_string(per) + " " + kind +
                               (per == 1 ? "" : "s") + " per record";
            if (conv::dos_file_exists(path)) line += "; exists";
            console_.result(line + ")");
        }
    }
    return failed_ ? 1 : 0;
}

int ConvertJob::run(const std::vector<Input>& inputs, std::size_t missing) {
    summary_.failed = missing;
    std::uint64_t total = 0;
    for (const Input& input : inputs) total += input.size;
    const auto batches = batches_of(inputs, options_.out_dir, drives_.capacity());
    if (!options_.overwrite && !options_.keep && !console_.interactive()) {
        for (const auto& batch : batches) {
            drives_.clear();
            const std::string data_dir = *drives_.directory(options_.out_dir);
            if (!check_existing_outputs(batch, data_dir)) return 1;
        }
    }
    console_.start_progress(total);
    for (const auto& batch : batches) run_batch(batch);
    console_.end_progress();
    if (!console_.quiet()) console_.message("", summary_.line());
    return failed_ ? 1 : 0;
}

}  // namespace

int run_convert(const ConvertOptions& options) {
    kvt::reset_machine();
    conv::ConversionDefinition definition;
    if (options.format == "computrac") {
        if (options.period || options.per || options.record_length || options.delimiter ||
            !options.fields.empty())
            throw UsageError(
                "--format computrac takes its layout from MASTER and the .DOP files; "
                "give no --period, --per, --record-length, --delimiter or --field");
        definition.computrac_choice = true;
        definition.defined = true;
    } else {
        definition = ascii_definition(options);
    }
    if (options.overwrite && options.keep) throw UsageError("give --overwrite or --keep, not both");

    std::error_code ec;
    if (!fs::is_directory(options.out_dir, ec)) {
        Console().message(options.out_dir, "--out-dir is not a directory");
        return 1;
    }
    std::vector<Input> inputs;
    bool missing = false;
    for (const std::string& file : options.files) {
        if (!fs::is_regular_file(file, ec)) {
            Console().message(file, conv::message_text(conv::message::cannot_find_file));
            missing = true;
            continue;
        }
        inputs.push_back(
            {fs::absolute(file, ec), static_cast<std::uint64_t>(fs::file_size(file, ec))});
    }
    ConvertJob job(options, definition);
    if (options.dry_run) {
        const int status = inputs.empty() ? 1 : job.dry_run(inputs);
        return missing ? 1 : status;
    }
    if (inputs.empty()) {
        RunSummary nothing;
        nothing.failed = options.files.size();
        if (!options.quiet) Console().message("", nothing.line());
        return 1;
    }
    const int status = job.run(inputs, options.files.size() - inputs.size());
    return missing ? 1 : status;
}

}  // namespace kvtprice
