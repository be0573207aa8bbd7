// The interpreter's comparison of two reals under an operator code.
#include "kvtlib1.h"

#include <cmath>

extern "C" float FLTCOMPARE(uint16_t code, const float* x, const float* y) {
    const float a = *x;
    const float b = *y;
    // The interpreter was written against a comparison that reports an unordered pair (either
    // value a NaN) as both "less" and "equal"; its scripts depend on that, so keep it.
    const bool unordered = std::isnan(a) || std::isnan(b);
    const bool less = unordered || a < b;
    const bool equal = unordered || a == b;

    bool holds = false;
    switch (code) {
        case KVTLIB1_NOT_EQUAL:
            holds = !equal;
            break;
        case KVTLIB1_LESS_EQUAL:
            holds = less || equal;
            break;
        case KVTLIB1_LESS:
            holds = less;
            break;
        case KVTLIB1_EQUAL:
            holds = equal;
            break;
        case KVTLIB1_GREATER:
            holds = !less && !equal;
            break;
        case KVTLIB1_GREATER_EQUAL:
            holds = !less;
            break;
        default:
            break;
    }
    return holds ? 1.0f : 0.0f;
}
