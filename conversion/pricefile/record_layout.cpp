/*
 * Keeps two tables per record kind, one of fields in record order and one that turns a definition
 * index into a place in the first. Lookups go through definition_order and then record_fields, so
 * the entries of an order table must stay valid indexes of its field table. For none, both give
 * empty spans, and the lookups then find nothing.
 */
#include <kvt/pricefile/record_layout.h>

namespace kvt::conversion {

namespace {

// Record order, with byte offsets.
constexpr std::array<RecordField, 9> daily_fields{{
    {"date", 0, false},
    {"open", 4, false},
    {"high", 8, false},
    {"low", 12, false},
    {"close", 16, false},
    {"total_volume", 20, false},
    {"total_oi", 24, false},
    {"contract_volume", 28, false},
    {"contract_oi", 32, false},
}};

// Seven fields of four bytes fill the 28-byte record without a gap.
constexpr std::array<RecordField, 7> minute_fields{{
    {"date", 0, false},
    {"open", 4, false},
    {"high", 8, false},
    {"low", 12, false},
    {"close", 16, false},
    {"volume", 20, false},
    {"time", 24, false},
}};

// Price is the only single here; the other three are integers, which the storing code must convert
// rather than copy.
constexpr std::array<RecordField, 4> tick_fields{{
    {"date", 0, true},
    {"time", 4, true},
    {"price", 8, false},
    {"volume", 12, true},
}};

// Definition order: the position dialogs list the fields this way, and the positions of a
// definition are indexed by it. Entries are indexes into the record-order tables above; -1 is
// the daily index 9, which has no field.
constexpr std::array<int, 10> daily_order{0, 4, 2, 3, 1, 6, 8, 5, 7, -1};
// Definition index 1 gives 6, which is "time" at offset 24, although time comes last in the
// record.
constexpr std::array<int, 7> minute_order{0, 6, 4, 2, 3, 1, 5};
constexpr std::array<int, 4> tick_order{0, 1, 2, 3};

std::span<const int> definition_order(PeriodKind kind) {
    switch (kind) {
        case PeriodKind::daily:
            return daily_order;
        case PeriodKind::minute:
            return minute_order;
        case PeriodKind::tick:
            return tick_order;
        case PeriodKind::none:
            break;
    }
    return {};
}

}  // namespace

char kind_letter(PeriodKind kind) {
    switch (kind) {
        case PeriodKind::daily:
            return 'D';
        case PeriodKind::minute:
            return 'M';
        case PeriodKind::tick:
            return 'T';
        case PeriodKind::none:
            break;
    }
    return '\0';
}

int field_count_of_kind(PeriodKind kind) {
    // For daily this is 10, including index 9 without a field, so callers that loop over it must
    // expect an empty definition_field.
    return static_cast<int>(definition_order(kind).size());
}

std::size_t record_size(PeriodKind kind) {
    switch (kind) {
        case PeriodKind::daily:
            return daily_record_size;
        case PeriodKind::minute:
            return minute_record_size;
        case PeriodKind::tick:
            return tick_record_size;
        case PeriodKind::none:
            break;
    }
    return 0;
}

std::span<const RecordField> record_fields(PeriodKind kind) {
    switch (kind) {
        case PeriodKind::daily:
            return daily_fields;
        case PeriodKind::minute:
            return minute_fields;
        case PeriodKind::tick:
            return tick_fields;
        case PeriodKind::none:
            break;
    }
    return {};
}

std::optional<RecordField> definition_field(PeriodKind kind, int index) {
    auto order = definition_order(kind);
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || static_cast<std::size_t>(index) >= order.size() || order[index] < 0)
        return std::nullopt;
    // Daily index 1 gives 4 in daily_order, hence "close" at offset 16.
    return record_fields(kind)[order[index]];
}

std::optional<int> definition_index_of(PeriodKind kind, std::string_view name) {
    for (int i = 0; i < field_count_of_kind(kind); ++i) {
        auto field = definition_field(kind, i);
        // Names must match exactly, including case. Daily "contract_volume" is found at index 8,
        // whose order entry is 7.
        if (field && field->name == name) return i;
    }
    return std::nullopt;
}

}  // namespace kvt::conversion
