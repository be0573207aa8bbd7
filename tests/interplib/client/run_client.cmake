# Installs the library into a scratch prefix, builds the stand-alone C client against the
# installed header only, and runs it on the installed library.
# Takes BUILD_DIR, WORK_DIR, SOURCE, CC, CFLAGS (a ;-list), LIBDIR, INCLUDEDIR.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result WORKING_DIRECTORY "${WORK_DIR}")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed: ${result}")
  endif()
endfunction()

run("install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" --component kvtlib1)
foreach(installed "${LIBDIR}/libkvtlib1.so" "${LIBDIR}/libkvtlib1.so.1" "${INCLUDEDIR}/kvtlib1.h")
  if(NOT EXISTS "${prefix}/${installed}")
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

run("compile" "${CC}" -std=c99 -Wall -Wextra -Werror ${CFLAGS} -I "${prefix}/${INCLUDEDIR}"
    "${SOURCE}" -o "${WORK_DIR}/kvtlib1_client" -ldl)
run("client" "${WORK_DIR}/kvtlib1_client" "${prefix}/${LIBDIR}/libkvtlib1.so")
