# Checks that the program carries its named exports: the two console sinks, the help hook
# names and the hook procedure.
execute_process(COMMAND "${NM}" -D --defined-only --format=posix "${PROGRAM}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${PROGRAM}")
endif()
foreach(name _PERROR _PRINTF SetHook RemoveHook CreateInstance DeleteInstance FNF1TOHELP)
  if(NOT listing MATCHES "(^|\n)${name} T")
    message(FATAL_ERROR "${PROGRAM} does not export ${name}")
  endif()
endforeach()
