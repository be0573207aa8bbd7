// kvtprice convert: drives the engine's stepped run over files given by host paths.
#include "commands.h"
#include "console.h"
#include "definition_options.h"
#include "host_drives.h"
#include "input_problems.h"
#include "price_directories.h"
#include "reading_options.h"
#include "run_summary.h"
#include "single_output.h"

#include <kvt/ascii.h>
#include <kvt/conversion/computrac.h>
#include <kvt/conversion/conversion_run.h>
#include <kvt/conversion/dos_names.h>
#include <kvt/conversion/messages.h>
#include <kvt/interrupts.h>
#include <kvt/kernel.h>
#include <kvt/pricefile/file_naming.h>

#include <algorithm>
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
    std::string shown;  // what messages call it, when not its path
};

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
    ConvertJob(const ConvertOptions& options, const conv::ConversionDefinition& definition,
               SingleOutput* single = nullptr)
        : options_(options),
          given_(definition),
          definition_(definition),
          scratch_(definition),
          single_(single) {
        if (definition.computrac_choice)
            items_.emplace(options.name_by == "symbol" ? NameBy::symbol : NameBy::data_file);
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
    struct PlannedOutput {
        std::string name;  // empty when only the run can tell (an item MASTER does not list)
        bool exists = false;
    };
    std::vector<PlannedOutput> plan_outputs(const std::vector<Input>& inputs);
    std::vector<Input> refuse_shared_outputs(const std::vector<Input>& inputs,
                                             const std::vector<PlannedOutput>& plans);
    void run_batch(const std::vector<Input>& batch, std::size_t first);
    int report_interruption(int signal);
    std::string host_of(const std::string& dos_name) const;
    void on_message(int number);
    void on_file(const conv::FileReport& report);
    void on_problem(const conv::InputProblem& problem);
    bool refuse_unreadable(const conv::FileReport& report);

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
    std::map<std::string, fs::path> host_names_;   // DOS name -> host path, inputs and outputs
    std::map<std::string, fs::path> input_files_;  // DOS name -> the host file it reads
    SingleOutput* single_;                         // the one output named by --output, if any
    InputProblems problems_{console_};
    std::string problem_input_;  // the DOS name of the input problems_ is about
    conv::ConversionRun* run_ = nullptr;
    std::uint64_t done_bytes_ = 0;
    std::set<std::size_t> lost_chunks_;  // files of this batch that lost a chunk
    std::vector<Input> inputs_;          // those the job converts, in order
    std::vector<bool> done_;             // per input: the run is done with it
    // When a signal stopped the job inside a file: that file and its price file's host path.
    std::string stopped_input_, stopped_output_;
    RunSummary summary_;
    bool failed_ = false;
    // Computrac items as vendors ship them, and why the last one could not be converted.
    std::optional<PriceDirectoryItems> items_;
    std::string skip_reason_;
};

std::string ConvertJob::host_of(const std::string& dos_name) const {
    auto it = host_names_.find(dos_name);
    if (it != host_names_.end()) return it->second.string();
    if (auto host = kvt::host_path(dos_name)) return host->string();
    return dos_name;
}

void ConvertJob::on_message(int number) {
    if (number == conv::message::conversion_finished) return;  // said once, at the very end
    // What went wrong with the price file is said of the price file.
    const bool of_output = number == conv::message::output_not_regular_file ||
                           number == conv::message::cannot_open_output_file;
    const std::string subject = !run_ ? std::string()
                                : of_output && !run_->output_path().empty()
                                    ? host_of(run_->output_path())
                                    : host_of(run_->input_name());
    console_.message(subject, conv::message_text(number));
}

void ConvertJob::on_problem(const conv::InputProblem& problem) {
    const std::string& input = run_->input_name();
    if (input != problem_input_) {
        problem_input_ = input;
        auto file = input_files_.find(input);
        problems_.start_file(file != input_files_.end() ? file->second : fs::path(),
                             host_of(input));
    }
    problems_.report(problem);
}

// An input with fields that do not read got no price file; says so.
bool ConvertJob::refuse_unreadable(const conv::FileReport& report) {
    if (report.input != problem_input_) return false;
    problem_input_.clear();
    const std::uint64_t faults = problems_.finish_file();
    if (faults == 0 || report.result == conv::FileResult::declined) return false;
    // The engine has kept no price file of it.
    console_.message(host_of(report.input),
                     "not converted: " + std::to_string(faults) +
                         (faults == 1 ? " problem" : " problems") +
                         " (--lenient converts fields that do not read by the family's rule)");
    failed_ = true;
    return true;
}

void ConvertJob::on_file(const conv::FileReport& report) {
    if (refuse_unreadable(report)) {
        ++summary_.failed;
        return;
    }
    const std::string input = host_of(report.input);
    std::string output = host_of(report.output);
    switch (report.result) {
        case conv::FileResult::converted: {
            if (single_) {
                if (!single_->place(output, console_)) {
                    failed_ = true;
                    break;
                }
                output = single_->output().string();
            }
            const std::size_t size = conv::record_size(conv::kind_from_name(report.output));
            const std::uint64_t records = size ? report.bytes_written / size : 0;
            console_.result(input + " -> " + output + " (" + std::to_string(records) + " records)");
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
            if (report.message == 0 && items_)
                console_.message(input, skip_reason_);
            else if (report.message == 0)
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
        case conv::FileResult::not_written:
            console_.message(output, "not replaced; it is as it was before the run");
            failed_ = true;
            ++summary_.failed;
            break;
    }
}

std::optional<std::string> ConvertJob::output_name(const std::string& dos) {
    conv::ConversionDefinition& scratch = scratch_;
    if (items_) {
        auto plan = items_->plan(dos);
        if (!plan) return std::nullopt;
        scratch.period_kind = plan->kind;
        scratch.period_multiplier = plan->period_multiplier;
        return plan->output_name;
    }
    return conv::output_file_name(dos, scratch.period_kind, scratch.period_multiplier);
}

// The name each input's price file gets, and whether a file of that name is there, found before
// anything is written.
std::vector<ConvertJob::PlannedOutput> ConvertJob::plan_outputs(const std::vector<Input>& inputs) {
    std::vector<PlannedOutput> plans;
    scratch_ = given_;
    for (const auto& batch : batches_of(inputs, options_.out_dir, drives_.capacity())) {
        drives_.clear();
        if (items_) items_->forget();
        const std::string data_dir = *drives_.directory(options_.out_dir);
        for (const Input& input : batch) {
            PlannedOutput& plan = plans.emplace_back();
            const auto dos = drives_.file(input.host);
            if (!dos) continue;  // the run reports it
            const auto name = output_name(*dos);
            if (!name) continue;  // the run skips it with its own message
            plan.name = *name;
            plan.exists = conv::dos_file_exists(conv::join_dos_path(data_dir, plan.name));
        }
    }
    drives_.clear();
    if (items_) items_->forget();
    return plans;
}

// Two inputs that give one output name would leave only the second one's price file: the
// second is refused, whatever --overwrite says.
std::vector<Input> ConvertJob::refuse_shared_outputs(const std::vector<Input>& inputs,
                                                     const std::vector<PlannedOutput>& plans) {
    std::vector<Input> kept;
    std::map<std::string, std::size_t> first_of;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (!plans[i].name.empty()) {
            const auto [first, fresh] = first_of.emplace(kvt::ascii::upper(plans[i].name), i);
            if (!fresh) {
                console_.message(inputs[i].host.string(),
                                 "gives the output name " + plans[i].name + ", as " +
                                     inputs[first->second].host.string() + " does; not converted");
                failed_ = true;
                ++summary_.failed;
                continue;
            }
        }
        kept.push_back(inputs[i]);
    }
    return kept;
}

void ConvertJob::run_batch(const std::vector<Input>& batch, std::size_t first) {
    drives_.clear();
    host_names_.clear();
    lost_chunks_.clear();
    const std::string data_dir = *drives_.directory(options_.out_dir);
    conv::FileSelection selection;
    std::vector<std::uint64_t> sizes;
    std::vector<std::size_t> job_index;  // selection index -> index in inputs_
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const Input& input = batch[i];
        auto dos = drives_.file(input.host);
        if (!dos) {
            console_.message(input.host.string(), "cannot be reached by a DOS name; skipped");
            failed_ = true;
            ++summary_.failed;
            done_[first + i] = true;
            continue;
        }
        host_names_[*dos] = input.shown.empty() ? input.host : fs::path(input.shown);
        input_files_[*dos] = input.host;
        selection.push_back(*dos);
        sizes.push_back(input.size);
        job_index.push_back(first + i);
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
        // A signal that cuts the question short is no answer.
        return console_.ask(host_of(run_->output_path()), prompt) && !kvt::interrupt_signal();
    };
    operations.show_message = [this](int number) { on_message(number); };
    operations.input_problem = [this](const conv::InputProblem& problem) { on_problem(problem); };
    if (items_) {
        items_->forget();
        operations.plan_computrac_item = [this](const std::string& item) {
            auto plan = items_->plan_for_run(item, host_of(item));
            if (!plan) {
                skip_reason_ = items_->why();
                return plan;
            }
            if (!items_->note().empty()) {
                console_.message(host_of(item), items_->note());
                failed_ = true;
            }
            // Each item starts from an empty record: a field its layout lacks is zero, not the
            // last value another item gave it.
            auto record = buffers_.record(plan->kind);
            std::fill_n(buffers_.data(plan->kind), record.size(), 0);
            return plan;
        };
    }
    operations.file_finished = [&](const conv::FileReport& report) {
        if (kvt::interrupt_signal() && report.result == conv::FileResult::declined) return;
        done_[job_index[report.index]] = true;
        on_file(report);
        done_bytes_ += report.index < sizes.size() ? sizes[report.index] : 0;
    };
    conv::ConversionRun run(definition, selection, buffers_, operations);
    run.set_parallel({options_.jobs.value_or(conv::default_jobs())});
    run_ = &run;
    run.start_run();
    while (run.is_running() && !kvt::interrupt_signal()) {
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
    if (run.is_running() && run.output_open()) {
        stopped_input_ = host_of(run.input_name());
        stopped_output_ = host_of(run.output_path());
    }
    run_ = nullptr;
    // Leaving drops the run, and with it the temporary of a price file it had not finished.
}

// Says what a signal left undone: the file it stopped in, whose price file is as it was, and
// the inputs not converted at all.
int ConvertJob::report_interruption(int signal) {
    console_.end_progress();
    const std::string name = kvt::interrupt_name(signal);
    if (!stopped_input_.empty()) {
        std::error_code ec;
        console_.message(stopped_input_,
                         name + ": stopped before its end; " + stopped_output_ +
                             (fs::exists(stopped_output_, ec) ? " keeps what it held before the run"
                                                              : " was not made"));
    }
    std::vector<std::string> not_converted;
    for (std::size_t i = 0; i < inputs_.size(); ++i)
        if (!done_[i] && inputs_[i].host.string() != stopped_input_)
            not_converted.push_back(inputs_[i].host.string());
    if (!not_converted.empty()) {
        constexpr std::size_t named = 5;
        std::string list;
        for (std::size_t i = 0; i < not_converted.size() && i < named; ++i)
            list += (i ? ", " : "") + not_converted[i];
        if (not_converted.size() > named)
            list += " and " + std::to_string(not_converted.size() - named) + " more";
        console_.message("", name + ": not converted: " + list);
    }
    return kvt::interrupted_exit_status(signal);
}

int ConvertJob::dry_run(const std::vector<Input>& inputs) {
    for (const auto& batch : batches_of(inputs, options_.out_dir, drives_.capacity())) {
        drives_.clear();
        if (items_) items_->forget();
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
                console_.message(input.host.string(), items_ ? items_->why() : "has no output");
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
    kvt::catch_interrupts();
    const auto plans = plan_outputs(inputs);
    inputs_ = refuse_shared_outputs(inputs, plans);
    done_.assign(inputs_.size(), false);
    // With neither --overwrite nor --keep, and nobody to ask, a run that would meet an existing
    // output must not begin: nothing is written.
    if (!options_.overwrite && !options_.keep && !console_.interactive()) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (!plans[i].exists) continue;
            console_.message((fs::path(options_.out_dir) / plans[i].name).string(),
                             "output exists; nothing was converted. Give --overwrite or --keep.");
            return 1;
        }
    }
    std::uint64_t total = 0;
    for (const Input& input : inputs_) total += input.size;
    console_.start_progress(total);
    std::size_t first = 0;
    for (const auto& batch : batches_of(inputs_, options_.out_dir, drives_.capacity())) {
        if (kvt::interrupt_signal()) break;
        run_batch(batch, first);
        first += batch.size();
    }
    if (const int signal = kvt::interrupt_signal()) return report_interruption(signal);
    console_.end_progress();
    if (!console_.quiet()) console_.message("", summary_.line());
    return failed_ ? 1 : 0;
}

// One input, file or standard input, to the price file --output names.
int convert_to_one_output(const ConvertOptions& options,
                          const conv::ConversionDefinition& definition) {
    if (options.files.size() != 1) throw UsageError("--output names the price file of one input");
    const bool standard_input = options.files[0] == "-";
    if (!options.output) throw UsageError("- (standard input) needs --output NAME");
    if (options.out_dir != ".") throw UsageError("--output names the file; give no --out-dir");
    if (options.dry_run)
        throw UsageError("--dry-run lists the names inputs give; --output gives one");
    Console console;
    const fs::path output = *options.output;
    std::error_code ec;
    if (fs::exists(output, ec) && !options.overwrite) {
        const bool replace = !options.keep && !standard_input && console.interactive() &&
                             console.ask(output.string(), conv::overwrite_prompt);
        if (!replace) {
            if (options.keep) {
                console.message(output.string(), "exists; kept as it is");
                return 0;
            }
            console.message(output.string(),
                            "exists; nothing was converted. Give --overwrite or --keep.");
            return 1;
        }
    }
    if (!standard_input && !fs::is_regular_file(options.files[0], ec)) {
        console.message(options.files[0], conv::message_text(conv::message::cannot_find_file));
        return 1;
    }
    // A signal while standard input is read stops it; the private directory goes.
    kvt::catch_interrupts();
    auto single = SingleOutput::make(output, console);
    if (!single) return 1;
    Input input;
    if (standard_input) {
        auto copy = single->take_standard_input(console);
        if (const int signal = kvt::interrupt_signal()) return kvt::interrupted_exit_status(signal);
        if (!copy) return 1;
        input = {*copy, static_cast<std::uint64_t>(fs::file_size(*copy, ec)), "standard input"};
    } else {
        input = {fs::absolute(options.files[0], ec),
                 static_cast<std::uint64_t>(fs::file_size(options.files[0], ec)), ""};
    }
    ConvertOptions inside = options;
    inside.out_dir = single->work_dir().string();
    inside.overwrite = true;
    inside.keep = false;
    ConvertJob job(inside, definition, &*single);
    return job.run({input}, 0);
}

}  // namespace

int run_convert(const ConvertOptions& options) {
    kvt::reset_machine();
    conv::ConversionDefinition definition;
    if (options.format != "delimited") check_no_reading_options(options);
    if (options.format == "computrac") {
        if (options.period || options.per || options.record_length || options.delimiter ||
            !options.fields.empty())
            throw UsageError(
                "--format computrac takes its layout from MASTER and the .DOP files; "
                "give no --period, --per, --record-length, --delimiter or --field");
        definition.computrac_choice = true;
        definition.defined = true;
    } else {
        if (options.name_by != "file")
            throw UsageError("--name-by applies to --format computrac only");
        definition = ascii_definition(options);
    }

    std::error_code ec;
    if (!fs::is_directory(options.out_dir, ec)) {
        Console().message(options.out_dir, "--out-dir is not a directory");
        return 1;
    }
    if (options.output || (options.files.size() == 1 && options.files[0] == "-"))
        return convert_to_one_output(options, definition);
    if (std::count(options.files.begin(), options.files.end(), "-"))
        throw UsageError("- (standard input) is read alone, with --output NAME");
    std::vector<Input> inputs;
    bool missing = false;
    std::size_t unreadable = 0;  // inputs given, or items listed, that cannot be converted
    for (const std::string& file : options.files) {
        if (definition.computrac_choice && fs::is_directory(file, ec)) {
            // A price directory: every item it lists.
            auto tell = [](const std::string& subject, const std::string& text) {
                Console().message(subject, text);
            };
            const std::size_t before = unreadable;
            for (const fs::path& item : item_files_of(file, tell, unreadable))
                inputs.push_back({item, static_cast<std::uint64_t>(fs::file_size(item, ec)), ""});
            if (unreadable != before) missing = true;
            continue;
        }
        if (!fs::is_regular_file(file, ec)) {
            Console().message(file, conv::message_text(conv::message::cannot_find_file));
            missing = true;
            ++unreadable;
            continue;
        }
        inputs.push_back(
            {fs::absolute(file, ec), static_cast<std::uint64_t>(fs::file_size(file, ec)), ""});
    }
    ConvertJob job(options, definition);
    if (options.dry_run) {
        const int status = inputs.empty() ? 1 : job.dry_run(inputs);
        return missing ? 1 : status;
    }
    if (inputs.empty()) {
        RunSummary nothing;
        nothing.failed = unreadable;
        if (!options.quiet) Console().message("", nothing.line());
        return 1;
    }
    const int status = job.run(inputs, unreadable);
    return missing ? 1 : status;
}

}  // namespace kvtprice
