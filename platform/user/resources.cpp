// Resource names, the resources of each instance, and string tables.
#include "state.h"

#include <algorithm>
#include <cstring>

namespace kvt {

namespace {

// Keeps the resources of each registered module in one table under its instance handle, and finds
// dialog templates and strings there. An unknown handle leads to an empty set, so lookups report
// nothing found without a special case.
struct Instance {
    std::string module;
    Resources resources;
};

struct Instances {
    std::map<HINSTANCE, Instance> table;
    HINSTANCE next = 0x1000;
};

// Built on first use, so registration also works from the start-up code of other static objects.
Instances& instances() {
    static Instances i;
    return i;
}

}  // namespace

// An invalid name matches nothing, not even itself. Text is compared only when neither side is a
// number.
bool ResName::matches(const ResName& other) const {
    if (!valid_ || !other.valid_) return false;
    if (is_number() || other.is_number()) return number_ == other.number_;
    return user::iequal(name_, other.name_);
}

HINSTANCE register_instance(std::string module, Resources resources) {
    auto& i = instances();
    HINSTANCE h = i.next++;
    // The counter skips 0 when it wraps, so 0 is never given out as a handle.
    if (i.next == 0) i.next = 0x1000;
    i.table[h] = Instance{std::move(module), std::move(resources)};
    return h;
}

const Resources& instance_resources(HINSTANCE instance) {
    static const Resources none;
    auto& t = instances().table;
    auto it = t.find(instance);
    return it == t.end() ? none : it->second.resources;
}

const DialogTemplate* find_dialog_template(HINSTANCE instance, const ResName& name) {
    for (auto& d : instance_resources(instance).dialogs)
        if (d.name.matches(name)) return &d;
    return nullptr;
}

// size counts the closing zero: with size 5, "Welcome" is stored as "Welc" and 4 is returned. A
// missing id leaves an empty string in the buffer.
int LoadString(HINSTANCE instance, UINT id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    auto& strings = instance_resources(instance).strings;
    auto it = strings.find(id);
    if (it == strings.end()) return 0;
    auto n = std::min<std::size_t>(it->second.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, it->second.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

}  // namespace kvt
