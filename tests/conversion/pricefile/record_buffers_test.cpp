#include <kvt/pricefile/record_buffers.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using kvt::conversion::FloatingPointError;
using kvt::conversion::PeriodKind;
using kvt::conversion::RecordBuffers;

float single_at(const RecordBuffers& b, PeriodKind kind, std::size_t offset) {
    float value;
    std::memcpy(&value, b.record(kind).data() + offset, sizeof value);
    return value;
}

std::int32_t int_at(const RecordBuffers& b, PeriodKind kind, std::size_t offset) {
    std::int32_t value;
    std::memcpy(&value, b.record(kind).data() + offset, sizeof value);
    return value;
}

TEST(StoreValue, DefinitionIndexesLandOnRecordFields) {
    // Daily definition order: date close high low open total_oi contract_oi total_volume
    // contract_volume; record order: date open high low close total_volume total_oi
    // contract_volume contract_oi.
    RecordBuffers b;
    for (int j = 0; j < 9; ++j) b.store_value(PeriodKind::daily, j, 100 + j);
    const float expected_daily[9] = {100, 104, 102, 103, 101, 107, 105, 108, 106};
    for (int f = 0; f < 9; ++f)
        EXPECT_EQ(single_at(b, PeriodKind::daily, 4 * f), expected_daily[f]) << f;
    EXPECT_EQ(int_at(b, PeriodKind::daily, 36), 0);  // reserved

    // Minute: date time close high low open volume; record: date open high low close volume time.
    for (int j = 0; j < 7; ++j) b.store_value(PeriodKind::minute, j, 200 + j);
    const float expected_minute[7] = {200, 205, 203, 204, 202, 206, 201};
    for (int f = 0; f < 7; ++f)
        EXPECT_EQ(single_at(b, PeriodKind::minute, 4 * f), expected_minute[f]) << f;
}

TEST(StoreValue, IndexesWithoutFieldStoreNothing) {
    RecordBuffers b;
    b.store_value(PeriodKind::daily, 9, 5);
    b.store_value(PeriodKind::daily, 10, 5);
    b.store_value(PeriodKind::minute, 7, 5);
    b.store_value(PeriodKind::tick, 4, 5);
    for (auto kind : {PeriodKind::daily, PeriodKind::minute, PeriodKind::tick})
        for (unsigned char byte : b.record(kind)) EXPECT_EQ(byte, 0);
    // Even a value that could not be stored is not looked at.
    EXPECT_NO_THROW(b.store_value(PeriodKind::daily, 9, 1e300));
}

TEST(StoreValue, TickIntegersPassThroughSinglePrecision) {
    struct Case {
        double value;
        std::int32_t stored;
    };
    const Case cases[] = {
        {1234567.8, 1234567},
        {16777217.0, 16777216},  // rounded to single first
        {-1.9, -1},
        {940315.0, 940315},
        {2147483648.0, -2147483647 - 1},  // 2^31 wraps
    };
    RecordBuffers b;
    for (const Case& c : cases) {
        b.store_value(PeriodKind::tick, 0, c.value);
        EXPECT_EQ(int_at(b, PeriodKind::tick, 0), c.stored) << c.value;
    }
    // 2^32 + 2^9 is a single; its low 32 bits are 512.
    b.store_value(PeriodKind::tick, 3, 4294967808.0);
    EXPECT_EQ(int_at(b, PeriodKind::tick, 12), 512);
    b.store_value(PeriodKind::tick, 2, 101.25);  // the price is a single
    EXPECT_EQ(single_at(b, PeriodKind::tick, 8), 101.25f);
}

TEST(StoreValue, ValuesThatDoNotFitAreFloatingPointErrors) {
    RecordBuffers b;
    b.store_value(PeriodKind::daily, 1, 7.0);
    EXPECT_THROW(b.store_value(PeriodKind::daily, 1, 1e39), FloatingPointError);
    EXPECT_THROW(b.store_value(PeriodKind::daily, 1, -HUGE_VAL), FloatingPointError);
    EXPECT_EQ(single_at(b, PeriodKind::daily, 16), 7.0f) << "a failed store leaves the field alone";
    // The largest double that still rounds to the largest single is fine; a hair more is not.
    EXPECT_NO_THROW(b.store_value(PeriodKind::daily, 1, 0x1.fffffefffffffp127));
    EXPECT_EQ(single_at(b, PeriodKind::daily, 16), 0x1.fffffep127f);
    EXPECT_THROW(b.store_value(PeriodKind::daily, 1, 0x1.ffffffp127), FloatingPointError);
    // Integer fields: a single of magnitude 2^63 or more.
    EXPECT_NO_THROW(b.store_value(PeriodKind::tick, 1, 9.2e18));
    EXPECT_THROW(b.store_value(PeriodKind::tick, 1, 9.3e18), FloatingPointError);
    EXPECT_THROW(b.store_value(PeriodKind::tick, 1, -9.3e18), FloatingPointError);
}

TEST(StoreSingle, StoresTheSingleUnchanged) {
    RecordBuffers b;
    b.store_single(PeriodKind::daily, 0, 940315.0f);
    b.store_single(PeriodKind::minute, 6, 0.1f);
    EXPECT_EQ(single_at(b, PeriodKind::daily, 0), 940315.0f);
    EXPECT_EQ(single_at(b, PeriodKind::minute, 20), 0.1f);
}

}  // namespace
