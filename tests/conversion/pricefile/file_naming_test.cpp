/*
 * Checks how converted files are named: a period number becomes a two-character code, and an input
 * name becomes an eight-byte base plus a dot, a kind letter and that code. The finished name is
 * then judged for use, or read back for its record size. The first test pins the codes alone; the
 * later ones lean on them through output_file_name. No file is opened here, the functions get
 * plain strings and numbers.
 */
#include <kvt/pricefile/file_naming.h>

#include <gtest/gtest.h>

namespace {

using kvt::conversion::PeriodKind;

TEST(PeriodCode, TwoDigitsHoursAndLetters) {
    struct Case {
        unsigned period;
        char letter;
        const char* code;
    };
    // From 100 up, both characters count from 'A' in base 25: 365 = 14 * 25 + 15 gives 'O' and
    // 'P'. Minute periods of 120, 480 and 1440 have codes of their own, so 120 is ZC for minutes
    // but EU for days. At 650 = 26 * 25 the first character leaves the letters and becomes '['.
    const Case cases[] = {
        {0, 'D', "00"},   {1, 'D', "01"},   {15, 'M', "15"},   {60, 'M', "60"},
        {99, 'D', "99"},  {100, 'M', "EA"}, {100, 'D', "EA"},  {120, 'M', "ZC"},
        {120, 'D', "EU"}, {480, 'M', "ZI"}, {1440, 'M', "ZY"}, {150, 'D', "GA"},
        {365, 'D', "OP"}, {250, 'D', "KA"}, {649, 'D', "ZY"},  {650, 'D', "[A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvt::conversion::period_code(static_cast<std::uint16_t>(c.period), c.letter),
                  c.code)
            << c.period << " " << c.letter;
}

TEST(OutputFileName, BaseOfEightFilledWithUnderscores) {
    struct Case {
        const char* input;
        PeriodKind kind;
        unsigned period;
        const char* output;
    };
    // The directory goes first, then everything from the first dot on, so A.B.C keeps only A.
    // Letter case stays as given.
    const Case cases[] = {
        {"IBM.TXT", PeriodKind::daily, 1, "IBM_____.D01"},
        {"SP500.PRN", PeriodKind::minute, 5, "SP500___.M05"},
        {"ABCDEFGHIJ", PeriodKind::minute, 120, "ABCDEFGH.MZC"},
        {"BONDS.DAT", PeriodKind::tick, 1, "BONDS___.T01"},
        {"GOLD.ASC", PeriodKind::daily, 250, "GOLD____.DKA"},
        {"ABCDEFGH.TXT", PeriodKind::daily, 1, "ABCDEFGH.D01"},
        {"ibm.txt", PeriodKind::daily, 1, "ibm_____.D01"},
        {"A.B.C", PeriodKind::daily, 1, "A_______.D01"},
        {"E:\\DATA\\IBM.TXT", PeriodKind::daily, 1, "IBM_____.D01"},
        // Eight bytes, cut where a UTF-8 character begins, never inside one.
        {"abcdefg\xC3\xA9.csv", PeriodKind::daily, 1, "abcdefg_.D01"},
        {"abcdef\xC3\xA9.csv", PeriodKind::daily, 1, "abcdef\xC3\xA9.D01"},
        {"abcdef\xE2\x82\xAC.txt", PeriodKind::daily, 1, "abcdef__.D01"},
        {"abcde\xF0\x9F\x93\x88.txt", PeriodKind::daily, 1, "abcde___.D01"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", PeriodKind::daily, 1,
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.D01"},
        // Not UTF-8 (Windows code page bytes): eight bytes as they come.
        {"abcdefg\xE9\xE9.txt", PeriodKind::daily, 1, "abcdefg\xE9.D01"},
        {"abcdefg\xC3X.txt", PeriodKind::daily, 1, "abcdefg\xC3.D01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvt::conversion::output_file_name(c.input, c.kind,
                                                    static_cast<std::uint16_t>(c.period)),
                  c.output)
            << c.input;
}

TEST(OutputFileName, PeriodsThatMakeNoFileNameAreNotUsable) {
    using kvt::conversion::is_usable_output_name;
    using kvt::conversion::output_file_name;
    EXPECT_TRUE(is_usable_output_name(output_file_name("IBM.TXT", PeriodKind::daily, 650)));
    // 675 runs into the backslash, which would make the name a path.
    EXPECT_EQ(output_file_name("IBM.TXT", PeriodKind::daily, 680), "IBM_____.D\\F");
    EXPECT_FALSE(is_usable_output_name(output_file_name("IBM.TXT", PeriodKind::daily, 680)));
    // 1480 = 59 * 25 + 5, and 'A' + 59 is '|'; 1600 = 64 * 25 gives 'A' + 64 = 129.
    EXPECT_FALSE(
        is_usable_output_name(output_file_name("IBM.TXT", PeriodKind::daily, 1480)));  // '|'
    EXPECT_FALSE(
        is_usable_output_name(output_file_name("IBM.TXT", PeriodKind::daily, 1600)));  // past '~'
    EXPECT_TRUE(is_usable_output_name(output_file_name("IBM.TXT", PeriodKind::minute, 1440)));
}

TEST(RecordSizeFromName, TenthCharacterTellsTheKind) {
    using kvt::conversion::record_size_from_name;
    EXPECT_EQ(record_size_from_name("IBM_____.D01"), 40u);
    EXPECT_EQ(record_size_from_name("SP500___.M05"), 28u);
    EXPECT_EQ(record_size_from_name("BONDS___.T01"), 16u);
    EXPECT_EQ(record_size_from_name("Z:\\ibm_____.d01"), 40u);
    EXPECT_EQ(record_size_from_name("IBM_____.X01"), 0u);
    // Seven characters have no tenth one, so the size is 0 although the extension looks right.
    EXPECT_EQ(record_size_from_name("IBM.D01"), 0u);
}

}  // namespace
