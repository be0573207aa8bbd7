/* A stand-alone C caller of the installed library, built with nothing but its installed
 * header: it loads the library with dlopen and calls every export, by name and by number.
 * Usage: kvtlib1_client LIBRARY (run in a scratch directory; it writes two small files). */
#define _POSIX_C_SOURCE 200809L

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <kvtlib1.h>

/* dlsym and the ordinal lookup return untyped pointers. Each must be cast to the export's exact
   signature before the call, since C leaves a call through another function type undefined. */
typedef void (*wep_fn)(uint16_t);
typedef int (*char_test_fn)(uint16_t);
typedef float (*compare_fn)(uint16_t, const float*, const float*);
typedef void (*perror_fn)(const char*);
typedef int (*printf_fn)(const char*, ...);
typedef void (*include_fn)(int, const char*);
typedef const void* (*ordinal_fn)(int);

/* Counts failed checks over both passes and decides the exit status. */
static int failures = 0;

/* Reports a failure and carries on, so one run lists every failed check it reaches. */
static void check(int ok, const char* what, const char* how) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s (%s)\n", what, how);
        ++failures;
    }
}

/* Indexed by export number; numbers start at 1, so slot 0 is unused. The order must match the
   KVTLIB1_ constants. */
static const char* const names[12] = {NULL,         "WEP",        "ISDELIM",   "ISVARSTART",
                                      "ISOPERATOR", "FLTCOMPARE", "ISNUMBER",  "_PERROR",
                                      "ISWHITE",    "_PRINTF",    "ISVARCHAR", "C_INCLUDE"};

/* Returns 2 for wrong usage, 1 when setup, loading or a check fails, and 0 when all checks pass. */
int main(int argc, char** argv) {
    void* library;
    ordinal_fn ordinal;
    void* found[12];
    int numbered, n;

    if (argc != 2) {
        fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    /* RTLD_NOW makes an unresolved symbol fail here and not at a later call; RTLD_LOCAL keeps the
       exports reachable through this handle only. */
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    ordinal = (ordinal_fn)dlsym(library, "kvtlib1_ordinal");
    if (ordinal == NULL) {
        fprintf(stderr, "kvtlib1_ordinal is not exported\n");
        return 1;
    }
    check(ordinal(0) == NULL && ordinal(12) == NULL, "no export outside 1 to 11", "number");

    {
        /* Holds a CR LF pair, a lone CR and a 0x1A byte with text after it. The literal is split
           because "d" would otherwise be read as part of the hex escape. */
        FILE* f = fopen("in.txt", "wb");
        if (f == NULL ||
            fputs("a\r\nb\rc\x1a"
                  "d",
                  f) < 0 ||
            fclose(f) != 0) {
            perror("in.txt");
            return 1;
        }
    }

    /* The first pass calls the pointers found by name, the second those found by number. */
    for (numbered = 0; numbered <= 1; ++numbered) {
        const char* how = numbered ? "number" : "name";
        for (n = KVTLIB1_WEP; n <= KVTLIB1_C_INCLUDE; ++n) {
            void* by_name = dlsym(library, names[n]);
            check(by_name != NULL, names[n], "name");
            check(ordinal(n) == by_name, names[n], "number matches name");
            found[n] = numbered ? (void*)ordinal(n) : by_name;
            /* A missing export ends the run, because the calls below would go through a null
               pointer. */
            if (found[n] == NULL) return 1;
        }

        ((wep_fn)found[KVTLIB1_WEP])(0);
        check(((char_test_fn)found[KVTLIB1_ISDELIM])('(') == 1, "ISDELIM('(')", how);
        check(((char_test_fn)found[KVTLIB1_ISDELIM])('\n') == 0, "ISDELIM(LF)", how);
        check(((char_test_fn)found[KVTLIB1_ISVARSTART])('Z') == 1, "ISVARSTART('Z')", how);
        check(((char_test_fn)found[KVTLIB1_ISVARSTART])('5') == 0, "ISVARSTART('5')", how);
        check(((char_test_fn)found[KVTLIB1_ISOPERATOR])('%') == 1, "ISOPERATOR('%')", how);
        /* Only the low byte counts: 0x37 is '7', and the high byte 0x01 is ignored. */
        check(((char_test_fn)found[KVTLIB1_ISNUMBER])(0x0137) == 1, "ISNUMBER(0x0137)", how);
        check(((char_test_fn)found[KVTLIB1_ISWHITE])(' ') == 1, "ISWHITE(' ')", how);
        check(((char_test_fn)found[KVTLIB1_ISVARCHAR])(0xE9) == 0, "ISVARCHAR(0xE9)", how);
        {
            const float x = 2.5f, y = 2.5f;
            compare_fn compare = (compare_fn)found[KVTLIB1_FLTCOMPARE];
            /* With equal operands "greater or equal" holds and "not equal" does not; the answer
               comes back as a float. */
            check(compare(KVTLIB1_GREATER_EQUAL, &x, &y) == 1.0f, "FLTCOMPARE('?')", how);
            check(compare(KVTLIB1_NOT_EQUAL, &x, &y) == 0.0f, "FLTCOMPARE(':')", how);
        }
        ((perror_fn)found[KVTLIB1_PERROR])("nothing to see");
        ((printf_fn)found[KVTLIB1_PRINTF])("%s %d\n", "nothing", 1);
        {
            char got[16] = {0};
            int fd = open("out.txt", O_RDWR | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || write(fd, "head:", 5) != 5) {
                perror("out.txt");
                return 1;
            }
            ((include_fn)found[KVTLIB1_C_INCLUDE])(fd, "in.txt");
            /* CR LF becomes LF, the lone CR stays and copying stops at 0x1A, so 5 bytes follow the
               5 of "head:". */
            check(lseek(fd, 0, SEEK_CUR) == 5 + 5, "C_INCLUDE position", how);
            /* Reading one byte less than the zeroed buffer holds keeps the string terminated for
               strcmp. */
            check(pread(fd, got, sizeof got - 1, 0) == 10 && strcmp(got, "head:a\nb\rc") == 0,
                  "C_INCLUDE content", how);
            close(fd);
        }
    }
    dlclose(library);
    if (failures == 0) printf("all exports answered by name and by number\n");
    return failures == 0 ? 0 : 1;
}
