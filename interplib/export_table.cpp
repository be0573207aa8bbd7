// The unload hook and the lookup of exports by number.
#include "kvtlib1.h"

// Nothing is held between calls, so there is nothing to release at unload.
extern "C" void WEP(uint16_t /*system_exit*/) {}

namespace {

template <typename Function>
const void* address_of(Function* function) {
    return reinterpret_cast<const void*>(function);
}

}  // namespace

extern "C" const void* kvtlib1_ordinal(int n) {
    switch (n) {
        case KVTLIB1_WEP:
            return address_of(&WEP);
        case KVTLIB1_ISDELIM:
            return address_of(&ISDELIM);
        case KVTLIB1_ISVARSTART:
            return address_of(&ISVARSTART);
        case KVTLIB1_ISOPERATOR:
            return address_of(&ISOPERATOR);
        case KVTLIB1_FLTCOMPARE:
            return address_of(&FLTCOMPARE);
        case KVTLIB1_ISNUMBER:
            return address_of(&ISNUMBER);
        case KVTLIB1_PERROR:
            return address_of(&_PERROR);
        case KVTLIB1_ISWHITE:
            return address_of(&ISWHITE);
        case KVTLIB1_PRINTF:
            return address_of(&_PRINTF);
        case KVTLIB1_ISVARCHAR:
            return address_of(&ISVARCHAR);
        case KVTLIB1_C_INCLUDE:
            return address_of(&C_INCLUDE);
        default:
            return nullptr;
    }
}
