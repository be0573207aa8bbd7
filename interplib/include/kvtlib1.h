/*
 * kvtlib1.h: the exports of libkvtlib1, the interpreter's support library.
 *
 * The library is loaded with dlopen and its exports are found with dlsym by the names below,
 * or by number through kvtlib1_ordinal(). Names, numbers and C signatures are a contract with
 * the interpreter and do not change.
 *
 *   ordinal  export       result
 *    1       WEP          none; the unload hook, which does nothing
 *    2       ISDELIM      1 for NUL, tab, carriage return, space or one of
 *                         ; , + - < > / * % ^ = ( )   (line feed is not a delimiter)
 *    3       ISVARSTART   1 for an ASCII letter
 *    4       ISOPERATOR   1 for one of  % * + - / ^
 *    5       FLTCOMPARE   1.0f if the relation named by the code holds, else 0.0f
 *    6       ISNUMBER     1 for a digit 0-9 or the full stop
 *    7       _PERROR      none; writes nothing
 *    8       ISWHITE      1 for space or tab
 *    9       _PRINTF      0; writes nothing and ignores every argument
 *   10       ISVARCHAR    1 for an ASCII letter, a digit, the underscore or the full stop
 *   11       C_INCLUDE    none; copies a text file into an open file
 *
 * Character tests look at the low byte of their argument only and give 1 or 0; bytes 0x80 to
 * 0xFF belong to no class. Every export is stateless and may be called from several threads
 * at once.
 */
#ifndef KVTLIB1_H
#define KVTLIB1_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Export numbers, for callers that bind by number through kvtlib1_ordinal(). */
enum kvtlib1_export {
    KVTLIB1_WEP = 1,
    KVTLIB1_ISDELIM = 2,
    KVTLIB1_ISVARSTART = 3,
    KVTLIB1_ISOPERATOR = 4,
    KVTLIB1_FLTCOMPARE = 5,
    KVTLIB1_ISNUMBER = 6,
    KVTLIB1_PERROR = 7,
    KVTLIB1_ISWHITE = 8,
    KVTLIB1_PRINTF = 9,
    KVTLIB1_ISVARCHAR = 10,
    KVTLIB1_C_INCLUDE = 11
};

/* Operator codes of FLTCOMPARE. The code is compared as the whole 16-bit value; any other
 * code gives 0.0f. When either value is a NaN the pair counts as both less and equal, so
 * '=', '<' and ';' give 1.0f and ':', '>' and '?' give 0.0f; interpreter scripts rely on it. */
enum kvtlib1_relation {
    KVTLIB1_NOT_EQUAL = 0x3A,    /* ':'  x != y */
    KVTLIB1_LESS_EQUAL = 0x3B,   /* ';'  x <= y */
    KVTLIB1_LESS = 0x3C,         /* '<'  x <  y */
    KVTLIB1_EQUAL = 0x3D,        /* '='  x == y */
    KVTLIB1_GREATER = 0x3E,      /* '>'  x >  y */
    KVTLIB1_GREATER_EQUAL = 0x3F /* '?'  x >= y */
};

/* Longest name C_INCLUDE accepts, path included; a longer name copies nothing. */
#define KVTLIB1_INCLUDE_NAME_MAX 31

/* 1 */ void WEP(uint16_t system_exit);
/* 2 */ int ISDELIM(uint16_t c);
/* 3 */ int ISVARSTART(uint16_t c);
/* 4 */ int ISOPERATOR(uint16_t c);
/* 5 */ float FLTCOMPARE(uint16_t code, const float* x, const float* y);
/* 6 */ int ISNUMBER(uint16_t c);
/* 7 */ void _PERROR(const char* text);
/* 8 */ int ISWHITE(uint16_t c);
/* 9 */ int _PRINTF(const char* format, ...);
/* 10 */ int ISVARCHAR(uint16_t c);

/* 11: copies the text file `name` (a host path) to `fd`, which the caller has open for writing.
 * The file is read in text mode: a carriage return followed by a line feed becomes one line
 * feed, a lone carriage return stays, and a Ctrl-Z byte (0x1A) ends the data. The bytes go to
 * fd's current position; fd is not otherwise moved and stays open. A file that cannot be
 * opened, or a name longer than KVTLIB1_INCLUDE_NAME_MAX, adds nothing. Nothing is reported;
 * copying stops at the first read or write error. */
void C_INCLUDE(int fd, const char* name);

/* Address of export n (1 to 11), or a null pointer for any other n. */
const void* kvtlib1_ordinal(int n);

#ifdef __cplusplus
}
#endif

#endif /* KVTLIB1_H */
