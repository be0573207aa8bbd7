/*
 * Checks kvtprice from the outside: by its exit status, its messages, and the sizes and dumps of
 * the price files it leaves. Each test writes small inputs under root and runs the program there,
 * so the paths in its arguments are relative to root. Binary outputs are read back through the
 * program's own dump command or measured by size. The expected status is 0 for a run without
 * trouble, 1 when a file is at fault and 2 when the command line is.
 */
#include "kvtprice_run.h"

#include <support/temp_machine.h>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using kvt::test::read_file;
using kvt::test::write_file;

namespace {

using kvtprice_test::Outcome;
using kvtprice_test::run_kvtprice;

// A scratch directory with a KVT_HOME that does not exist: kvtprice must not need one.
class Kvtprice : public kvtprice_test::ScratchDirectory {
  protected:
    void SetUp() override {
        // The base class makes root, so it has to run before home is built from it.
        ScratchDirectory::SetUp();
        home = root / "no-machine";
    }

    // The shell gets args unquoted: spaces split it into words, and a path in it must need no
    // quoting.
    Outcome run(const std::string& args) { return run_kvtprice(root, args, home); }

    fs::path home;
};

// Columns count from 1. Output columns not named here, the volume and oi ones, come out as 0.
const char* daily_fields =
    "--field date=1 --field open=2 --field high=3 --field low=4 --field close=5";

TEST_F(Kvtprice, ConvertsDelimitedFilesAndDumpsThem) {
    write_file(root / "in" / "ibm.txt",
               "940315,101.5,102,100.25,101.75\r\n940316,102,103,101,102.5\n");
    fs::create_directories(root / "out");
    auto o = run(std::string("convert --format delimited --period day --out-dir out ") +
                 daily_fields + " in/ibm.txt");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("ibm_____.D01 (2 records)"), std::string::npos) << o.out;
    // A daily record takes 40 bytes, so two lines give 80.
    EXPECT_EQ(fs::file_size(root / "out" / "ibm_____.D01"), 80u);
    EXPECT_FALSE(fs::exists(home)) << "no default machine is made";

    o = run("dump out/ibm_____.D01");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
              "date,open,high,low,close,total_volume,total_oi,contract_volume,contract_oi\n"
              "940315,101.5,102,100.25,101.75,0,0,0,0\n"
              "940316,102,103,101,102.5,0,0,0,0\n");
    // The --kind option outranks the .D01 ending, so the same bytes are now measured in minute
    // records.
    o = run("dump --kind minute out/ibm_____.D01");
    EXPECT_EQ(o.status, 1) << "80 bytes are two 28-byte records and 24 left over";
    EXPECT_NE(o.err.find("24 bytes"), std::string::npos) << o.err;
}

TEST_F(Kvtprice, FixedTickAndExtract) {
    // Each line is 30 bytes: date in 1-6, time in 7-10, price in 11-18, volume in 19-28, then CR
    // and LF. The record length therefore counts the line end, and a column range includes both
    // its ends.
    write_file(root / "t.prn", "9403151530  123.50 1234567.8\r\n9403161600  124.00       100\r\n");
    auto o =
        run("convert --format fixed --period tick --record-length 30 --field date=1-6 --field "
            "time=7-10 "
            "--field price=11-18 --field volume=19-28 t.prn");
    ASSERT_EQ(o.status, 0) << o.err;
    o = run("dump t_______.T01");
    // The volume 1234567.8 loses its fraction; rounding would give 1234568.
    EXPECT_EQ(o.out, "date,time,price,volume\n940315,1530,123.5,1234567\n940316,1600,124,100\n");
    // Both bounds are inclusive: the same day given twice keeps that day's record.
    o = run("extract --start 940316 --stop 940316 t_______.T01 x_______.T01");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(run("dump x_______.T01").out, "date,time,price,volume\n940316,1600,124,100\n");
    // Onto its own input, in another letter case: refused, the input intact.
    o = run("extract --start 0 --stop 999999 t_______.T01 T_______.t01");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("Output File Is The Input File"), std::string::npos) << o.err;
    // Two tick records of 16 bytes each, so nothing was cut off.
    EXPECT_EQ(fs::file_size(root / "t_______.T01"), 32u);
}

TEST_F(Kvtprice, ExistingOutputs) {
    write_file(root / "a.txt", "1,2\r\n");
    write_file(root / "b.txt", "3,4\r\n");
    // Three bytes that are no price record, so a replaced file shows by its content or its size.
    write_file(root / "b_______.D01", "old");
    const std::string convert = "convert --format delimited --period day --field date=1 ";
    // Nobody to ask: stop before anything is written, a.txt included.
    auto o = run(convert + "a.txt b.txt");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("--overwrite or --keep"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(root / "a_______.D01"));
    EXPECT_EQ(read_file(root / "b_______.D01"), "old");
    // Two inputs that give one name count as well.
    write_file(root / "b.csv", "5\r\n");
    o = run(convert + "b.csv b.txt");
    EXPECT_EQ(o.status, 1);

    // With --keep the existing output is passed over, while a.txt, which has none yet, still
    // converts.
    o = run(convert + "--keep a.txt b.txt");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(read_file(root / "b_______.D01"), "old");
    EXPECT_EQ(fs::file_size(root / "a_______.D01"), 40u);
    o = run(convert + "--overwrite a.txt b.txt");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(fs::file_size(root / "b_______.D01"), 40u);
}

TEST_F(Kvtprice, FailedFilesGiveStatusOneAndTheRunGoesOn) {
    std::string big;
    for (int i = 0; i < 1200; ++i)
        big += std::to_string(100000 + i) + (i == 3 ? ",1e39" : ",1") + "\r\n";
    write_file(root / "fp.txt", big);
    write_file(root / "long.txt", std::string(20000, 'x'));
    write_file(root / "ok.txt", "1,2\r\n");
    // ok.txt comes last, so its output proves that the three failures before it did not end the
    // run.
    auto o =
        run("convert --format delimited --period day --lenient --field date=1 --field open=2 "
            "fp.txt long.txt missing.txt ok.txt");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("fp.txt: Floating Point Error; the chunk at byte 0 was lost"),
              std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("long.txt: No Line End Within 10,000 Bytes"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("missing.txt: Cannot Find File"), std::string::npos) << o.err;
    EXPECT_EQ(fs::file_size(root / "ok______.D01"), 40u);
    // The 3 lines before the error, then the second chunk from byte 10,000 on: the tail of the
    // line it cuts and the 200 lines after it.
    EXPECT_EQ(fs::file_size(root / "fp______.D01"), 40u * (3 + 1 + 200));
}

TEST_F(Kvtprice, ComputracItems) {
    std::string master(53, '\0');
    std::string entry(53, ' ');
    entry[0] = 4;
    entry[33] = 'I';
    entry[34] = '3';
    entry[35] = '0';
    write_file(root / "ct" / "MASTER", master + entry);
    write_file(root / "ct" / "F4.DOP", "\"DATE\",1\r\n\"TIME\",1\r\n\"CLOSE\",1\r\n");
    // One record of the three fields F4.DOP names, 4 bytes each with the exponent last: date 1,
    // time 10, close -1.
    const unsigned char data[12] = {0x00, 0x00, 0x00, 0x81, 0x00, 0x00,
                                    0x20, 0x84, 0x00, 0x00, 0x80, 0x81};
    // The header record vendors' files start with: its record count, then zeros.
    const std::string header("\0\0\2\0\0\0\0\0\0\0\0\0", 12);
    write_file(root / "ct" / "F4.DAT",
               header + std::string(reinterpret_cast<const char*>(data), 12));
    write_file(root / "ct" / "F5.DAT", "");
    auto o = run("convert --format computrac ct/F4.DAT ct/F5.DAT");
    EXPECT_EQ(o.status, 1) << "F5 is not listed in MASTER";
    EXPECT_NE(o.err.find("item 5 is not listed in MASTER"), std::string::npos) << o.err;
    // F4 is converted although F5 made the run's status 1. Fields the name list lacks are 0.
    EXPECT_EQ(run("dump F4______.M30").out,
              "date,open,high,low,close,volume,time\n1,0,0,0,-1,0,10\n");
}

TEST_F(Kvtprice, UsageErrorsGiveStatusTwo) {
    write_file(root / "a.txt", "1\r\n");
    const char* cases[] = {
        "convert --format delimited --period day --bogus a.txt",
        "convert --format delimited --period day --field colour=1 a.txt",
        "convert --format delimited --period day --field date=0 a.txt",
        "convert --format delimited --period day --field date=1x a.txt",
        "convert --format delimited --period day --per 40000 a.txt",
        "convert --format delimited --period tick --per 5 --field date=1 a.txt",
        "convert --format fixed --period day --field date=1-6 a.txt",
        "convert --format fixed --period day --record-length 8 --field date=1-9 a.txt",
        "convert --format computrac --period day a.txt",
        "convert --format delimited --period day --overwrite --keep a.txt",
        "extract --start 94x101 --stop 940131 a.txt b.txt",
        "dump a.txt",
        "",
    };
    // Exactly one line end in the error output means one short message per mistake, with no usage
    // text after it.
    for (const char* args : cases) {
        auto o = run(args);
        EXPECT_EQ(o.status, 2) << args << "\n" << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << args << "\n" << o.err;
    }
    EXPECT_FALSE(fs::exists(root / "a_______.D01"));
}

TEST_F(Kvtprice, DataDirMakesTheDefaultMachine) {
    // home does not exist before this call; data-dir creates it, whereas the convert test expects
    // it to stay absent.
    auto o = run("data-dir");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, (home / "drive_c" / "VORTANE" / "DATA").string() + "\n");
    EXPECT_TRUE(fs::is_directory(home / "drive_c" / "VORTANE" / "DATA"));
}

}  // namespace
