// The console output functions. Programs bind them as the target of their console diagnostics
// precisely so that such output goes nowhere: both write nothing.
#include "kvtlib1.h"

extern "C" void _PERROR(const char* /*text*/) {}

// Further arguments are never read, so no va_list is opened.
extern "C" int _PRINTF(const char* /*format*/, ...) {
    return 0;
}
