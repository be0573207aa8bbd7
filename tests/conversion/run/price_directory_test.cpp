/*
 * Checks the helpers that interpret price directory data, working on bytes and values in memory
 * without a run or a disk. Tables of cases cover the time base, the field layout and the period
 * letter of a single item. The directory test builds whole MASTER and XMASTER images and merges
 * them, which shows who wins when both list a number and what happens to unreadable input. The
 * last test covers the conversion of eight-digit dates.
 */
#include <kvt/conversion/computrac.h>
#include <kvt/conversion/price_directory.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace conv = kvt::conversion;
using conv::PeriodKind;

TEST(PriceDirectoryFiles, TimeBaseAsDigitsOrBinary) {
    struct Case {
        unsigned char first, second;
        unsigned minutes;
    };
    // Two ASCII digits are read as a decimal number, other pairs as a binary number with the low
    // byte first: 0x2C + 0x01 * 256 = 300, and '5' with a blank is 0x35 + 0x20 * 256 = 0x2035.
    const Case cases[] = {
        {'0', '5', 5},     {'1', '5', 15}, {'6', '0', 60},     {5, 0, 5}, {60, 0, 60},
        {0x2C, 0x01, 300}, {0, 0, 0},      {'5', ' ', 0x2035},  // not two digits: read as binary
    };
    for (const Case& c : cases)
        EXPECT_EQ(conv::decode_time_base(c.first, c.second), c.minutes)
            << int(c.first) << " " << int(c.second);
}

TEST(PriceDirectoryFiles, LayoutByFieldCount) {
    struct Case {
        PeriodKind kind;
        unsigned count;
        std::vector<std::string> fields;  // empty: no layout
    };
    // The count alone decides the layout: five daily fields mean that the open is missing. Eight
    // minute fields give the same seven spans as seven, so the last one is left unread.
    const Case cases[] = {
        {PeriodKind::daily, 5, {"date", "high", "low", "close", "total_volume"}},
        {PeriodKind::daily, 6, {"date", "open", "high", "low", "close", "total_volume"}},
        {PeriodKind::daily,
         7,
         {"date", "open", "high", "low", "close", "total_volume", "total_oi"}},
        {PeriodKind::daily, 4, {}},
        {PeriodKind::daily, 8, {}},
        {PeriodKind::minute, 6, {"date", "time", "high", "low", "close", "volume"}},
        {PeriodKind::minute, 7, {"date", "time", "open", "high", "low", "close", "volume"}},
        {PeriodKind::minute, 8, {"date", "time", "open", "high", "low", "close", "volume"}},
        {PeriodKind::minute, 5, {}},
        {PeriodKind::tick, 4, {}},
    };
    for (const Case& c : cases) {
        auto spans = conv::fields_by_count(c.kind, c.count);
        ASSERT_EQ(spans.has_value(), !c.fields.empty()) << c.count;
        // Cases that expect no layout end here, before the optional is dereferenced.
        if (!spans) continue;
        ASSERT_EQ(spans->size(), c.fields.size());
        for (std::size_t k = 0; k < spans->size(); ++k) {
            EXPECT_EQ((*spans)[k].field.name, c.fields[k]) << c.count << " field " << k;
            // Each field takes 4 bytes, so field 3 starts at byte 12.
            EXPECT_EQ((*spans)[k].offset, 4 * k);
        }
    }
}

TEST(PriceDirectoryFiles, PeriodLetters) {
    struct Case {
        char letter;
        PeriodKind kind;
        unsigned multiplier;
    };
    // The longer periods are multiples of days: 63 is 3 * 21 and 252 is 12 * 21. Letters are
    // case-sensitive, so 'd' gives no period.
    const Case cases[] = {{'D', PeriodKind::daily, 1},   {'W', PeriodKind::daily, 5},
                          {'M', PeriodKind::daily, 21},  {'Q', PeriodKind::daily, 63},
                          {'Y', PeriodKind::daily, 252}, {'I', PeriodKind::minute, 30},
                          {'d', PeriodKind::none, 0},    {' ', PeriodKind::none, 0}};
    for (const Case& c : cases) {
        conv::DirectoryItem item;
        item.period_letter = c.letter;
        // Set for each letter, though only 'I' takes its multiplier from it; the daily kinds have
        // to ignore it.
        item.time_base = 30;
        auto period = conv::item_period(item);
        ASSERT_EQ(period.has_value(), c.kind != PeriodKind::none) << c.letter;
        if (!period) continue;
        EXPECT_EQ(period->kind, c.kind) << c.letter;
        EXPECT_EQ(period->multiplier, c.multiplier) << c.letter;
    }
}

// Builds a MASTER image: a zeroed header record, then one record per number with the number in
// byte 0 and the letter in byte 33. A number has to fit in one byte, as the cast would cut a
// larger one.
std::vector<unsigned char> master_with(std::initializer_list<unsigned> numbers) {
    std::vector<unsigned char> bytes(conv::master_record_size, 0);
    for (unsigned n : numbers) {
        std::vector<unsigned char> record(conv::master_record_size, ' ');
        record[0] = static_cast<unsigned char>(n);
        record[4] = 7;
        record[33] = 'D';
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

TEST(PriceDirectoryFiles, MasterIsTheIndexOfItemsUpTo255) {
    const auto master = master_with({200, 0, 3});  // an empty slot between
    std::vector<unsigned char> xmaster(conv::xmaster_record_size, 0);
    xmaster[2] = 'X';
    xmaster[3] = 'M';
    for (unsigned n : {3u, 256u}) {
        std::vector<unsigned char> record(conv::xmaster_record_size, 0);
        // The number takes two bytes here, low first: 256 is stored as 0 and 1.
        record[65] = static_cast<unsigned char>(n & 0xFF);
        record[66] = static_cast<unsigned char>(n >> 8);
        record[62] = 'W';
        xmaster.insert(xmaster.end(), record.begin(), record.end());
    }
    auto dir = conv::merge_price_directory(master, std::nullopt, xmaster);
    // 3 and 200 come from MASTER and 256 from XMASTER; the empty slot adds nothing. Item 3 comes
    // first although MASTER lists it after 200, so the result is in order of number.
    ASSERT_EQ(dir.items.size(), 3u);
    EXPECT_EQ(dir.items[0].number, 3u);
    EXPECT_EQ(dir.items[0].period_letter, 'D') << "MASTER's entry, not XMASTER's";
    EXPECT_EQ(dir.items[0].data_file(), "F3.DAT");
    // As a signed char, 200 would be -56 and the lookup would miss it.
    ASSERT_NE(dir.find(200), nullptr) << "found by its unsigned number";
    EXPECT_EQ(dir.find(256)->data_file(), "F256.MWD");
    EXPECT_EQ(dir.find(4), nullptr);
    EXPECT_TRUE(dir.problems.empty());

    const std::vector<unsigned char> broken = {'b', 'r', 'o', 'k', 'e', 'n'};
    // Six bytes are too few for even one record. Each unreadable index adds a problem, and the two
    // MASTER items remain.
    dir = conv::merge_price_directory(master, broken, broken);
    EXPECT_EQ(dir.items.size(), 2u);
    EXPECT_EQ(dir.problems.size(), 2u) << "EMASTER and XMASTER each said";
}

TEST(PriceDirectoryFiles, WholeYearDates) {
    // The result is the date less 19000000: 20090302 gives 1090302, so years from 2000 on have
    // seven digits. 0 stays 0 instead of wrapping below zero.
    EXPECT_EQ(conv::family_date_from_yyyymmdd(19961231), 961231u);
    EXPECT_EQ(conv::family_date_from_yyyymmdd(20090302), 1090302u);
    EXPECT_EQ(conv::family_date_from_yyyymmdd(0), 0u);
}

}  // namespace
