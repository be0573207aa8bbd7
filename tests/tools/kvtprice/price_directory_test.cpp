// kvtprice on Computrac price directories as vendors ship them: small directories built here,
// one item per variant, and the real directories of the shared test data when they are there.
#include "kvtprice_run.h"

#include <support/temp_machine.h>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kvt::test::read_file;
using kvt::test::write_file;

namespace {

using kvtprice_test::Outcome;
using kvtprice_test::run_kvtprice;
using kvtprice_test::shell_quoted;

// The home directory is only named here, not created.
class PriceDirectory : public kvtprice_test::ScratchDirectory {
  protected:
    Outcome run(const std::string& args) { return run_kvtprice(root, args, root / "home"); }
};

// ---- Building directory files ----------------------------------------------------------------

std::string mbf(float value) {
    // Stores a float as 4 bytes: the mantissa's low bytes first, the sign in the top bit of the
    // third byte, the whole exponent in the fourth. For 1.0 the bits are 0x3F800000 and the result
    // is 00 00 00 81.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Zero of either sign becomes four zero bytes. Without this case the exponent byte would be 2,
    // which is not zero in this format.
    if ((bits & 0x7FFFFFFF) == 0) return std::string(4, '\0');
    std::string out(4, '\0');
    out[0] = static_cast<char>(bits & 0xFF);
    out[1] = static_cast<char>((bits >> 8) & 0xFF);
    out[2] = static_cast<char>(((bits >> 16) & 0x7F) | ((bits >> 24) & 0x80));
    // The exponent is stored 2 higher than in an IEEE float: 127 for 1.0 becomes 129, or 0x81.
    // Exponents of 254 and above would wrap around in the byte, far beyond the prices and dates
    // used here.
    out[3] = static_cast<char>(((bits >> 23) & 0xFF) + 2);
    return out;
}

// Overwrites bytes in place. The record keeps its length only while the bytes fit behind `at`; a
// longer text runs into the next field or makes the record grow.
void put(std::string& record, std::size_t at, const std::string& bytes) {
    record.replace(at, bytes.size(), bytes);
}

// Low byte first: 769, which is 0x0301, becomes 01 03.
std::string u16(unsigned v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// Low half first: 20090302, which is 0x01328DBE, becomes BE 8D 32 01.
std::string u32(std::uint32_t v) {
    return u16(v & 0xFFFF) + u16(v >> 16);
}

// Describes one item for both index formats. `fields` counts the 4-byte values in a data record.
// `number` must fit one byte in a MASTER entry but has two in an XMASTER entry.
struct Entry {
    unsigned number;
    unsigned fields;
    char letter;
    std::string time_base;  // the two bytes as they are stored
    std::string symbol;
    std::string name;
};

// Builds a 53-byte, space-filled entry. The record length in byte 3 follows from the field count
// in byte 4, so 7 fields give 28. The name has 18 bytes before the dates at 25, and the symbol has
// 17 up to the end.
std::string master_entry(const Entry& e) {
    std::string r(53, ' ');
    r[0] = static_cast<char>(e.number);
    put(r, 1, "e\0");
    r[3] = static_cast<char>(4 * e.fields);
    r[4] = static_cast<char>(e.fields);
    put(r, 7, e.name);
    // Each entry gets the same first and last date, 1994-01-03 and 2009-03-02, whatever its data
    // file holds. The listings are expected to show these dates, so they come from the index and
    // not from the prices.
    put(r, 25, mbf(940103) + mbf(1090302));
    r[33] = e.letter;
    put(r, 34, e.time_base);
    put(r, 36, e.symbol);
    return r;
}

// Builds a 192-byte, zero-filled entry. Its symbol matters as well as its number: ListsEveryItem
// expects the long name to be used only when both fit the item. The name has 53 bytes from offset
// 139 to the end.
std::string emaster_entry(unsigned number, const std::string& symbol,
                          const std::string& long_name) {
    std::string r(192, '\0');
    put(r, 0, "66");
    r[2] = static_cast<char>(number);
    put(r, 11, symbol);
    put(r, 139, long_name);
    return r;
}

// Builds a 150-byte, zero-filled entry. Unlike MASTER, it holds the dates as whole numbers in
// yyyymmdd form.
std::string xmaster_entry(const Entry& e, std::uint32_t first, std::uint32_t last) {
    std::string r(150, '\0');
    r[0] = 1;
    put(r, 1, e.symbol);
    put(r, 16, e.name);
    r[62] = e.letter;
    put(r, 63, e.time_base);
    put(r, 65, u16(e.number));
    // One bit per field, so 7 fields give 0x7F and 8 give 0xFF; more than 8 would not fit the
    // byte.
    r[70] = static_cast<char>((1u << e.fields) - 1);
    put(r, 108, u32(first));
    put(r, 116, u32(last));
    return r;
}

// A data file: the header record (its record count, header included), then the records.
std::string data_file(unsigned fields, const std::vector<std::vector<float>>& rows,
                      unsigned counted = 0) {
    // The header is as long as one record, so it depends on the field count: 28 bytes for 7
    // fields. Each row must hold exactly `fields` values, or the records after it shift.
    std::string header(4 * fields, '\0');
    // A `counted` of 0 means the true count, rows plus the header itself. Another value makes the
    // header claim a count the file does not have.
    put(header, 2, u16(counted ? counted : static_cast<unsigned>(rows.size() + 1)));
    std::string out = header;
    for (const auto& row : rows)
        for (float v : row) out += mbf(v);
    return out;
}

// Weekly .D05 files are dumped with these columns too.
const std::string daily_header =
    "date,open,high,low,close,total_volume,total_oi,contract_volume,contract_oi\n";
const std::string minute_header = "date,open,high,low,close,volume,time\n";

// One directory with an item of each variant. Items convert in number order, so the 5-field
// item follows the 7-field one and shows that a field its layout lacks is not carried over.
void write_variants(const fs::path& dir) {
    // The number of fields decides what a value means. Daily items with 7 have date, open, high,
    // low, close, volume and oi; 6 drop oi; 5 drop open as well. Intraday items have the time
    // after the date, so 7 there reach up to volume and 6 lack open. Item 200 also shows that the
    // number byte is read as unsigned, since it would be negative as a signed char.
    const std::vector<Entry> master = {
        {1, 7, 'D', "\0\0", "OI7", "SEVEN FIELDS"},
        {2, 5, 'D', "\0\0", "HLC5", "FIVE FIELDS"},
        {3, 6, 'D', "\0\0", "OPEN6", "SIX FIELDS"},
        {4, 7, 'I', "05", "LETTER", "TIME BASE TEXT"},
        {5, 6, 'I', std::string("\x05\0", 2), "BINARY", "TIME BASE BINARY"},
        {6, 5, 'D', "\0\0", "DOP", "NAME LIST"},
        {7, 7, 'D', "\0\0", "BIG", "HEADER COUNT"},
        {200, 7, 'W', "\0\0", "HIGHNUM", "ITEM 200"},
    };
    // The header holds the number of entries, 8, and then the highest item number, 200.
    std::string m(53, '\0');
    put(m, 0, u16(master.size()) + u16(200));
    for (const Entry& e : master) m += master_entry(e);
    write_file(dir / "MASTER", m);
    write_file(dir / "F1.DAT", data_file(7, {{940103, 10, 12, 9, 11, 500, 7000}}));
    // High, low, close and volume follow the date; the missing open must come out as 0, not as the
    // 10 of item 1.
    write_file(dir / "F2.DAT", data_file(5, {{940104, 22, 20, 21, 600}}));
    write_file(dir / "F3.DAT", data_file(6, {{940105, 30, 32, 29, 31, 700}}));
    write_file(dir / "F4.DAT", data_file(7, {{1090302, 930, 40, 42, 39, 41, 800},
                                             {1090302, 935, 41, 43, 40, 42, 900}}));
    write_file(dir / "F5.DAT", data_file(6, {{1090303, 1000, 52, 50, 51, 100}}));
    // A name list wins over the count of fields: two fields, not five.
    write_file(dir / "F6.DOP", "\"DATE\",1\r\n\"CLOSE\",1\r\n");
    // Two fields make an 8-byte header and an 8-byte record. Read with the 20-byte records that
    // MASTER gives, the 16 bytes would hold no record at all.
    write_file(dir / "F6.DAT", data_file(2, {{940106, 61}}));
    // 769 records counted: the count's high byte lies where a date's exponent would.
    write_file(dir / "F7.DAT", data_file(7, {{940107, 70, 72, 69, 71, 1, 2}}, 769));
    write_file(dir / "F200.DAT", data_file(7, {{940110, 80, 82, 79, 81, 3, 4}}));

    std::string e(192, '\0');
    e += emaster_entry(1, "OI7", "Seven Fields, Long Name");
    e += emaster_entry(2, "OTHER", "A deleted item's name");  // another symbol: not this item
    write_file(dir / "EMASTER", e);

    std::string x(150, '\0');
    put(x, 0, "\x5d\xfeXM");
    // These numbers do not fit MASTER's single byte, and their data files end in .MWD instead of
    // .DAT. The time base byte 0x0f is 15 minutes.
    x += xmaster_entry({300, 7, 'D', "\0\0", "X.300", "PAST 255"}, 20090302, 20090303);
    x += xmaster_entry({301, 8, 'I', std::string("\x0f\0", 2), "X301", "INTRADAY MWD"}, 20090302,
                       20090302);
    write_file(dir / "XMASTER", x);
    write_file(dir / "F300.MWD",
               data_file(7, {{1090302, 90, 92, 89, 91, 5, 6}, {1090303, 91, 93, 90, 92, 7, 8}}));
    // Eight intraday fields end with an oi value, here 10. Minute records have no column for it,
    // so the expected dump stops at volume 9 and puts the time last.
    write_file(dir / "F301.MWD", data_file(8, {{1090302, 1015, 95, 96, 94, 95, 9, 10}}));
}

TEST_F(PriceDirectory, EachVariantConverts) {
    write_variants(root / "vendor");
    // No output directory is given, so the files land in root, where the dumps below look for
    // them.
    auto o = run("convert --format computrac vendor");
    ASSERT_EQ(o.status, 0) << o.err;
    struct Case {
        const char* what;
        const char* output;
        std::string dump;
    };
    // An output name is the data file's base name padded with underscores to 8 characters, then an
    // ending for the period: D01 daily, D05 weekly, M05 and M15 for minutes.
    const Case cases[] = {
        {"7 fields", "F1______.D01", daily_header + "940103,10,12,9,11,500,7000,0,0\n"},
        {"5 fields, after 7", "F2______.D01", daily_header + "940104,0,22,20,21,600,0,0,0\n"},
        {"6 fields", "F3______.D01", daily_header + "940105,30,32,29,31,700,0,0,0\n"},
        {"time base as text", "F4______.M05",
         minute_header + "1090302,40,42,39,41,800,930\n1090302,41,43,40,42,900,935\n"},
        {"time base in binary", "F5______.M05", minute_header + "1090303,0,52,50,51,100,1000\n"},
        {"a .DOP name list", "F6______.D01", daily_header + "940106,0,0,0,61,0,0,0,0\n"},
        {"header counting 769", "F7______.D01", daily_header + "940107,70,72,69,71,1,2,0,0\n"},
        {"item 200, weekly", "F200____.D05", daily_header + "940110,80,82,79,81,3,4,0,0\n"},
        {"XMASTER item", "F300____.D01",
         daily_header + "1090302,90,92,89,91,5,6,0,0\n1090303,91,93,90,92,7,8,0,0\n"},
        {"XMASTER intraday, 8 fields", "F301____.M15",
         minute_header + "1090302,95,96,94,95,9,1015\n"},
    };
    for (const Case& c : cases) {
        auto dump = run(std::string("dump ") + c.output);
        EXPECT_EQ(dump.status, 0) << c.what << ": " << dump.err;
        EXPECT_EQ(dump.out, c.dump) << c.what;
    }
}

TEST_F(PriceDirectory, ListsEveryItem) {
    write_variants(root / "vendor");
    auto o = run("list vendor");
    ASSERT_EQ(o.status, 0) << o.err;
    std::istringstream lines(o.out);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    // One heading, eight MASTER items and two XMASTER items. This has to stop the test on failure,
    // as the lines below index into `got`.
    ASSERT_EQ(got.size(), 11u) << o.out;
    EXPECT_EQ(got[0], "number,symbol,long_name,period,first_date,last_date,records,data_file");
    // The long name comes from EMASTER in place of MASTER's SEVEN FIELDS, and is quoted because it
    // holds a comma.
    EXPECT_EQ(got[1], "1,OI7,\"Seven Fields, Long Name\",daily,1994-01-03,2009-03-02,1,F1.DAT");
    // EMASTER's entry 2 carries the symbol OTHER, so the name from MASTER stays.
    EXPECT_EQ(got[2], "2,HLC5,FIVE FIELDS,daily,1994-01-03,2009-03-02,1,F2.DAT");
    EXPECT_EQ(got[4], "4,LETTER,TIME BASE TEXT,5-minute,1994-01-03,2009-03-02,2,F4.DAT");
    EXPECT_EQ(got[5], "5,BINARY,TIME BASE BINARY,5-minute,1994-01-03,2009-03-02,1,F5.DAT");
    EXPECT_EQ(got[6], "6,DOP,NAME LIST,daily,1994-01-03,2009-03-02,1,F6.DAT")
        << "the record length of the name list counts the records";
    EXPECT_EQ(got[8], "200,HIGHNUM,ITEM 200,weekly,1994-01-03,2009-03-02,1,F200.DAT");
    EXPECT_EQ(got[9], "300,X.300,PAST 255,daily,2009-03-02,2009-03-03,2,F300.MWD");
    EXPECT_EQ(got[10], "301,X301,INTRADAY MWD,15-minute,2009-03-02,2009-03-02,1,F301.MWD");
}

TEST_F(PriceDirectory, NamesBySymbol) {
    write_variants(root / "vendor");
    // Single data files are given here instead of the directory; their symbols still come from the
    // index files beside them.
    auto o =
        run("convert --format computrac --name-by symbol vendor/F1.DAT vendor/F300.MWD "
            "vendor/F4.DAT");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::exists(root / "OI7_____.D01")) << o.out;
    EXPECT_TRUE(fs::exists(root / "X_300___.D01")) << "a dot would end the name early";
    EXPECT_TRUE(fs::exists(root / "LETTER__.M05"));
    EXPECT_EQ(run("dump X_300___.D01").out,
              daily_header + "1090302,90,92,89,91,5,6,0,0\n1090303,91,93,90,92,7,8,0,0\n");
    o = run(
        "convert --format delimited --period day --field date=1 --name-by symbol vendor/F1.DAT");
    EXPECT_EQ(o.status, 2) << "--name-by is for price directories";

    // Two symbols alike in their first 8 characters: the second does not replace the first.
    std::string m(53, '\0');
    // Both symbols shorten to LONGSYMB, so the two items want the same output file.
    m += master_entry({1, 5, 'D', "\0\0", "LONGSYMBOL1", "ONE"});
    m += master_entry({2, 5, 'D', "\0\0", "LONGSYMBOL2", "TWO"});
    write_file(root / "alike" / "MASTER", m);
    write_file(root / "alike" / "F1.DAT", data_file(5, {{940103, 1, 1, 1, 1}}));
    write_file(root / "alike" / "F2.DAT", data_file(5, {{940103, 2, 2, 2, 2}}));
    // --overwrite allows replacing files from before the run, but not an output this run has
    // already claimed. The dump below must therefore show the prices of item 1.
    o = run("convert --format computrac --name-by symbol --overwrite alike");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("F2.DAT: gives the output name LONGSYMB.D01, as "), std::string::npos)
        << o.err;
    EXPECT_EQ(run("dump LONGSYMB.D01").out, daily_header + "940103,0,1,1,1,1,0,0,0\n");
}

TEST_F(PriceDirectory, FamilyFilesHaveNoHeaderRecord) {
    // Written to the family's own rules: a name list, and prices from the first record on.
    std::string m(53, '\0');
    m += master_entry({1, 2, 'D', "  ", "FAM", "FAMILY"});
    write_file(root / "family" / "MASTER", m);
    write_file(root / "family" / "F1.DOP", "\"DATE\",1\r\n\"CLOSE\",1\r\n");
    // The file starts with a date, whose fourth byte is 0x94, where the other files have a header.
    // All 16 bytes are prices: two records of 8 bytes, and the listing must count 2, not 1.
    write_file(root / "family" / "F1.DAT", mbf(940103) + mbf(5) + mbf(940104) + mbf(6));
    auto o = run("list family");
    EXPECT_NE(o.out.find("1,FAM,FAMILY,daily,1994-01-03,2009-03-02,2,F1.DAT"), std::string::npos)
        << o.out << o.err;
    o = run("convert --format computrac family");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(run("dump F1______.D01").out,
              daily_header + "940103,0,0,0,5,0,0,0,0\n940104,0,0,0,6,0,0,0,0\n");
}

TEST_F(PriceDirectory, ItemsThatCannotConvertAreNamed) {
    const fs::path dir = root / "bad";
    std::string m(53, '\0');
    m += master_entry({1, 9, 'D', "\0\0", "NINE", "NINE FIELDS"});
    m += master_entry({2, 7, 'Z', "\0\0", "ZED", "UNKNOWN PERIOD"});
    write_file(dir / "MASTER", m);
    // Nine fields match none of the known layouts. The file is only a header, as the item is
    // refused for its field count.
    write_file(dir / "F1.DAT", data_file(9, {}));
    write_file(dir / "F2.DAT", data_file(7, {{940103, 1, 2, 3, 4, 5, 6}}));
    // Neither index lists item 3. Since it might have stood in the unreadable XMASTER, the message
    // is expected to give that file's error too.
    write_file(dir / "F3.DAT", data_file(7, {{940103, 1, 2, 3, 4, 5, 6}}));
    write_file(dir / "XMASTER", "broken file\n");
    // 5 bytes after the last whole record.
    write_file(root / "part" / "MASTER",
               std::string(53, '\0') + master_entry({4, 5, 'D', "\0\0", "PART", "PART"}));
    // The header and the record take 20 bytes each, so the 45 bytes leave 5 over.
    write_file(root / "part" / "F4.DAT", data_file(5, {{940103, 1, 2, 3, 4}}) + "12345");
    auto o = run("convert --format computrac part/F4.DAT");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("F4.DAT: the last 5 bytes are no whole record of 20 bytes"),
              std::string::npos)
        << o.err;
    // The whole record before the stray bytes is still converted, although the status is 1.
    EXPECT_EQ(run("dump F4______.D01").out, daily_header + "940103,0,1,2,3,4,0,0,0\n");

    o = run("convert --format computrac bad/F1.DAT bad/F2.DAT bad/F3.DAT");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("F1.DAT: item 1 has 9 fields a record"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("F2.DAT: item 2 has the period letter Z"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("F3.DAT: item 3 is not listed in MASTER or XMASTER; skipped (XMASTER: "
                         "not an XMASTER file"),
              std::string::npos)
        << o.err;
    EXPECT_FALSE(fs::exists(root / "F1______.D01"));
    EXPECT_FALSE(fs::exists(root / "F2______.D01"));

    o = run("list bad");
    EXPECT_EQ(o.status, 1) << "the broken XMASTER and the items without a layout";
    EXPECT_NE(o.err.find("bad: XMASTER: not an XMASTER file"), std::string::npos) << o.err;
    // The records column is empty, not 0, as the item has no layout to count with.
    EXPECT_NE(o.out.find("1,NINE,NINE FIELDS,daily,1994-01-03,2009-03-02,,F1.DAT"),
              std::string::npos)
        << o.out;
    EXPECT_EQ(run("list nowhere").status, 1);
}

// ---- The real directories --------------------------------------------------------------------

// Where the shared test data lies: beside the source tree, or where KVT_REALDATA_DIR says.
fs::path realdata_dir() {
    // The variable wins whenever it is set, even to an empty text.
    if (const char* dir = std::getenv("KVT_REALDATA_DIR")) return dir;
    return fs::path(KVT_SOURCE_DIR) / ".." / "shared" / "realdata";
}

// Splits CSV text into rows without the heading line and blank lines. Inside quotes a comma is
// text and a doubled quote stands for one, so `a,"b, ""c""",` gives three fields: a, then b, "c",
// then an empty one. Lines are split first, so a quoted field cannot span two lines.
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        std::vector<std::string> fields;
        std::string field;
        bool quoted_field = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (quoted_field) {
                // The doubled quote must be tested before the closing one, or its first half would
                // end the field.
                if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else if (c == '"') {
                    quoted_field = false;
                } else {
                    field += c;
                }
            } else if (c == '"') {
                quoted_field = true;
            } else if (c == ',') {
                fields.push_back(field);
                field.clear();
            } else {
                field += c;
            }
        }
        // No comma follows the last field, so it is added here; after a trailing comma it is
        // empty.
        fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

// Dates count years from 1900: 1090302 gives 109, 03 and 02, printed as 2009-03-02. Numbers this
// small are exact in a float.
std::string iso(float date) {
    const auto n = static_cast<unsigned>(std::lround(date));
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", 1900 + n / 10000, n / 100 % 100, n % 100);
    return text;
}

// A daily price file as the expected rows print it.
std::vector<std::string> expected_style_rows(const std::string& symbol, const std::string& bytes) {
    std::vector<std::string> rows;
    // Steps through whole 40-byte records and ignores a shorter rest. Nine floats fill 36 of the
    // bytes; the other 4 are not read.
    for (std::size_t at = 0; at + 40 <= bytes.size(); at += 40) {
        float v[9];
        std::memcpy(v, bytes.data() + at, sizeof v);
        char text[256];
        std::snprintf(text, sizeof text, "%s,%s,00:00:00,%.5f,%.5f,%.5f,%.5f,%.0f,%.0f",
                      symbol.c_str(), iso(v[0]).c_str(), v[1], v[2], v[3], v[4], v[5], v[6]);
        rows.push_back(text);
    }
    return rows;
}

TEST_F(PriceDirectory, RealDirectoriesConvertToTheExpectedRows) {
    const fs::path data = realdata_dir();
    // One archive decides whether the test runs. Once it is found, both archives and their
    // expected CSV files are needed.
    if (!fs::exists(data / "msdir_equis_b.tar.xz"))
        GTEST_SKIP() << "no shared test data at " << data;
    for (const std::string name : {"bbfinance", "equis_b"}) {
        SCOPED_TRACE(name);
        const fs::path dir = root / ("msdir_" + name);
        const std::string untar = "tar -xJf " +
                                  shell_quoted((data / ("msdir_" + name + ".tar.xz")).string()) +
                                  " -C " + shell_quoted(root.string());
        ASSERT_EQ(std::system(untar.c_str()), 0);
        const fs::path out = root / ("out_" + name);
        fs::create_directories(out);

        auto listed = run("list " + shell_quoted(dir.string()));
        // The vendor's XMASTER is a broken file: said, and the rest listed.
        EXPECT_EQ(listed.status, name == "bbfinance" ? 1 : 0) << listed.err;
        const auto items = csv_rows(listed.out);
        const auto symbols = csv_rows(read_file(data / (name + "-symbols.expected.csv")));
        ASSERT_EQ(items.size(), symbols.size());
        std::map<std::string, std::vector<std::string>> by_number;
        // Rows are looked up by item number, so the symbols file may be in another order than the
        // listing.
        for (const auto& s : symbols) by_number[s[5]] = s;
        for (const auto& item : items) {
            ASSERT_EQ(item.size(), 8u);
            // Looking up an unknown number inserts an empty row, which the next check catches
            // before it is indexed.
            const auto& want = by_number[item[0]];
            ASSERT_FALSE(want.empty()) << "item " << item[0];
            // symbol, long name, first and last date, data file
            EXPECT_EQ(item[1], want[0]);
            EXPECT_EQ(item[2], want[1]);
            EXPECT_EQ(item[4], want[3]);
            EXPECT_EQ(item[5], want[4]);
            EXPECT_EQ(item[7], want[6]);
            EXPECT_EQ(item[3], "daily");
        }

        auto converted = run("convert --format computrac --out-dir " + shell_quoted(out.string()) +
                             " " + shell_quoted(dir.string()));
        EXPECT_EQ(converted.status, name == "bbfinance" ? 1 : 0) << converted.err;
        std::vector<std::string> rows;
        for (const auto& item : items) {
            // Rebuilds the output name from the listed data file: F1.DAT gives F1, padded to
            // F1______.
            std::string base = item[7].substr(0, item[7].find('.'));
            base.resize(8, '_');
            const fs::path file = out / (base + ".D01");
            ASSERT_TRUE(fs::exists(file)) << file;
            EXPECT_EQ(item[6], std::to_string(fs::file_size(file) / 40)) << "records of " << file;
            // Rows are gathered in listing order and compared as one sequence, so the expected
            // file must have its items in that order.
            for (auto& row : expected_style_rows(item[1], read_file(file))) rows.push_back(row);
        }
        std::vector<std::string> expected;
        for (const auto& row : csv_rows(read_file(data / (name + ".expected.csv")))) {
            std::string line;
            // Joined again without quotes, as expected_style_rows prints its fields plain.
            for (const auto& field : row) line += (line.empty() ? "" : ",") + field;
            expected.push_back(line);
        }
        EXPECT_EQ(rows, expected);
    }
}

}  // namespace
