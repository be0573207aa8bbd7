# Checks that the library shows exactly its exports and carries its soname.
# Takes LIBRARY, NM, READELF.
set(expected C_INCLUDE FLTCOMPARE ISDELIM ISNUMBER ISOPERATOR ISVARCHAR ISVARSTART ISWHITE WEP
    _PERROR _PRINTF kvtlib1_ordinal)

execute_process(COMMAND "${NM}" -D --defined-only --format=posix "${LIBRARY}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "(^|\n)[^ \n]+" symbols "${listing}")
list(TRANSFORM symbols STRIP)
list(SORT symbols)
if(NOT symbols STREQUAL expected)
  message(FATAL_ERROR "exported symbols are\n  ${symbols}\nexpected\n  ${expected}")
endif()

execute_process(COMMAND "${READELF}" -d "${LIBRARY}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT dynamic MATCHES "Library soname: \\[libkvtlib1\\.so\\.1\\]")
  message(FATAL_ERROR "soname of ${LIBRARY} is not libkvtlib1.so.1")
endif()
