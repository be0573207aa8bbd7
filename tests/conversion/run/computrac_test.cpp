/*
 * Covers conversion of CompuTrac data, from single pieces up to whole runs. MASTER gives an item
 * its kind and period, the item's DOP name list gives the place of each field in a record, and the
 * DAT file holds the values as four-byte MBF numbers. The helpers build these three inputs in
 * memory, and the fixture writes a small set of them to disk before each test. The run tests then
 * convert selections and read the price files, messages and reports back. Record buffers are
 * shared between the files of a run, so the order of a selection can show in the output.
 */
#include "run_harness.h"

#include <kvt/conversion/computrac.h>

#include <cstring>

namespace {

using kvt::conversion::PeriodKind;
using kvt::test::RunHarness;
using kvt::test::single_of;
namespace conv = kvt::conversion;
namespace message = kvt::conversion::message;

// The MBF bytes of a single (normal or zero), written the other way round from the reader.
std::string mbf(float value) {
    // The sign moves from the top bit of the single to bit 7 of the third byte, and the exponent
    // gets the last byte to itself, raised by 2. For 1.0f the exponent 127 becomes 129, or 0x81.
    // An exponent above 253 would overflow that byte, so very large singles must not be passed in.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Masking off the sign makes -0.0f four zero bytes as well.
    if ((bits & 0x7FFFFFFF) == 0) return std::string(4, '\0');
    const unsigned exponent = (bits >> 23) & 0xFF;
    std::string out(4, '\0');
    out[0] = static_cast<char>(bits & 0xFF);
    out[1] = static_cast<char>((bits >> 8) & 0xFF);
    out[2] = static_cast<char>(((bits >> 16) & 0x7F) | ((bits >> 24) & 0x80));
    out[3] = static_cast<char>(exponent + 2);
    return out;
}

// Only the bytes these tests need are set: the item number in byte 0, the period letter in byte 33
// and two minute digits in bytes 34 and 35. The rest stays blank. The minutes text must hold at
// least two characters, since both are read unconditionally.
std::string master_record(int item, char letter, const char* minutes = "  ") {
    std::string record(conv::master_record_size, ' ');
    record[0] = static_cast<char>(item);
    record[33] = letter;
    record[34] = minutes[0];
    record[35] = minutes[1];
    return record;
}

// Each name becomes one quoted line ended by CR LF. The position of a name in the list is what
// places its field, so the order must match the columns given to data_records.
std::string name_list(std::initializer_list<const char*> names) {
    std::string text;
    for (const char* name : names) text += std::string("\"") + name + "\",\"\",1\r\n";
    return text;
}

// Values are packed without separators, so a row of five floats is a record of 20 bytes.
std::string data_records(std::initializer_list<std::initializer_list<float>> rows) {
    std::string text;
    for (auto row : rows)
        for (float v : row) text += mbf(v);
    return text;
}

TEST(MbfToSingle, ExponentShiftsByTwo) {
    struct Case {
        unsigned char bytes[4];
        float value;
    };
    // Exponent bytes 0 to 2 read as zero whatever the mantissa holds, because taking 2 away leaves
    // no normal exponent. Byte 3 is the first that gives a normal single.
    const Case cases[] = {
        {{0x00, 0x00, 0x00, 0x81}, 1.0f},
        {{0x00, 0x00, 0x80, 0x81}, -1.0f},
        {{0x00, 0x00, 0x20, 0x84}, 10.0f},
        {{0x12, 0x34, 0x56, 0x00}, 0.0f},
        {{0xFF, 0xFF, 0xFF, 0x02}, 0.0f},
        {{0x00, 0x00, 0x00, 0x03}, 0x1p-126f},  // the smallest normal single
        {{0xFF, 0xFF, 0x7F, 0xFF}, 0x1.fffffep+126f},
    };
    for (const Case& c : cases) EXPECT_EQ(conv::mbf_to_single(c.bytes), c.value) << c.value;
    const unsigned char one[4] = {0x00, 0x00, 0x00, 0x81};
    const float value = conv::mbf_to_single(one);
    unsigned char bytes[4];
    std::memcpy(bytes, &value, 4);
    // 1.0f is 0x3F800000, and these are its two upper bytes in little-endian order.
    EXPECT_EQ(bytes[2], 0x80);
    EXPECT_EQ(bytes[3], 0x3F);
    EXPECT_FALSE(std::signbit(conv::mbf_to_single(cases[3].bytes)));
}

TEST(NameList, LinesPlaceFieldsByKeyword) {
    struct Case {
        const char* name;
        std::string text;
        PeriodKind kind;
        std::size_t lines;
        std::vector<std::pair<int, int>> placed;  // definition index, line
    };
    const std::vector<Case> cases = {
        {"daily order",
         name_list({"DATE", "OPEN", "HIGH", "LOW", "CLOSE", "VOLUME", "OPEN INT"}),
         PeriodKind::daily,
         7,
         {{0, 0}, {4, 6}, {2, 2}, {3, 3}, {1, 4}, {7, 5}}},
        {"open interest keywords",
         name_list({"ALL OI", "ITEM OI", "OI", "ITEM VOL", "ALL VOL"}),
         PeriodKind::daily,
         5,
         {{5, 2}, {6, 1}, {8, 3}, {7, 4}}},
        {"letter case and short names",
         name_list({"date", "Clos", "VO", "close"}),
         PeriodKind::daily,
         4,
         {{0, 0}, {1, 3}}},
        {"intraday",
         name_list({"DATE", "TIME", "OPEN", "HIGH", "LOW", "CLOSE", "ITEM VOL"}),
         PeriodKind::minute,
         7,
         {{0, 0}, {1, 1}, {5, 2}, {3, 3}, {4, 4}, {2, 5}, {6, 6}}},
        {"a lone LF ends a line, as a CR and a CR LF do",
         "\"DATE\",1\n\"HIGH\",2\r\n\"LOW\",3\r\"CLOSE\",4\n\n",
         PeriodKind::daily,
         5,
         {{0, 0}, {2, 1}, {3, 2}, {1, 3}}},
        {"last line without CR counts",
         "\"DATE\",1\r\n\"CLOSE\",2",
         PeriodKind::daily,
         2,
         {{0, 0}, {1, 1}}},
        {"end-of-file mark is no line",
         name_list({"DATE"}) + "\x1a",
         PeriodKind::daily,
         1,
         {{0, 0}}},
        {"a line without a comma names nothing",
         "\"DATE\"\r\n\"CLOSE\",x\r\n",
         PeriodKind::daily,
         2,
         {{1, 1}}},
    };
    for (const Case& c : cases) {
        conv::Positions positions;
        // A filler other than 0 shows which entries the call clears: fields that are not named
        // must come back as 0, while entry 19 must keep its 77.
        positions.fill(77);
        const std::size_t lines = conv::place_name_list_fields(c.text, c.kind, positions);
        EXPECT_EQ(lines, c.lines) << c.name;
        conv::Positions expected{};
        expected[19] = 77;  // left alone
        for (auto [index, line] : c.placed) {
            expected[2 * index] = static_cast<std::uint16_t>(4 * line + 1);
            expected[2 * index + 1] = static_cast<std::uint16_t>(4 * line + 4);
        }
        EXPECT_EQ(positions, expected) << c.name;
        for (int j = 0; j < 9; ++j) {
            // A last position of 0 means the field is not in the list.
            if (positions[2 * j + 1]) {
                EXPECT_LE(positions[2 * j + 1], 4 * lines) << c.name << " field beyond the record";
            }
        }
    }
}

TEST(MasterEntry, ItemNumbersAreSignedBytes) {
    auto entry = [](const std::string& record, int item) {
        return conv::master_entry_for(
            std::span(reinterpret_cast<const unsigned char*>(record.data()), record.size()), item);
    };
    EXPECT_TRUE(entry(master_record(12, 'D'), 12));
    EXPECT_FALSE(entry(master_record(12, 'D'), 13));
    // Cutting at 35 bytes keeps byte 34 but loses byte 35, so of the minutes "30" only the 3 is
    // left.
    EXPECT_FALSE(entry(master_record(200, 'D'), 200)) << "byte 200 reads as -56";
    // The last record, cut by the end of the file: byte 0 decides; what is missing reads as 0.
    EXPECT_EQ(entry(master_record(12, 'I', "30").substr(0, 35), 12)->period_letter, 'I');
    EXPECT_EQ(entry(master_record(12, 'I', "30").substr(0, 35), 12)->minutes, 3);
    EXPECT_EQ(entry(master_record(12, 'D').substr(0, 1), 12)->period_letter, '\0');
    EXPECT_FALSE(entry(master_record(12, 'D').substr(0, 1), 13));
    // Without a byte 0 there is no entry, even for item 0; the missing byte is not taken as a zero
    // that matches.
    EXPECT_FALSE(entry("", 0));
    EXPECT_EQ(entry(master_record(3, 'I', "15"), 3)->minutes, 15);
    EXPECT_EQ(entry(master_record(3, 'I', " 5"), 3)->minutes, 5);
    EXPECT_EQ(entry(master_record(3, 'I', "AB"), 3)->minutes, 0);

    conv::ConversionDefinition d;
    d.period_multiplier = 9;
    conv::apply_master_entry({'M', 0}, d);
    EXPECT_EQ(d.period_kind, PeriodKind::daily);
    EXPECT_EQ(d.period_multiplier, 9) << "other letters keep the multiplier";
    conv::apply_master_entry({'W', 0}, d);
    EXPECT_EQ(d.period_multiplier, 5);
    conv::apply_master_entry({'I', 30}, d);
    EXPECT_EQ(d.period_kind, PeriodKind::minute);
    EXPECT_EQ(d.period_multiplier, 30);
    conv::apply_master_entry({'D', 0}, d);
    EXPECT_EQ(d.period_multiplier, 1);
}

// The fixture gives every test the same four items: 1 and 3 daily, 2 in 15-minute bars, 7 weekly.
// Each DAT row has as many values as its DOP has lines. Tests overwrite single files to set up
// their own case, so a change here reaches all of them.
class ComputracRun : public ::testing::Test {
  protected:
    void SetUp() override {
        h.definition.computrac_choice = true;
        h.definition.defined = true;
        h.write("MASTER", master_record(0, ' ') + master_record(1, 'D') +
                              master_record(2, 'I', "15") + master_record(3, 'D') +
                              master_record(7, 'W'));
        h.write("F1.DOP", name_list({"DATE", "HIGH", "LOW", "CLOSE", "VOL"}));
        h.write("F1.DAT", data_records({{940103, 11, 9, 10, 500}, {940104, 12, 10, 11.5f, 600}}));
        h.write("F2.DOP", name_list({"DATE", "TIME", "OPEN", "CLOSE"}));
        h.write("F2.DAT",
                data_records(
                    {{940103, 930, 20, 21}, {940103, 945, 21, 22.25f}, {940103, 1000, 22, 23}}));
        h.write("F3.DOP", name_list({"DATE", "OPEN INT", "CLOSE"}));
        h.write("F3.DAT", data_records({{940103, 55, 30}}));
        h.write("F7.DOP", name_list({"DATE", "CLOSE"}));
        h.write("F7.DAT", data_records({{940107, 70}}));
    }
    RunHarness h;
};

TEST_F(ComputracRun, EachItemBringsItsKindPeriodAndLayout) {
    h.convert({"F1.DAT", "F2.DAT", "F3.DAT", "F7.DAT"});
    EXPECT_EQ(h.messages, std::vector<int>{message::conversion_finished});
    const std::string f1 = h.read("F1______.D01");
    ASSERT_EQ(f1.size(), 80u);
    EXPECT_EQ(single_of(f1, 40, 1, 0), 940104.0f);
    EXPECT_EQ(single_of(f1, 40, 1, 8), 12.0f);
    EXPECT_EQ(single_of(f1, 40, 1, 16), 11.5f);
    EXPECT_EQ(single_of(f1, 40, 1, 20), 600.0f) << "VOL fills total_volume";
    const std::string f2 = h.read("F2______.M15");
    ASSERT_EQ(f2.size(), 3 * 28u);
    EXPECT_EQ(single_of(f2, 28, 1, 24), 945.0f) << "time is last in the minute record";
    EXPECT_EQ(single_of(f2, 28, 1, 4), 21.0f);
    EXPECT_EQ(single_of(f2, 28, 1, 16), 22.25f);
    const std::string f3 = h.read("F3______.D01");
    ASSERT_EQ(f3.size(), 40u);
    EXPECT_EQ(single_of(f3, 40, 0, 4), 55.0f) << "OPEN INT matches OPEN first";
    EXPECT_EQ(single_of(f3, 40, 0, 16), 30.0f);
    // F3 names no high, and its daily record uses the same buffer as F1. The 12 is the high of
    // F1's last row; F2 lies between them but fills the minute buffer.
    EXPECT_EQ(single_of(f3, 40, 0, 8), 12.0f) << "high keeps the value F1 left";
    EXPECT_EQ(h.read("F7______.D05").size(), 40u) << "weekly items are 5 days a record";
}

TEST_F(ComputracRun, ItemsThatCannotBeReadAreSkipped) {
    h.write("GOLD.TXT", "x");
    h.write("F8.DAT", data_records({{1}}));  // MASTER lists no item 8
    h.write("F9.DAT", data_records({{1}}));
    h.write("MASTER", h.read("MASTER") + master_record(9, 'D'));  // but F9.DOP is missing
    // F8 has neither a MASTER entry nor a DOP file and still brings no message, so MASTER is
    // looked at first. Only F9, which is listed, gets as far as the missing DOP file.
    h.convert({"F1.DAT", "GOLD.TXT", "F8.DAT", "F9.DAT", "F3.DAT"});
    EXPECT_EQ(h.messages,
              (std::vector<int>{message::cannot_find_dop_file, message::conversion_finished}));
    ASSERT_EQ(h.reports.size(), 5u);
    for (std::size_t i : {1u, 2u, 3u})
        EXPECT_EQ(h.reports[i].result, conv::FileResult::skipped) << i;
    EXPECT_EQ(h.reports[1].message, 0)
        << "an item MASTER does not list is skipped without a message";
    EXPECT_TRUE(h.exists("F1______.D01"));
    EXPECT_TRUE(h.exists("F3______.D01"));
    EXPECT_FALSE(h.exists("F9______.D01"));
}

TEST_F(ComputracRun, MissingMasterAndUnreadableNameLists) {
    std::filesystem::remove(h.data / "MASTER");
    h.convert({"F1.DAT"});
    EXPECT_EQ(h.messages,
              (std::vector<int>{message::cannot_find_master_file, message::conversion_finished}));

    // Restores MASTER and the name lists, and defines the conversion anew, because the end of the
    // run above cleared the definition.
    SetUp();
    h.messages.clear();
    h.definition.computrac_choice = true;
    h.definition.defined = true;
    // One byte past 32000 is already too long, and the size is judged before the content.
    h.write("F1.DOP", std::string(32001, ' '));
    // Text with neither a line end nor a comma gives no usable record length. In the next test a
    // single unterminated line with a comma gets past this check and fails only for its unknown
    // name.
    h.write("F2.DOP", "no line end and no comma");
    h.convert({"F1.DAT", "F2.DAT"});
    EXPECT_EQ(h.messages,
              (std::vector<int>{message::dop_file_too_long, message::invalid_record_length,
                                message::conversion_finished}));
    EXPECT_FALSE(h.exists("F1______.D01"));
}

// The 36 bytes kept of the last MASTER record still hold the item, the letter and both minute
// digits, so F2 comes out as M15.
TEST_F(ComputracRun, LfNameListsCutMasterAndListsThatNameNoField) {
    // The item last in MASTER, its record cut short by the end of the file.
    h.write("MASTER", master_record(0, ' ') + master_record(1, 'D') + master_record(3, 'D') +
                          master_record(2, 'I', "15").substr(0, 36));
    std::string lf_list = name_list({"DATE", "HIGH", "LOW", "CLOSE", "VOL"});
    std::erase(lf_list, '\r');
    h.write("F1.DOP", lf_list);
    h.write("F3.DOP", "\"FOO\",1");  // one line, no line end, no known name
    h.convert({"F1.DAT", "F2.DAT", "F3.DAT"});
    EXPECT_EQ(h.messages,
              (std::vector<int>{message::dop_file_names_no_field, message::conversion_finished}));
    const std::string f1 = h.read("F1______.D01");
    ASSERT_EQ(f1.size(), 80u) << "five fields of 4 bytes a record";
    EXPECT_EQ(single_of(f1, 40, 1, 0), 940104.0f);
    EXPECT_EQ(single_of(f1, 40, 1, 16), 11.5f);
    EXPECT_EQ(single_of(f1, 40, 1, 20), 600.0f);
    EXPECT_EQ(h.read("F2______.M15").size(), 3 * 28u);
    EXPECT_FALSE(h.exists("F3______.D01"));
    EXPECT_EQ(h.reports.at(2).result, conv::FileResult::skipped);
}

// Two lines make a record of 8 bytes, so 16 bytes of data give two records and 80 bytes of output.
// If the unterminated line were not counted, the record would be 4 bytes long and the same data
// would give four.
TEST_F(ComputracRun, LastNameListLineWithoutCrIsPartOfTheRecord) {
    h.write("F1.DOP", "\"DATE\",1\r\n\"CLOSE\",1");
    h.write("F1.DAT", data_records({{940103, 10}, {940104, 11}}));
    h.convert({"F1.DAT"});
    const std::string out = h.read("F1______.D01");
    ASSERT_EQ(out.size(), 80u);
    EXPECT_EQ(single_of(out, 40, 1, 0), 940104.0f);
    EXPECT_EQ(single_of(out, 40, 1, 16), 11.0f);
}

TEST_F(ComputracRun, DefineTimeCheck) {
    // The names below carry no directory, so the current directory has to be set before the check
    // looks for their DOP files.
    kvt::DOSCHDIR("D:\\");
    std::vector<int> shown;
    auto show = [&](int n) { shown.push_back(n); };
    conv::ConversionDefinition d;
    EXPECT_TRUE(conv::is_computrac_item_name("F12.DAT"));
    EXPECT_FALSE(conv::is_computrac_item_name("f12.dat"));
    EXPECT_FALSE(conv::is_computrac_item_name("FX.DAT"));
    EXPECT_EQ(conv::computrac_item_number("F12.DAT"), 12);
    EXPECT_EQ(conv::computrac_item_number("GOLD.TXT"), 0);
    EXPECT_TRUE(conv::computrac_define_check("F1.DAT", d, show));
    EXPECT_TRUE(d.defined);
    d.defined = true;
    // MASTER does not list item 5 either, but here the missing DOP file is what gets shown, unlike
    // in a run, where an unlisted item is passed over silently.
    EXPECT_FALSE(conv::computrac_define_check("F5.DAT", d, show));
    EXPECT_TRUE(d.defined) << "an earlier mark stays";
    EXPECT_EQ(shown, (std::vector<int>{message::computrac_conversion_defined,
                                       message::cannot_find_dop_file}));
}

}  // namespace
