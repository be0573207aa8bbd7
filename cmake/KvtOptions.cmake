# Our presets and CI build with KVT_WERROR on, so a new warning stops us; a packager's build with
# another compiler release must not break on that release's new warnings, so the default is off.
add_compile_options(-Wall -Wextra -Wshadow)
if(KVT_WERROR)
  add_compile_options(-Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-stringop-truncation)
  # GCC 12 at -O3 reports overlapping copies inside std::string concatenation that cannot
  # happen (its bug 105329); later releases no longer do.
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
  endif()
endif()

if(KVT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(KVT_FUZZ)
  # Everything is built with coverage so the fuzzers see into the libraries they drive.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds every immediate subfolder of the current source folder that has a CMakeLists.txt.
function(kvt_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# kvt_test(NAME [SERIAL] SOURCES... LIBS lib...): one GoogleTest executable registered with
# CTest. SERIAL runs its cases alone, for tests that time a real terminal.
function(kvt_test name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  set(serial FALSE)
  if(T_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "KVT_UI=headless" RUN_SERIAL ${serial})
endfunction()

# kvt_fuzzer(NAME SOURCE LIBS...): a libFuzzer target; scripts/fuzz.sh runs each for a fixed time.
function(kvt_fuzzer name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY KVT_FUZZERS ${name})
endfunction()
