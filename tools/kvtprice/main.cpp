// kvtprice: converts ASCII and Computrac price data into price files, extracts date ranges from
// price files and shows them as CSV, from the command line.
#include "chart_command.h"
#include "commands.h"
#include "reading_options.h"
#include "usage.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

// A fault while the command line is being built is a bug of ours and ends the program.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
    using kvtprice::UsageError;
    CLI::App app{"Converts price data into price files, extracts date ranges, shows price files."};
    // Exactly one subcommand must be named; none at all is a parse error.
    app.require_subcommand(1);
    kvtprice::add_version_flag(app);

    // CLI11 keeps references to these members and writes to them during app.parse, so the struct
    // has to live until then. A member whose option is not given keeps the default from its
    // struct. The other option structs below work the same way.
    kvtprice::ConvertOptions convert;
    auto* convert_cmd =
        app.add_subcommand("convert", "Convert ASCII or Computrac files into price files");
    // IsMember compares exactly, so "Fixed" is refused. A new kind has to be added to this list
    // before run_convert can receive it.
    convert_cmd->add_option("--format", convert.format, "Input kind")
        ->required()
        ->check(CLI::IsMember({"delimited", "fixed", "computrac"}));
    convert_cmd->add_option("--period", convert.period, "Record kind: day, minute or tick")
        ->check(CLI::IsMember({"day", "minute", "tick"}));
    convert_cmd->add_option("--per", convert.per, "Days or minutes per record (default 1)")
        ->check(CLI::Range(0u, 32767u));
    convert_cmd
        ->add_option("--record-length", convert.record_length,
                     "Fixed records: bytes from one record to the next, line end included")
        ->check(CLI::Range(1u, 655u));
    convert_cmd->add_option("--delimiter", convert.delimiter,
                            "Delimited: the field separator (default ,)");
    // An option bound to a list would by default take all the words that follow: in "--field
    // date=1 prices.txt" the file name would become a second field.
    convert_cmd
        ->add_option("--field", convert.fields,
                     "NAME=SPEC: a field number or header column name (delimited), or FIRST-LAST "
                     "bytes from 1 (fixed)")
        ->allow_extra_args(false);  // one NAME=SPEC per --field; the files follow
    kvtprice::add_reading_options(*convert_cmd, convert);
    convert_cmd->add_option("--out-dir", convert.out_dir, "Where the price files go (default .)");
    auto* overwrite =
        convert_cmd->add_flag("--overwrite", convert.overwrite, "Replace existing outputs");
    auto* keep =
        convert_cmd->add_flag("--keep", convert.keep, "Leave existing outputs; skip their inputs");
    // One call is enough, since CLI11 makes an exclusion hold in both directions. With neither
    // flag given, both stay false and the choice is left to run_convert.
    overwrite->excludes(keep);
    convert_cmd->add_flag("--dry-run", convert.dry_run,
                          "List each input, its output, kind and period; write nothing");
    convert_cmd->add_flag("-q,--quiet", convert.quiet, "Say nothing but errors");
    convert_cmd
        ->add_option("--name-by", convert.name_by,
                     "Computrac: name outputs after the data file (file) or the symbol (symbol)")
        ->check(CLI::IsMember({"file", "symbol"}));
    // The range is checked on the text given on the command line. Without --jobs, the default of
    // the struct goes to run_convert unchecked.
    convert_cmd
        ->add_option("--jobs", convert.jobs,
                     "Threads per file (default: the processors available, at most 8); "
                     "1 converts in one thread, chunk by chunk")
        ->check(CLI::Range(1u, 64u));
    // CLI11 takes a lone "-" as a positional word, not as an option, so it arrives in the list in
    // its place among the file names.
    convert_cmd
        ->add_option("FILE", convert.files,
                     "Input files, converted in this order (computrac: or directories); - reads "
                     "standard input")
        ->required();

    kvtprice::ExtractOptions extract;
    auto* extract_cmd =
        app.add_subcommand("extract", "Copy the records of a date range into a new price file");
    // No check of the date form is attached here, so it has to be made after the parse.
    extract_cmd->add_option("--start", extract.start, "First date, YYMMDD or YYYY-MM-DD")
        ->required();
    extract_cmd->add_option("--stop", extract.stop, "Last date, YYMMDD or YYYY-MM-DD")->required();
    // Positional words are handed out in the order of these declarations: swapping the two would
    // make the first file named the one to write.
    extract_cmd->add_option("INPUT", extract.input, "Price file to read")->required();
    extract_cmd->add_option("OUTPUT", extract.output, "Price file to write")->required();

    kvtprice::DumpOptions dump;
    auto* dump_cmd = app.add_subcommand("dump", "Show a price file as CSV or JSON");
    dump_cmd->add_option("--kind", dump.kind, "Record kind, when the name does not tell it")
        ->check(CLI::IsMember({"day", "minute", "tick"}));
    dump_cmd->add_option("--format", dump.format, "csv (default) or json")
        ->check(CLI::IsMember({"csv", "json"}));
    dump_cmd->add_flag("--iso-dates", dump.iso_dates, "Dates as 1994-01-03, times as 15:30");
    dump_cmd->add_option("FILE", dump.file, "Price file")->required();

    kvtprice::ChartOptions chart;
    auto* chart_cmd = app.add_subcommand(
        "chart", "Draw price files as a PNG or SVG chart, or on the terminal without --out");
    chart_cmd->add_option("--out", chart.out, "Picture to write: NAME.png or NAME.svg");
    chart_cmd->add_option("--start", chart.start, "First date: YYMMDD, 1YYMMDD or YYYY-MM-DD");
    chart_cmd->add_option("--stop", chart.stop, "Last date: YYMMDD, 1YYMMDD or YYYY-MM-DD");
    chart_cmd->add_option("--style", chart.style, "candles (default), ohlc or line")
        ->check(CLI::IsMember({"candles", "ohlc", "line"}));
    chart_cmd->add_flag("--volume", chart.volume, "Volume bars under the prices");
    // The unit depends on --out: 100x40 means pixels for a picture, but columns and rows on the
    // terminal. No range is checked here.
    chart_cmd->add_option("--size", chart.size,
                          "WIDTHxHEIGHT: pixels (default 1000x600), or the terminal's columns "
                          "and rows");
    chart_cmd->add_option("--kind", chart.kind, "Record kind, when the names do not tell it")
        ->check(CLI::IsMember({"day", "minute", "tick"}));
    chart_cmd->add_option("FILE", chart.files, "Price files: one panel each, or overlaid lines")
        ->required();

    kvtprice::ListOptions list;
    auto* list_cmd = app.add_subcommand("list", "List the items of a Computrac price directory");
    list_cmd->add_option("DIR", list.directory, "Directory with MASTER, EMASTER, XMASTER")
        ->required();

    // Takes no options, hence no struct to fill.
    auto* data_dir_cmd = app.add_subcommand(
        "data-dir", "Set up the default machine if needed and print its data directory");

    // The commands run inside the try as well, so what they throw ends in the same handlers as a
    // parse error, with a message and an exit status.
    try {
        app.parse(argc, argv);
        // A subcommand tests true once it was named on the command line, so one of these branches
        // is taken and its result becomes the exit status. A new subcommand needs its own branch
        // here.
        if (*convert_cmd) return kvtprice::run_convert(convert);
        if (*extract_cmd) return kvtprice::run_extract(extract);
        if (*dump_cmd) return kvtprice::run_dump(dump);
        if (*chart_cmd) return kvtprice::run_chart(chart);
        if (*list_cmd) return kvtprice::run_list(list);
        if (*data_dir_cmd) return kvtprice::run_data_dir();
    } catch (const CLI::CallForHelp& e) {
        // The help and version exceptions derive from CLI::ParseError, so they must be caught
        // before it, or --help would be reported as a usage error. app.exit prints the text and
        // returns 0.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return kvtprice::report_usage_error(app, e, argc, argv);
    } catch (const UsageError& e) {
        // A usage fault that CLI11 itself did not find is reported the same way as one it did.
        return kvtprice::report_usage_error(app, e, argc, argv);
    } catch (const std::exception& e) {
        // Must stay the last handler, because CLI::ParseError derives from std::exception too.
        std::fprintf(stderr, "kvtprice: %s\n", e.what());
        return 1;
    }
    // Reached only when the parse succeeds but the subcommand has no branch above.
    return 2;
}
