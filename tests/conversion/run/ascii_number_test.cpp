#include <kvt/conversion/ascii_number.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using kvt::conversion::ascii_to_double;
using kvt::conversion::ascii_to_long;

TEST(AsciiToDouble, ReadsWhatAtofReads) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"", 0},
        {"   12", 12},
        {"\t\n\v\f\r 5", 5},
        {"+5", 5},
        {"-5.25", -5.25},
        {"1.5e3", 1500},
        {"1.5E-3", 0.0015},
        {"2e+2", 200},
        {"1e", 1},
        {"1e+", 1},
        {"1ex", 1},
        {"e5", 0},
        {".5", 0.5},
        {"5.", 5},
        {".", 0},
        {"-.", 0},
        {"+-5", 0},
        {"0x1A", 0},
        {"inf", 0},
        {"nan", 0},
        {"  123.50", 123.5},
        {"101,5", 101},
        {"12abc", 12},
        {"1.2.3", 1.2},
        {"\"101.5\"", 0},
        {"1_000", 1},
        {"1e-400", 0},
        {"0000000000000000000000001.5", 1.5},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"9007199254740993", 9007199254740992.0},  // halfway: to even
        {"940315", 940315},
    };
    for (const Case& c : cases) EXPECT_EQ(ascii_to_double(c.text), c.value) << '"' << c.text << '"';
    EXPECT_TRUE(std::signbit(ascii_to_double("-0")));
    EXPECT_TRUE(std::isinf(ascii_to_double("1e400")));
    EXPECT_TRUE(std::isinf(ascii_to_double("-1e99999999999")));
}

// Texts made of the characters a number is made of, in random order and length, read by the
// system's own strtod (which rounds correctly) and by ours; both must agree on the value and on
// where the number ends. Letters strtod would take further (x, i, n) are left out.
TEST(AsciiToDouble, AgreesWithStrtodOnRandomTexts) {
    std::mt19937 random(20240601);
    const std::string alphabet = "0123456789012345678901234567890123456789..eE+-  \t,;a";
    std::uniform_int_distribution<int> length(0, 30),
        pick(0, static_cast<int>(alphabet.size()) - 1);
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += alphabet[static_cast<std::size_t>(pick(random))];
        // Shapes fields usually have are drawn more often, so both of our paths are well covered.
        if (i % 2)
            text = std::to_string(random() % 1000000) + "." + std::to_string(random() % 1000);
        if (i % 3 == 0) text = std::string(static_cast<std::size_t>(i % 5), ' ') + text;
        char* end = nullptr;
        const double expected = std::strtod(text.c_str(), &end);
        const char* first = text.data();
        const auto scanned = kvt::conversion::scan_ascii_number(first, first + text.size());
        ASSERT_EQ(scanned.value, expected) << '"' << text << '"';
        ASSERT_EQ(scanned.end == first ? 0 : scanned.end - first, end - text.c_str())
            << '"' << text << '"';
        // The field reader, with and without room to read ahead.
        std::string padded = text + std::string(8, 'x');
        ASSERT_EQ(kvt::conversion::read_number(padded.data(), padded.data() + text.size(),
                                               padded.data() + padded.size()),
                  expected)
            << '"' << text << '"';
    }
}

TEST(AsciiToDouble, RoundsToDoubleBeforeSingle) {
    // 1 + 2^-24 lies halfway between two singles. A decimal a hair above it rounds to that
    // halfway double, which then rounds to even: 1.0, not 1 + 2^-23.
    const double d = ascii_to_double("1.000000059604644775390625000000001");
    EXPECT_EQ(d, 1.0 + 0x1p-24);
    EXPECT_EQ(static_cast<float>(d), 1.0f);
}

TEST(AsciiToLong, ReadsDatesTheWayAtolDoes) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"940315", 940315},
        {"  -12x", -12},
        {"\t+7", 7},
        {"94O101", 94},
        {"", 0},
        {"x1", 0},
        {"\n5", 0},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ascii_to_long(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
