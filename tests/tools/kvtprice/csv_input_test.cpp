// kvtprice convert on delimited files as people export them, and dates in and out.
#include "kvtprice_run.h"

#include <support/temp_machine.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kvt::test::read_file;
using kvt::test::write_file;

namespace {

using kvtprice_test::Outcome;
using kvtprice_test::run_kvtprice;

// Checks the program from outside: a test writes small text files into the fixture's scratch root,
// runs the command line there, and judges it by exit status, by what it prints and by which files
// remain. Price files are read back mostly through the program's own dump subcommand, so expected
// results stay readable text. Status 0 stands for success, 1 for input or an output that was
// refused, 2 for a wrong command line, and 130 for an interrupt.
class KvtpriceCsv : public kvtprice_test::ScratchDirectory {
  protected:
    // Standard input defaults to /dev/null, so a case that names "-" without giving an input file
    // meets an immediate end of file instead of waiting on the terminal. The tests here create
    // nothing at root / "no-machine".
    Outcome run(const std::string& args, const std::string& input = "/dev/null") {
        return run_kvtprice(root, args, root / "no-machine", input);
    }
};

// The header that dump prints for a daily file. Expected rows must have these nine values in this
// order, with 0 for a column that no --field option fills.
const std::string daily_head =
    "date,open,high,low,close,total_volume,total_oi,contract_volume,contract_oi\n";
// Columns are counted from 1. Volume and open interest are left unmapped, which is why rows
// converted with this end in ",0,0,0,0".
const std::string ohlc =
    "--field date=1 --field open=2 --field high=3 --field low=4 --field close=5";

// One export and its expected outcome. The rows are brace-initialised by position, so a new member
// belongs at the end or every row must change.
struct CsvCase {
    const char* name;
    std::string options;  // besides --format delimited --period day
    std::string text;
    // Doubles as the success flag: an empty string makes the test expect status 1 and no price
    // file, anything else expects status 0 and exactly these rows after the header.
    std::string dump;                 // of the price file; empty when none may be written
    // Substrings, not whole messages. They are looked for on success too, as in the header case,
    // which converts and still reports the skipped line.
    std::vector<std::string> errors;  // each in standard error
};

TEST_F(KvtpriceCsv, ExportsConvertOrSayWhichLineIsWrong) {
    // Dates in a price file count years from 1900: 2009-03-02 becomes (2009 - 1900) * 10000 + 302
    // = 1090302, and 2023-12-31 becomes 1231231. A single holds every whole number only up to
    // 16777216, so the odd number 20231231 would be rounded and is refused. 940104.5 would fit a
    // single but has a fraction, while 19940106.5 would lose its fraction in rounding, so the two
    // cover both ways in. Problems are counted by field: a five-column header read as data gives
    // 5.
    const std::vector<CsvCase> cases = {
        {"plain lines",
         ohlc,
         "940103,1,2,0.5,1.5\r\n1090302,2,3,1,2\r\n",
         "940103,1,2,0.5,1.5,0,0,0,0\n1090302,2,3,1,2,0,0,0,0\n",
         {}},
        {"a header line is skipped, and said so",
         ohlc,
         "Date,Open,High,Low,Close\r\n940103,1,2,0.5,1.5\r\n",
         "940103,1,2,0.5,1.5,0,0,0,0\n",
         {"line 1: skipped as a header line", "\"Date,Open,High,Low,Close\""}},
        {"--header skip",
         "--header skip " + ohlc,
         "940102,9,9,9,9\n940103,1,2,0.5,1.5\n",
         "940103,1,2,0.5,1.5,0,0,0,0\n",
         {}},
        {"--header none reads a header as data, and it does not read",
         "--header none " + ohlc,
         "Date,Open,High,Low,Close\n940103,1,2,0.5,1.5\n",
         "",
         {"line 1, field 1: \"Date\" is not a date", "line 1, field 2: \"Open\" is not a number",
          "not converted: 5 problems"}},
        {"columns named by the header, without regard to case",
         "--field date=DATE --field close=' Close ' --field total_volume=2",
         "\"Date\",Volume,close\n940103,100,1.5\n",
         "940103,0,0,0,1.5,100,0,0,0\n",
         {}},
        {"a column the header lacks",
         "--field date=Date --field close=Last",
         "Date,Close\n940103,1.5\n",
         "",
         {"the header line has no column \"Last\""}},
        {"quoted fields, a delimiter and a quote inside one",
         ohlc + " --field total_volume=7",
         "\"940103\",\"1\",\"2\",\"0.5\",\"1.5\",\"IBM, \"\"Big Blue\"\"\",\"100\"\r\n",
         "940103,1,2,0.5,1.5,100,0,0,0\n",
         {}},
        {"a byte-order mark",
         ohlc,
         "\xEF\xBB\xBF"
         "940103,1,2,0.5,1.5\n",
         "940103,1,2,0.5,1.5,0,0,0,0\n",
         {}},
        {"a decimal comma with semicolons",
         "--delimiter ';' --decimal , " + ohlc,
         "940103;101,5;102;100,25;101,75\n",
         "940103,101.5,102,100.25,101.75,0,0,0,0\n",
         {}},
        {"a decimal comma does not take a point",
         "--delimiter ';' --decimal , " + ohlc,
         "940103;1.5;2;1;1\n",
         "",
         {"line 1, field 2: \"1.5\" is not a number"}},
        {"blank lines are no records",
         ohlc,
         "940103,1,2,0.5,1.5\r\n\r\n\r\n940104,1,2,0.5,1.5\r\n\r\n",
         "940103,1,2,0.5,1.5,0,0,0,0\n940104,1,2,0.5,1.5,0,0,0,0\n",
         {}},
        {"--date-format yymmdd",
         "--date-format yymmdd --field date=1 --field close=2",
         "940103,1\n090302,2\n",
         "940103,0,0,0,1,0,0,0,0\n1090302,0,0,0,2,0,0,0,0\n",
         {}},
        {"--date-format yyyymmdd",
         "--date-format yyyymmdd --field date=1 --field close=2",
         "19940103,1\n20231231,2\n",
         "940103,0,0,0,1,0,0,0,0\n1231231,0,0,0,2,0,0,0,0\n",
         {}},
        {"--date-format iso",
         "--date-format iso --field date=1 --field close=2",
         "1994-01-03,1\n2009-03-02,2\n",
         "940103,0,0,0,1,0,0,0,0\n1090302,0,0,0,2,0,0,0,0\n",
         {}},
        {"--date-format mdy",
         "--date-format mdy --field date=1 --field close=2",
         "01/03/1994,1\n3/2/2009,2\n",
         "940103,0,0,0,1,0,0,0,0\n1090302,0,0,0,2,0,0,0,0\n",
         {}},
        {"--date-format dmy",
         "--date-format dmy --field date=1 --field close=2",
         "03.01.1994,1\n2.3.2009,2\n",
         "940103,0,0,0,1,0,0,0,0\n1090302,0,0,0,2,0,0,0,0\n",
         {}},
        {"a date that does not read, by its line",
         "--date-format iso --field date=1 --field close=2",
         "1994-01-03,1\n1994-01-03,1\n1994-02-30,2\n",
         "",
         {"line 3, field 1: \"1994-02-30\" is not a date"}},
        {"a date number a single cannot hold",
         "--field date=1 --field close=2",
         "940103,1\n20231231,2\n",
         "",
         {"line 2, field 1: \"20231231\" is not a date number a price file holds exactly",
          "--date-format yyyymmdd"}},
        {"a date number with a fraction, short or long",
         "--field date=1 --field close=2",
         "940103,1\n940104.5,1\n940105,1\n19940106.5,2\n",
         "",
         {"line 2, field 1: \"940104.5\" is not a date number a price file holds exactly",
          "line 4, field 1: \"19940106.5\"", "not converted: 2 problems"}},
        {"a field that is not a number, an empty one and a short line",
         ohlc,
         "940103,1,2,0.5,1.5\n940104,1,n/a,0.5,1.5\n940105,,2,0.5,1.5\n940106,1,2\n",
         "",
         {"line 2, field 3: \"n/a\" is not a number", "line 3, field 2: the field is empty",
          "line 4: the line ends after 3 fields", "not converted: 3 problems"}},
        {"--lenient keeps the family's rule",
         "--lenient " + ohlc,
         "940103,1,n/a,0.5,1.5\n",
         "940103,1,0,0.5,1.5,0,0,0,0\n",
         {}},
        {"a value too large for a single",
         ohlc,
         "940103,1e39,2,0.5,1.5\n",
         "",
         {"line 1, field 2: \"1e39\" is too large"}},
    };
    for (const CsvCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A price file left by the previous case would spoil the existence check below, so the
        // output directory starts empty each time.
        fs::remove_all(root / "out");
        fs::create_directories(root / "out");
        write_file(root / "in.csv", c.text);
        // The options go before the input name, and --out-dir keeps the result apart from in.csv,
        // which is rewritten for each case.
        auto o =
            run("convert --format delimited --period day --out-dir out " + c.options + " in.csv");
        for (const std::string& error : c.errors)
            EXPECT_NE(o.err.find(error), std::string::npos) << error << "\n" << o.err;
        const bool converted = !c.dump.empty();
        EXPECT_EQ(o.status, converted ? 0 : 1) << o.err;
        // The output name is the input's stem filled with underscores to eight characters, "in"
        // plus six of them, and D01 for daily data. A failed conversion must not leave even a
        // partial file under it.
        EXPECT_EQ(fs::exists(root / "out" / "in______.D01"), converted) << o.err;
        if (converted) {
            // Compares the complete output, so an extra, missing or reordered record fails as well
            // as a wrong value.
            EXPECT_EQ(run("dump out/in______.D01").out, daily_head + c.dump);
        }
    }
}

// Cut to a whole number, 940103.5 would become 940103, a valid date equal to the one on the line
// before, and the fault would pass unseen. The error must therefore quote the field as it was
// written.
TEST_F(KvtpriceCsv, TickDatesAreCheckedBeforeTheyAreTruncated) {
    write_file(root / "in.csv", "940103,1530,1.5,10\n940103.5,1531,1.5,10\n");
    auto o =
        run("convert --format delimited --period tick --field date=1 --field time=2 "
            "--field price=3 --field volume=4 in.csv");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("line 2, field 1: \"940103.5\""), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(root / "in______.T01"));
}

TEST_F(KvtpriceCsv, ManyFaultsShowTheFirstFewThenACount) {
    std::string text;
    // Each line holds one fault, the "x" in field 2, so problem number and line number agree.
    for (int i = 0; i < 25; ++i) text += "940103,x\n";
    write_file(root / "in.csv", text);
    auto o = run("convert --format delimited --period day --field date=1 --field close=2 in.csv");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("line 10, field 2"), std::string::npos) << o.err;
    // Ten faults are listed and the eleventh is not, which leaves 25 - 10 = 15 for the closing
    // count.
    EXPECT_EQ(o.err.find("line 11, field 2"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("and 15 more problems"), std::string::npos) << o.err;
}

TEST_F(KvtpriceCsv, MinuteTimesAndIsoDatesBothWays) {
    // The later date comes first on purpose: the dumps below expect the records in input order,
    // not sorted by date.
    write_file(root / "in.csv", "Date,Time,Close\n2009-03-02,09:30,1.5\n1994-01-03,15:05,2\n");
    // Columns are picked by header name and by number in one command. The --per 5 option shows up
    // in the output's extension, M05.
    auto o =
        run("convert --format delimited --period minute --per 5 --date-format iso "
            "--time-format hh:mm --field date=Date --field time=Time --field close=3 in.csv");
    ASSERT_EQ(o.status, 0) << o.err;
    // Without --iso-dates the stored numbers appear: 09:30 is 930, with no leading zero, and 15:05
    // is 1505.
    EXPECT_EQ(run("dump in______.M05").out,
              "date,open,high,low,close,volume,time\n1090302,0,0,0,1.5,0,930\n"
              "940103,0,0,0,2,0,1505\n");
    EXPECT_EQ(run("dump --iso-dates in______.M05").out,
              "date,open,high,low,close,volume,time\n2009-03-02,0,0,0,1.5,0,09:30\n"
              "1994-01-03,0,0,0,2,0,15:05\n");
    // In JSON the ISO dates and times are quoted strings, while prices and volume stay bare
    // numbers.
    EXPECT_EQ(run("dump --iso-dates --format json in______.M05").out,
              "[\n{\"date\":\"2009-03-02\",\"open\":0,\"high\":0,\"low\":0,\"close\":1.5,"
              "\"volume\":0,\"time\":\"09:30\"},\n{\"date\":\"1994-01-03\",\"open\":0,\"high\":0,"
              "\"low\":0,\"close\":2,\"volume\":0,\"time\":\"15:05\"}\n]\n");

    // The ISO bounds are compared with stored dates, here 1090101 to 1091231, so 1090302 is kept
    // and 940103 is dropped.
    o = run("extract --start 2009-01-01 --stop 2009-12-31 in______.M05 x_______.M05");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(run("dump x_______.M05").out,
              "date,open,high,low,close,volume,time\n1090302,0,0,0,1.5,0,930\n");
    // A range that matches nothing is no error: the status is 0, a message gives the range in
    // stored form (2010 is 110), and the output is made with zero bytes.
    o = run("extract --start 2010-01-01 --stop 2010-12-31 in______.M05 y_______.M05");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("no record is dated from 1100101 to 1101231"), std::string::npos) << o.err;
    EXPECT_EQ(fs::file_size(root / "y_______.M05"), 0u);
    // 2009 was not a leap year, so February 29 is a wrong argument and gives status 2, not an
    // empty result.
    EXPECT_EQ(run("extract --start 2009-02-29 --stop 2009-12-31 in______.M05 z.M05").status, 2);
}

TEST_F(KvtpriceCsv, StandardInputAndOneNamedOutput) {
    write_file(root / "in.csv", "Date,Close\n940103,1.5\n");
    const std::string convert =
        "convert --format delimited --period day --field date=1 --field close=2 ";
    // Standard input has no file name to derive an output name from, so --output supplies it.
    auto o = run(convert + "--output ibm.D01 -", (root / "in.csv").string());
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("standard input -> "), std::string::npos) << o.out;
    EXPECT_EQ(run("dump --kind day ibm.D01").out, daily_head + "940103,0,0,0,1.5,0,0,0,0\n");
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    const auto left = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    };
    // The list is exact. A file written into root before this point has to be added to it, which
    // is why bad.csv is created only later.
    EXPECT_EQ(left(), (std::vector<std::string>{"err.txt", "ibm.D01", "in.csv", "out.txt"}))
        << "no work directory is left behind";

    // An existing output is kept unless --overwrite says otherwise.
    write_file(root / "in.csv", "940104,2.5\n");
    // The input now holds a different date and close, so the dump below would show it if the old
    // file had been replaced.
    o = run(convert + "--output ibm.D01 -", (root / "in.csv").string());
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("--overwrite or --keep"), std::string::npos) << o.err;
    EXPECT_EQ(run("dump --kind day ibm.D01").out, daily_head + "940103,0,0,0,1.5,0,0,0,0\n");
    // Input that does not read leaves the existing output as it is.
    write_file(root / "bad.csv", "940104,x\n");
    // Permission to overwrite is given here, so only the unreadable close can be what protects the
    // old file.
    o = run(convert + "--overwrite --output ibm.D01 bad.csv");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(run("dump --kind day ibm.D01").out, daily_head + "940103,0,0,0,1.5,0,0,0,0\n");
    // The same record that was refused above now goes in, and the close changes from 1.5 to 2.5.
    o = run(convert + "--overwrite --output ibm.D01 in.csv");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(run("dump --kind day ibm.D01").out, daily_head + "940104,0,0,0,2.5,0,0,0,0\n");
}

TEST_F(KvtpriceCsv, InputThatDoesNotReadLeavesTheOldPriceFile) {
    write_file(root / "in.csv", "940103,1.5\n");
    const std::string convert =
        "convert --format delimited --period day --field date=1 --field close=2 --overwrite ";
    ASSERT_EQ(run(convert + "in.csv").status, 0);
    // Raw bytes are kept rather than a dump, so any change to the file shows.
    const std::string before = read_file(root / "in______.D01");
    // The first line is good and the fault comes second: a converter that wrote records straight
    // into the price file would already have damaged it by then.
    write_file(root / "in.csv", "940104,2.5\n940105,x\n");
    auto o = run(convert + "in.csv");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("line 2, field 2"), std::string::npos) << o.err;
    EXPECT_EQ(read_file(root / "in______.D01"), before);
}

// Ctrl+C while standard input is still coming: no price file, no work directory, status 130.
// A run killed outright leaves its work directory, which the next run into that place removes.
TEST_F(KvtpriceCsv, AnInterruptedStandardInputLeavesNothing) {
    // SIGINT can be handled, so the program can tidy up and choose its exit status. SIGKILL cannot
    // be caught, so the cleaning falls to a later run.
    for (const int signal : {SIGINT, SIGKILL}) {
        SCOPED_TRACE(signal);
        // The parent keeps the write end open, so the child's input pauses after two lines but
        // does not end.
        int in[2];
        ASSERT_EQ(::pipe(in), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child must close its copy of the write end, or it would itself keep its input from
        // ever ending. It leaves through _exit on failure, so that the test program's exit
        // handlers do not run a second time.
        if (pid == 0) {
            ::dup2(in[0], 0);
            ::close(in[1]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            // The output name and the work directory are relative to the current directory, so the
            // child has to be in root for the checks below to find them. 99 and 98 tell a failed
            // chdir from a failed exec.
            if (::chdir(root.c_str()) != 0) ::_exit(99);
            ::execl(KVTPRICE_PROGRAM, "kvtprice", "convert", "--format", "delimited", "--period",
                    "day", "--field", "date=1", "--output", "ibm.D01", "-",
                    static_cast<char*>(nullptr));
            ::_exit(98);
        }
        ::close(in[0]);
        const std::string lines = "940103,1\n940104,2\n";
        // These 18 bytes fit in the pipe's buffer, so the write does not block even before the
        // child starts to read.
        ASSERT_EQ(::write(in[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        // The work directory shows that standard input is being read.
        auto work_dirs = [&] {
            int n = 0;
            // rfind with position 0 tests only the start of the name, and a match adds 1 to the
            // count.
            for (const auto& entry : fs::directory_iterator(root))
                n += entry.path().filename().string().rfind(".kvtprice-", 0) == 0;
            return n;
        };
        // Polls every 10 ms for up to about 5 seconds. Signalling without this wait could hit the
        // child before it has begun reading, and the test would then prove nothing about cleanup.
        for (int i = 0; i < 500 && work_dirs() == 0; ++i) ::usleep(10000);
        ASSERT_EQ(work_dirs(), 1);
        ::kill(pid, signal);
        int status = 0;
        // The wait comes before the write end is closed. Closing first could let the child see the
        // end of its input and finish normally.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(in[1]);
        EXPECT_FALSE(fs::exists(root / "ibm.D01"));
        if (signal == SIGINT) {
            // The program must exit by itself with 128 + 2 = 130, the shell's convention for
            // SIGINT, rather than die from the signal.
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 130);
            EXPECT_EQ(work_dirs(), 0);
            continue;
        }
        ASSERT_TRUE(WIFSIGNALED(status));
        // The leftover has to be there first, otherwise the count of 0 after the next run would
        // not show that this run removed it.
        ASSERT_EQ(work_dirs(), 1);
        write_file(root / "in.csv", "940103,1.5\n");
        const auto o =
            run("convert --format delimited --period day --field date=1 --field close=2 "
                "--output ibm.D01 -",
                (root / "in.csv").string());
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(work_dirs(), 0);
        // The conversion above runs without --overwrite, and ibm.D01 is expected to be absent
        // after each signal, so a signal added after SIGKILL needs a clean start.
        fs::remove(root / "ibm.D01");
    }
}

TEST_F(KvtpriceCsv, UsageErrors) {
    // The input exists, so status 2 cannot come from a missing file.
    write_file(root / "a.txt", "1\n");
    // The faults lie in the options, mostly in pairs that exclude each other: standard input
    // without --output, one --output for two inputs, a column named by header under --header none,
    // or a decimal comma while the comma still separates the fields. "ymd" and "xml" are simply
    // unknown values.
    const char* cases[] = {
        "convert --format delimited --period day a.txt",
        "convert --format delimited --period day --field date=1 -",
        "convert --format delimited --period day --field date=1 --output x.D01 a.txt a.txt",
        "convert --format delimited --period day --field date=1 - a.txt",
        "convert --format delimited --period day --field date=1 --dry-run --output x.D01 a.txt",
        "convert --format delimited --period day --field date=Date --header none a.txt",
        "convert --format delimited --period day --field date=1 --decimal , a.txt",
        "convert --format delimited --period day --field date=1 --date-format ymd a.txt",
        "convert --format fixed --period day --record-length 3 --field date=1-1 --lenient a.txt",
        "convert --format computrac --date-format iso a.txt",
        "dump --format xml a.txt",
    };
    for (const char* args : cases) {
        auto o = run(args);
        // Status 2 rather than 1 is the point: the command line itself is refused, which scripts
        // can tell from bad data.
        EXPECT_EQ(o.status, 2) << args << "\n" << o.err;
    }
    // One check after the loop is enough, since a price file made from a.txt by an earlier command
    // would still be there.
    EXPECT_FALSE(fs::exists(root / "a_______.D01"));
}

}  // namespace
