// Global atoms: names shared by handle, counted, and the integer atoms written "#NNN".
#include "state.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kvt {

using namespace user;

namespace {

// Gives no value for "#", "#12x" or a number from 0xC000 up, and the callers then treat the name
// as an ordinary string: "#49151" is an integer atom, "#49152" is not.
std::optional<ATOM> integer_atom(const char* name) {
    if (!name || name[0] != '#' || !name[1]) return std::nullopt;
    long v = 0;
    for (const char* p = name + 1; *p; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) return std::nullopt;
        v = v * 10 + (*p - '0');
        // Checked at each digit, so a long run of digits stops here before v can overflow.
        if (v >= 0xC000) return std::nullopt;
    }
    return static_cast<ATOM>(v);
}

}  // namespace

ATOM GlobalAddAtom(const char* name) {
    if (!name || !*name) return 0;
    if (auto n = integer_atom(name)) return *n;
    auto& atoms = sys().atoms;
    for (auto& [a, rec] : atoms)
        if (iequal(rec.name, name)) {
            // The first spelling is kept; each further add needs its own delete.
            ++rec.count;
            return a;
        }
    // The counter is wider than an ATOM, which would wrap from 0xFFFF to 0 and never end the loop.
    // The lowest free value is taken, so deleted atoms' values come back into use.
    for (UINT a = 0xC000; a <= 0xFFFF; ++a)
        if (!atoms.contains(static_cast<ATOM>(a))) {
            atoms[static_cast<ATOM>(a)] = Atom{name, 1};
            return static_cast<ATOM>(a);
        }
    return 0;
}

// Returns 0 on success and the atom itself when it is unknown. Integer atoms have no record, so
// deleting one does nothing.
ATOM GlobalDeleteAtom(ATOM atom) {
    if (atom < 0xC000) return 0;
    auto& atoms = sys().atoms;
    auto it = atoms.find(atom);
    if (it == atoms.end()) return atom;
    if (--it->second.count <= 0) atoms.erase(it);
    return 0;
}

ATOM GlobalFindAtom(const char* name) {
    if (!name || !*name) return 0;
    if (auto n = integer_atom(name)) return *n;
    for (auto& [a, rec] : sys().atoms)
        if (iequal(rec.name, name)) return a;
    return 0;
}

UINT GlobalGetAtomName(ATOM atom, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::string name;
    if (atom < 0xC000) {
        // The number is written afresh, so "#007" reads back as "#7".
        name = "#" + std::to_string(atom);
    } else {
        auto& atoms = sys().atoms;
        auto it = atoms.find(atom);
        if (it == atoms.end()) {
            buffer[0] = 0;
            return 0;
        }
        name = it->second.name;
    }
    // One byte is kept for the NUL: "PROGMAN" in a buffer of 4 becomes "PRO", and 3 is returned.
    auto n = std::min<std::size_t>(name.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
    return static_cast<UINT>(n);
}

}  // namespace kvt
