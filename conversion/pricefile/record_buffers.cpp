/*
 * Holds one reusable record per period kind and puts single values into it at the offset the
 * definition index leads to. A conversion fills the fields through data() or the store methods,
 * then passes the bytes of record() on; both reach the same memory.
 */
#include <kvt/pricefile/record_buffers.h>

namespace kvt::conversion {

void RecordBuffers::store_value(PeriodKind kind, int field_index, double value) {
    if (auto field = definition_field(kind, field_index)) store_into(data(kind), *field, value);
}

void RecordBuffers::store_single(PeriodKind kind, int field_index, float single) {
    auto field = definition_field(kind, field_index);
    if (!field) return;
    if (field->is_int32) {
        store_into(data(kind), *field, single);
    } else {
        // Copying the four bytes keeps the float's exact bit pattern, with no detour through
        // double.
        std::memcpy(data(kind) + field->offset, &single, sizeof single);
    }
}

std::span<const unsigned char> RecordBuffers::record(PeriodKind kind) const {
    switch (kind) {
        case PeriodKind::daily:
            return daily_;
        case PeriodKind::minute:
            return minute_;
        case PeriodKind::tick:
            return tick_;
        case PeriodKind::none:
            break;
    }
    return {};
}

unsigned char* RecordBuffers::data(PeriodKind kind) {
    switch (kind) {
        case PeriodKind::daily:
            return daily_.data();
        case PeriodKind::minute:
            return minute_.data();
        case PeriodKind::tick:
            return tick_.data();
        case PeriodKind::none:
            break;
    }
    // The store methods don't get here with none, since definition_field finds no field for it.
    return nullptr;
}

}  // namespace kvt::conversion
