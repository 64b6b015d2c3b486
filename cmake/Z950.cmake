# Shared build rules: one static library per folder, one test program per
# folder's tests/, labelled with the folder's name.

set(Z950_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(Z950_WERROR)
  list(APPEND Z950_WARNINGS -Werror)
endif()
# GCC 12's optimiser takes the copy in `"text" + std::string&&` for an
# overlapping one (fixed in GCC 13): a Release build would stop on the
# standard library's own code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND Z950_WARNINGS -Wno-restrict)
endif()
# Clang warns in -Wall of captures a lambda does not need and of constants
# nothing reads, which GCC's set leaves alone: harmless there, they would
# stop a clang build (the thread check's) on code GCC takes.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(APPEND Z950_WARNINGS -Wno-unused-lambda-capture -Wno-unused-const-variable)
endif()
if(Z950_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  # The engine's wake-up handshakes pair seq_cst fences over atomics only;
  # the sanitizer does not model fences, which GCC warns of.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-tsan)
  endif()
  add_link_options(-fsanitize=thread)
  # Every program leaves the threads Qt starts for itself unchecked, and
  # clang's runtime the clones that start Qt's child programs (the files say
  # why).
  add_library(z950_tsan_qt_threads OBJECT ${CMAKE_SOURCE_DIR}/platform/ui/sanitizer/qt_threads.cpp
              ${CMAKE_SOURCE_DIR}/platform/ui/sanitizer/vfork_clone.cpp)
  target_include_directories(z950_tsan_qt_threads PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(z950_tsan_qt_threads PRIVATE ${Z950_WARNINGS})
  link_libraries($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:z950_tsan_qt_threads>)
elseif(Z950_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# The folders whose code the tests spend their time in under ASan + UBSan
# (the signal chain's sample loops; the database's field and record reads,
# which every stopped-at-any-write table repeats at each write; the typed
# records, the change log and the transfers those tables drive, whose
# standard-library templates stay calls unoptimised): their libraries are
# built at -O1 in that build, where unoptimised they took most of its test
# time. Every check stays (the sanitizers' and the asserts); the tests and
# the other folders stay unoptimised, as a debugger wants them.
set(Z950_SANITIZE_O1_FOLDERS platform/filters platform/audio platform/audio/sim engine
    platform/dbase typedb changelog transfer)

# A test program's own sources, in an optimised build, are optimised only as
# far as a debugger still follows them (-Og): they set up and check, and the
# code they test keeps its build's optimisation. At -O2 they took half of a
# cold build's time, most of it the optimiser's; at -Og their tests run as
# fast.
if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release|MinSizeRel)$")
  set(Z950_TEST_OPTIMISE -Og)
else()
  set(Z950_TEST_OPTIMISE "")
endif()

# "lines": debug information of line tables and functions only (-g1), as
# much as a stack trace (the sanitizers', a debugger's backtrace) needs; its
# full form took about a quarter of the compile time. CI builds so
# (scripts/build); a debugger wants "full", the variables too.
set(Z950_DEBUG_INFO full CACHE STRING "Debug information: full or lines (-g1)")
if(Z950_DEBUG_INFO STREQUAL "lines")
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
elseif(NOT Z950_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "Z950_DEBUG_INFO is \"${Z950_DEBUG_INFO}\": it must be full or lines.")
endif()

# Tests wait for threads, the driver and the program, which a busy machine
# slows: the bounds of those waits are this many times as long under ctest
# (Z950_WAIT_SCALE, platform/sys/testing/wait_scale.h). The shipped program
# keeps its own.
set(Z950_WAIT_SCALE 10 CACHE STRING "Factor of the bounds of waits in tests (1 to 1000)")
if(NOT Z950_WAIT_SCALE MATCHES "^([1-9][0-9]?[0-9]?|1000)$")
  message(FATAL_ERROR "Z950_WAIT_SCALE is \"${Z950_WAIT_SCALE}\": it must be a whole number "
                      "from 1 to 1000 (the factor of the bounds of waits in tests).")
endif()
set(Z950_WAIT_SCALE_SET "Z950_WAIT_SCALE=set:${Z950_WAIT_SCALE}")
# ctest's time limit of a test: above the longest row of guards a failing
# test waits out (150 s of them, scaled as they are), so that a test that
# hangs ends by its own guard, saying what it waited for, and cleans up.
math(EXPR Z950_TEST_TIMEOUT "150 * ${Z950_WAIT_SCALE}")

# The paths a program is built with (NAME=value, NAME one of
# platform/sys/testing/build_paths.h) go into one generated source of its
# own: in the compile command of every object they would keep the compiler
# cache from sharing objects between clones of the tree.
function(z950_build_paths target)
  get_target_property(written ${target} Z950_BUILD_PATHS)
  foreach(pair IN LISTS ARGN)
    string(FIND "${pair}" "=" eq)
    string(SUBSTRING "${pair}" 0 ${eq} name)
    math(EXPR from "${eq} + 1")
    string(SUBSTRING "${pair}" ${from} -1 value)
    set_property(TARGET ${target} APPEND PROPERTY Z950_BUILD_PATHS
                 "const char* const ${name} = \"${value}\"")
  endforeach()
  if(NOT written)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_build_paths.cpp)
    file(GENERATE OUTPUT ${file} CONTENT "#include \"platform/sys/testing/build_paths.h\"
$<JOIN:$<GENEX_EVAL:$<TARGET_PROPERTY:${target},Z950_BUILD_PATHS>>,$<SEMICOLON>
>$<SEMICOLON>
")
    target_sources(${target} PRIVATE ${file})
  endif()
endfunction()

# "platform/sys" -> "platform-sys"
function(z950_label folder out)
  string(REPLACE "/" "-" label "${folder}")
  set(${out} "${label}" PARENT_SCOPE)
endfunction()

# "platform/sys" -> target "z950_platform_sys"
function(z950_target folder out)
  string(REPLACE "/" "_" name "${folder}")
  set(${out} "z950_${name}" PARENT_SCOPE)
endfunction()

# z950_module(FOLDER [QT] [DEPS targets...] [GUI_DEPS targets...])
# Builds the .cpp files directly in FOLDER into the static library
# z950_<folder> (headless logic: no Qt, no ui headers), and, when FOLDER/gui/
# holds .cpp files, those into z950_<folder>_gui (its windows and dialogs, on
# platform/ui). QT makes the folder's own library a Qt library (platform/ui).
function(z950_module folder)
  cmake_parse_arguments(M "QT" "" "DEPS;GUI_DEPS" ${ARGN})
  z950_target(${folder} target)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${Z950_WARNINGS})
  target_link_libraries(${target} PUBLIC ${M_DEPS})
  if(Z950_SANITIZE AND NOT Z950_SANITIZE STREQUAL "thread" AND folder IN_LIST Z950_SANITIZE_O1_FOLDERS)
    target_compile_options(${target} PRIVATE -O1)
  endif()
  if(M_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
    target_link_libraries(${target} PUBLIC Qt6::Widgets Qt6::PrintSupport)
  endif()
  file(GLOB gui_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/gui/*.cpp)
  if(gui_srcs)
    add_library(${target}_gui STATIC ${gui_srcs})
    target_include_directories(${target}_gui PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${target}_gui PRIVATE ${Z950_WARNINGS})
    set_target_properties(${target}_gui PROPERTIES AUTOMOC ON AUTORCC ON)
    target_link_libraries(${target}_gui PUBLIC ${target} z950_platform_ui ${M_GUI_DEPS})
  endif()
endfunction()

# Whether the tests that start the whole program (FOLDER/tests/
# program_test.cpp and *_program_test.cpp) are built. The sanitizer pass of
# CI leaves them out: under the sanitizer each takes minutes, and the plain
# pass runs them.
option(Z950_PROGRAM_TESTS "Build the tests that start the whole program" ON)

# z950_tests(FOLDER [DEPS targets...] [MAIN target])
# One test program from FOLDER/tests/*.cpp, linked to the folder's libraries;
# every test in it carries the folder's label. The sources that start the
# whole program (program_test.cpp, *_program_test.cpp) make a second one,
# <target>_program_tests, so that a build without them compiles none of
# them. MAIN names a library that provides main(); default: the ui layer's
# offscreen test main when the folder has a gui library (or is the ui layer),
# else gtest_main.
function(z950_tests folder)
  cmake_parse_arguments(T "" "MAIN" "DEPS" ${ARGN})
  z950_target(${folder} target)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/tests/*.cpp)
  set(program_srcs ${srcs})
  list(FILTER srcs EXCLUDE REGEX "/([^/]*_)?program_test\\.cpp$")
  list(FILTER program_srcs INCLUDE REGEX "/([^/]*_)?program_test\\.cpp$")
  if(NOT T_MAIN)
    if((TARGET ${target}_gui OR folder STREQUAL "platform/ui") AND TARGET z950_platform_ui_testmain)
      set(T_MAIN z950_platform_ui_testmain)
    else()
      set(T_MAIN GTest::gtest_main)
    endif()
  endif()
  if(srcs)
    z950_test_program(${folder} ${target}_tests "${srcs}" "${T_DEPS}" ${T_MAIN})
  endif()
  if(program_srcs AND Z950_PROGRAM_TESTS)
    z950_test_program(${folder} ${target}_program_tests "${program_srcs}" "${T_DEPS}" ${T_MAIN})
  endif()
endfunction()

function(z950_test_program folder exe srcs deps main)
  z950_target(${folder} target)
  z950_label(${folder} label)
  add_executable(${exe} ${srcs})
  set_property(GLOBAL APPEND PROPERTY Z950_CHECK_PROGRAMS ${exe})
  target_compile_options(${exe} PRIVATE ${Z950_WARNINGS} ${Z950_TEST_OPTIMISE})
  z950_build_paths(${exe} z950_test_data_path=${CMAKE_SOURCE_DIR}/${folder}/tests/data
                   z950_source_dir_path=${CMAKE_SOURCE_DIR})
  set(libs ${target})
  if(TARGET ${target}_gui)
    list(APPEND libs ${target}_gui)
  endif()
  target_link_libraries(${exe} PRIVATE ${libs} ${deps} ${main} GTest::gtest GTest::gmock
                        z950_platform_sys_wait_scale)
  set_target_properties(${exe} PROPERTIES AUTOMOC ON)
  include(GoogleTest)
  gtest_discover_tests(${exe}
      PROPERTIES LABELS ${label} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                 ENVIRONMENT_MODIFICATION "${Z950_WAIT_SCALE_SET}" TIMEOUT ${Z950_TEST_TIMEOUT}
      DISCOVERY_TIMEOUT 60)
  # The suites named Jack... start a JACK server under the machine's one test
  # server name (platform/audio/jack/testing/jack_server.cpp): ctest runs them
  # one at a time, so that no test spends its time limit waiting for another's
  # server, and gives them the wait for that name while test runs of other
  # work trees hold it (120 s, scaled) beyond the usual limit.
  math(EXPR jack_timeout "120 * ${Z950_WAIT_SCALE} + ${Z950_TEST_TIMEOUT}")
  set(locks ${CMAKE_CURRENT_BINARY_DIR}/${exe}_locks.cmake)
  file(WRITE ${locks} "foreach(test IN LISTS ${exe}_TESTS)
  if(test MATCHES \"^([A-Za-z0-9_]+/)?Jack[A-Za-z0-9_]*\\\\.\")
    set_tests_properties(\"\${test}\" PROPERTIES RESOURCE_LOCK z950_jack_server
                         TIMEOUT ${jack_timeout})
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${locks})
endfunction()

# Precompiled headers: most of a cold build's time went into parsing the
# same standard, Qt and GoogleTest headers in every source. Four groups, each
# compiled once by a target of its own with the flags its users have, and
# reused by every library and test program of the group: headless code (the
# standard library), headless tests (and GoogleTest), Qt code (and Qt
# Widgets), Qt tests (and both). A header in the group's list is then seen by
# all its sources: a Z950_PCH=OFF build shows a missing include. Unoptimised
# GCC builds only (the sanitizer build): GCC 12 does not keep, through a
# precompiled header, the standard library's own `#pragma GCC diagnostic`
# (bits/char_traits.h turns -Warray-bounds, -Wstringop-overflow and
# -overread off around its copies), and its optimiser's false warnings there
# then stop an optimised build: -Warray-bounds in std::string's operator+ in
# a dozen sources of every group, libraries and tests; clang's would need
# flags of its own for the compiler cache.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE STREQUAL "Debug" AND NOT Z950_FUZZ)
  set(z950_pch_default ON)
else()
  set(z950_pch_default OFF)
endif()
option(Z950_PCH "Precompile the headers most sources include" ${z950_pch_default})

# What of Qt TARGET reaches through its link libraries: "widgets" (Qt
# Widgets), "other" (only other Qt libraries) or "".
function(z950_links_qt target out)
  set(seen "")
  set(todo ${target})
  set(found "")
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(t STREQUAL "Qt6::Widgets")
      set(${out} widgets PARENT_SCOPE)
      return()
    elseif(t MATCHES "^Qt6::")
      set(found other)
    endif()
    get_target_property(imported ${t} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(libs)
      list(APPEND todo ${libs})
    endif()
  endwhile()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Called once every folder has made its targets: gives each z950 library and
# test program the precompiled headers of its group.
function(z950_precompiled_headers)
  if(NOT Z950_PCH)
    return()
  endif()
  set(std_headers <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib>
      <cstring> <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <set>
      <sstream> <string> <string_view> <thread> <utility> <vector>)
  set(gtest_headers <gtest/gtest.h> <gmock/gmock.h>)
  set(qt_headers <QtWidgets>)
  set(empty ${CMAKE_BINARY_DIR}/z950_pch_empty.cpp)
  file(WRITE ${empty} "")
  foreach(group std tests qt qt_tests)
    add_library(z950_pch_${group} OBJECT ${empty})
    target_compile_options(z950_pch_${group} PRIVATE ${Z950_WARNINGS})
  endforeach()
  target_precompile_headers(z950_pch_std PRIVATE ${std_headers})
  target_precompile_headers(z950_pch_tests PRIVATE ${std_headers} ${gtest_headers})
  target_link_libraries(z950_pch_tests PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(z950_pch_qt PRIVATE ${std_headers} ${qt_headers})
  target_link_libraries(z950_pch_qt PRIVATE Qt6::Widgets Qt6::PrintSupport)
  target_precompile_headers(z950_pch_qt_tests PRIVATE ${std_headers} ${gtest_headers} ${qt_headers})
  target_link_libraries(z950_pch_qt_tests PRIVATE GTest::gtest GTest::gmock Qt6::Widgets
                        Qt6::PrintSupport)
  # As Qt6::Test gives its users (platform/ui).
  target_compile_definitions(z950_pch_qt_tests PRIVATE QT_TESTLIB_LIB)

  get_property(dirs GLOBAL PROPERTY Z950_PCH_DIRS)
  foreach(dir IN LISTS dirs)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR NOT target MATCHES "^z950_")
        continue()
      endif()
      # The sanitizer build's -O1 libraries differ from the group's flags.
      get_target_property(options ${target} COMPILE_OPTIONS)
      if("-O1" IN_LIST options)
        continue()
      endif()
      # Qt without Widgets (Qt Multimedia's sink) has flags of no group.
      z950_links_qt(${target} qt_target)
      if(qt_target STREQUAL "other")
        continue()
      endif()
      get_target_property(libs ${target} LINK_LIBRARIES)
      if(libs MATCHES "GTest::")
        set(group tests)
      else()
        set(group std)
      endif()
      if(qt_target)
        if(group STREQUAL "std")
          set(group qt)
        else()
          set(group qt_tests)
        endif()
      endif()
      target_precompile_headers(${target} REUSE_FROM z950_pch_${group})
      # A source with flags of its own (an instruction set) cannot use the
      # group's header. A generated one (the build paths: two lines) would
      # take seconds to load it for nothing.
      get_target_property(srcs ${target} SOURCES)
      get_target_property(bin ${target} BINARY_DIR)
      foreach(src IN LISTS srcs)
        get_source_file_property(own ${src} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
        get_source_file_property(generated ${src} TARGET_DIRECTORY ${target} GENERATED)
        if(own OR generated OR src MATCHES "^${bin}/")
          set_source_files_properties(${src} TARGET_DIRECTORY ${target}
                                      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
      endforeach()
      # Nor AUTOMOC's source of the moc output, empty in most targets: it is
      # made at generation, after this, so its path gets the property now.
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        get_target_property(autogen ${target} AUTOGEN_BUILD_DIR)
        if(NOT autogen)
          set(autogen ${bin}/${target}_autogen)
        endif()
        set_source_files_properties(${autogen}/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endforeach()
endfunction()
