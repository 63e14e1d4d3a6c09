# Small helpers shared by every module's CMakeLists.txt.

# Test and replay programs are built light. Each one links most of the
# program, and its copy of the debug information made the build folder many
# gigabytes and every link slow; and a test's own source, all assertions
# and fixtures, took twice to three times as long to compile optimised as
# the code it tests. Its source is compiled with the debugger's light
# optimisation and no debug information, and the program is linked without
# any. The code under test keeps its optimisation; the programs and tools
# keep their debug information, and the sanitizer configuration (which
# symbolises its reports) keeps it everywhere.
function(plv_build_light target)
  # -fPIC, as Qt asks of what links it, for all of them: every light
  # program's flags are the same, so they share one precompiled header.
  set_property(TARGET ${target} PROPERTY PLV_LIGHT ON)
  target_compile_options(${target} PRIVATE -fPIC)
  if(NOT PLV_FUZZ)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og> -g0)
    target_link_options(${target} PRIVATE -Wl,--strip-debug)
  endif()
endfunction()

# Precompiled headers. Most of a compile was spent parsing the standard
# library's headers (and the test framework's), the same for every source: a
# library parses them once for all its sources, and every light program (the
# tests and replays, one or two sources each) shares one parse made with their
# own flags. They are included ahead of each source, so a source that misses
# one of its own includes still compiles here: -Winvalid-pch (with -Werror in
# CI) stops a build where a program's flags would not take the shared parse.
# GCC 12 reads the standard headers' warnings through a precompiled header as
# if they were ours: an optimised std::string append it takes for a copy out
# of bounds (-Warray-bounds) fails the CI build, where the same source without
# one compiles clean. Write that string another way (resize, append).
set(PLV_PCH_HEADERS
  <algorithm> <array> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <functional> <map> <memory> <optional> <set> <span> <string> <string_view>
  <utility> <vector>)
# Fewer sources than this, and a library's own parse of the headers costs
# more than it saves.
set(PLV_PCH_MIN_SOURCES 4)

# The programs whose parse the light programs share, built first and never
# run: one for the tests, whose test framework brings its own definitions on
# the command line, and one for the rest.
function(plv_define_light_pch)
  set(holder ${CMAKE_BINARY_DIR}/plv_light_pch.cpp)
  file(CONFIGURE OUTPUT ${holder} CONTENT "int main() { return 0; }\n")
  foreach(kind IN ITEMS light test)
    set(headers)
    set(extra)
    if(kind STREQUAL "test")
      set(extra <gtest/gtest.h>)
    endif()
    foreach(header IN LISTS PLV_PCH_HEADERS extra)
      list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
    add_executable(plv_${kind}_pch ${holder})
    if(kind STREQUAL "test")
      target_link_libraries(plv_${kind}_pch PRIVATE GTest::gtest)
    endif()
    plv_build_light(plv_${kind}_pch)
    target_precompile_headers(plv_${kind}_pch PRIVATE ${headers})
  endforeach()
endfunction()

# Gives every library of <dir> and below its own precompiled headers and every
# light program the shared ones; called once the whole tree is defined. A
# library of several sources is also compiled eight sources at a time, as one
# (a unity build): optimised, each source spent most of its time on the same
# inline code of the headers, compiled again for every source. Sources of one
# batch share their anonymous namespaces, so a name one source keeps to itself
# must not be another's: a source that still clashes is compiled alone
# (SKIP_UNITY_BUILD_INCLUSION where the library is made), and a library whose
# sources clash throughout says UNITY_BUILD OFF.
function(plv_add_precompiled_headers dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    if(target MATCHES "^plv_(light|test)_pch$")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    get_target_property(sources ${target} SOURCES)
    set(cxx 0)
    set(other 0)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\.cpp$")
        math(EXPR cxx "${cxx} + 1")
      elseif(source MATCHES "\\.(c|S|s)$")
        set(other 1)
      endif()
    endforeach()
    if(other OR cxx EQUAL 0)
      continue()
    endif()
    get_target_property(light ${target} PLV_LIGHT)
    if(type STREQUAL "EXECUTABLE" AND light)
      get_target_property(libraries ${target} LINK_LIBRARIES)
      if(libraries MATCHES "plv_test_main|GTest::|platform_ui_testing")
        target_precompile_headers(${target} REUSE_FROM plv_test_pch)
      else()
        target_precompile_headers(${target} REUSE_FROM plv_light_pch)
      endif()
    elseif(type MATCHES "^(STATIC|SHARED|OBJECT|MODULE)_LIBRARY$" AND cxx GREATER_EQUAL PLV_PCH_MIN_SOURCES)
      set(headers)
      foreach(header IN LISTS PLV_PCH_HEADERS)
        list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
      endforeach()
      target_precompile_headers(${target} PRIVATE ${headers})
      get_target_property(unity ${target} UNITY_BUILD)
      if(NOT unity STREQUAL "OFF")
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    plv_add_precompiled_headers(${subdir})
  endforeach()
endfunction()

# plv_add_test(<name> SOURCES <files...> [LIBS <targets...>] [UI])
# One GoogleTest executable whose cases are registered with CTest. UI tests
# run on Qt's offscreen platform with no inherited desktop theme.
function(plv_add_test name)
  cmake_parse_arguments(ARG "UI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set(main plv_test_main)
  if(ARG_UI)
    set(main plv_test_main_ui)
  endif()
  # Tests of windows run under the window layer's own main, which also makes
  # the application object.
  if("plv::platform_ui_testing" IN_LIST ARG_LIBS)
    set(main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${main})
  plv_build_light(${name})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60)
endfunction()

# The shared test mains (see plv_test_main.cpp): plain, and for UI tests.
function(plv_define_test_mains)
  foreach(kind IN ITEMS plain ui)
    set(lib plv_test_main)
    if(kind STREQUAL "ui")
      set(lib plv_test_main_ui)
    endif()
    add_library(${lib} STATIC ${PROJECT_SOURCE_DIR}/cmake/plv_test_main.cpp)
    target_link_libraries(${lib} PUBLIC GTest::gtest)
    target_include_directories(${lib} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${lib} PRIVATE PLV_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    if(kind STREQUAL "ui")
      target_compile_definitions(${lib} PRIVATE PLV_UI_TEST)
    endif()
  endforeach()
endfunction()

# plv_add_fuzz_target(<name> SOURCE <entry.cpp> CORPUS <dir> [LIBS <targets...>])
# <entry.cpp> defines LLVMFuzzerTestOneInput. With PLV_FUZZ (clang) it becomes
# a libFuzzer binary with address and undefined-behaviour sanitizers; in every
# build it is also linked with a replay driver and every file of the corpus is
# run through it as a CTest test, so inputs that once crashed stay fixed. Both
# programs start as fuzz_initialize.cpp says (the files layer's syncs skipped).
function(plv_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  add_executable(${name}_replay ${ARG_SOURCE} ${PLV_FUZZ_INITIALIZE} ${PLV_FUZZ_REPLAY_MAIN})
  target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS} plv::platform_base)
  plv_build_light(${name}_replay)
  add_test(NAME ${name}_corpus_replay COMMAND ${name}_replay ${ARG_CORPUS})
  if(PLV_FUZZ)
    add_executable(${name} ${ARG_SOURCE} ${PLV_FUZZ_INITIALIZE})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -g)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} plv::platform_base)
    add_dependencies(fuzz_targets ${name})
    set_property(GLOBAL APPEND PROPERTY PLV_FUZZ_TARGETS "${name}\t$<TARGET_FILE:${name}>\t${ARG_CORPUS}")
  endif()
endfunction()

# The campaign script (scripts/fuzz) finds every fuzz target and its corpus in
# <build>/fuzz_targets.txt: name, program and corpus folder, tab-separated.
function(plv_write_fuzz_target_list)
  get_property(targets GLOBAL PROPERTY PLV_FUZZ_TARGETS)
  list(JOIN targets "\n" lines)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_targets.txt CONTENT "${lines}\n")
endfunction()

set(PLV_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/fuzz_replay_main.cpp CACHE INTERNAL "")
set(PLV_FUZZ_INITIALIZE ${CMAKE_CURRENT_LIST_DIR}/fuzz_initialize.cpp CACHE INTERNAL "")
if(PLV_FUZZ)
  # Everything a fuzz target links must carry the same sanitizer instrumentation.
  add_compile_options(-fsanitize=address,undefined -fsanitize=fuzzer-no-link -g
                      -fsanitize-coverage-ignorelist=${CMAKE_CURRENT_LIST_DIR}/fuzz_coverage_ignore.txt)
  # Without a build type nothing would be optimised, and a target runs a
  # tenth as fast; -O1 keeps the sanitizers' stack traces exact. Assertions
  # stay on.
  if(NOT CMAKE_BUILD_TYPE)
    add_compile_options(-O1)
  endif()
  add_link_options(-fsanitize=address,undefined)
  # `cmake --build <dir> --target fuzz_targets` builds the fuzz programs alone.
  add_custom_target(fuzz_targets)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL plv_write_fuzz_target_list)
  set(PLV_LSAN_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/lsan_suppressions.txt)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/sanitizer_options.cpp.in ${CMAKE_BINARY_DIR}/sanitizer_options.cpp @ONLY)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL plv_add_sanitizer_options ${CMAKE_SOURCE_DIR})
endif()

# Every program of the sanitizer configuration (tests, fuzz targets, the
# programs and tools tests start) carries the sanitizers' defaults of
# sanitizer_options.cpp.in, the leak suppressions of lsan_suppressions.txt among
# them; called once the whole tree is defined.
function(plv_add_sanitizer_options dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/sanitizer_options.cpp)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    plv_add_sanitizer_options(${subdir})
  endforeach()
endfunction()

# plv_add_test_dir(<prefix> <dir> [LIBS <targets...>] [UI] [SCREENSHOTS] [PANEL_FONTS]
#                  [ALONE <stems...>] [EACH_ALONE])
# Every <dir>/*_test.cpp is compiled into a test program, its cases
# registered with CTest under their own names. Up to PLV_TESTS_PER_PROGRAM of
# them, in name order, make one program <prefix>_tests_<n>, compiled as one
# source: each links the whole program and parses the same headers, so one
# program for several sources costs about half. ALONE: the stems
# (<stem>_test) of the sources that keep a program of their own,
# <prefix>_<stem>_test, because the folder's CMakeLists.txt gives that program
# more (a definition, a library, a program it starts), because the source
# registers something for the whole process, or because its cases pass only
# in a process that ran nothing else before them (a program font installed,
# an application ended). A source of a shared program keeps its helpers in an
# anonymous namespace under names no other source of the folder uses;
# EACH_ALONE, a folder whose sources do not yet. The folder's property
# PLV_TEST_TARGETS lists every program made. SCREENSHOTS: the tests
# may save pictures of what they draw into <build>/screenshots
# (PLV_SCREENSHOT_DIR). PANEL_FONTS: the tests lay text out in the program's
# panel fonts (see plv_use_panel_fonts).
set(PLV_TESTS_PER_PROGRAM 10)
function(plv_add_test_dir prefix dir)
  cmake_parse_arguments(ARG "UI;SCREENSHOTS;PANEL_FONTS;EACH_ALONE" "" "LIBS;ALONE" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
  list(SORT tests)
  set(ui)
  if(ARG_UI)
    set(ui UI)
  endif()
  set(targets)
  set(shared)
  foreach(test IN LISTS tests)
    get_filename_component(stem ${test} NAME_WE)
    if(ARG_EACH_ALONE OR stem IN_LIST ARG_ALONE)
      plv_add_test(${prefix}_${stem} SOURCES ${test} LIBS ${ARG_LIBS} ${ui})
      list(APPEND targets ${prefix}_${stem})
    else()
      list(APPEND shared ${test})
    endif()
  endforeach()
  set(index 0)
  while(shared)
    math(EXPR index "${index} + 1")
    list(SUBLIST shared 0 ${PLV_TESTS_PER_PROGRAM} batch)
    list(REMOVE_ITEM shared ${batch})
    set(target ${prefix}_tests_${index})
    plv_add_test(${target} SOURCES ${batch} LIBS ${ARG_LIBS} ${ui})
    # One source: every name of the batch's anonymous namespaces meets every
    # other, and a clash is an error here rather than one definition taken
    # for another at the link. A fixture in an anonymous namespace is the
    # sources' own; the warning is for one in a header.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    list(APPEND targets ${target})
  endwhile()
  foreach(target IN LISTS targets)
    if(ARG_SCREENSHOTS)
      target_compile_definitions(${target} PRIVATE PLV_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
    endif()
  endforeach()
  if(ARG_PANEL_FONTS AND targets)
    plv_use_panel_fonts(${targets})
  endif()
  set_property(DIRECTORY APPEND PROPERTY PLV_TEST_TARGETS ${targets})
endfunction()

# plv_add_window_library(<subsystem> [LIBS <targets...>] [SCREENSHOTS] [PANEL_FONTS]
#                        [ALONE <stems...>])
# Called from plintvlr/<subsystem>/ui/: the subsystem's window library
# plv::<subsystem>, every .cpp of the folder, on the subsystem's core
# plv::<subsystem>_core and the shell, with its UI tests in tests/ (the
# programs <subsystem>_ui_tests_<n>; SCREENSHOTS, PANEL_FONTS and ALONE as
# for plv_add_test_dir). A folder without a .cpp makes no library yet (a library
# needs a source), so the first window of a new editor drops in with no CMake
# edit.
function(plv_add_window_library subsystem)
  cmake_parse_arguments(ARG "SCREENSHOTS;PANEL_FONTS" "" "LIBS;ALONE" ${ARGN})
  set(test_options)
  foreach(option IN ITEMS SCREENSHOTS PANEL_FONTS)
    if(ARG_${option})
      list(APPEND test_options ${option})
    endif()
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(lib plv_${subsystem})
  add_library(${lib} STATIC ${sources})
  # A window's source names its controls and pages in an anonymous namespace
  # as every other window's does, so each is compiled on its own.
  set_target_properties(${lib} PROPERTIES UNITY_BUILD OFF)
  target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${lib} PUBLIC plv::${subsystem}_core plv::shell plv::shell_controls
    plv::platform_ui plv::platform_gdi ${ARG_LIBS})
  add_library(plv::${subsystem} ALIAS ${lib})
  plv_add_test_dir(${subsystem}_ui tests LIBS plv::${subsystem} plv::platform_ui_testing UI ${test_options}
    ALONE ${ARG_ALONE})
endfunction()

# plv_add_fuzz_dir(<prefix> <dir> [LIBS <targets...>])
# Every <dir>/<name>_fuzz.cpp becomes the fuzz target <prefix>_<name>_fuzz whose
# corpus is <dir>/corpus/<name>/ (see plv_add_fuzz_target); a target without
# one stops the configuration.
function(plv_add_fuzz_dir prefix dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB entries CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_fuzz.cpp)
  foreach(entry IN LISTS entries)
    get_filename_component(stem ${entry} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${stem})
    set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/corpus/${name})
    if(NOT IS_DIRECTORY ${corpus})
      message(FATAL_ERROR "Fuzz target ${dir}/${stem}.cpp has no corpus folder ${dir}/corpus/${name}")
    endif()
    plv_add_fuzz_target(${prefix}_${stem}
      SOURCE ${entry}
      CORPUS ${corpus}
      LIBS ${ARG_LIBS})
  endforeach()
endfunction()

# plv_embed_files(<target> <symbol> <files...>)
# Carries the files' bytes inside <target>: defines the function
# std::span<const EmbeddedFile> <symbol>() (platform/base/embedded_file.h),
# one entry per file in the order given, named by its bare file name. The
# source is made again whenever one of the files changes.
function(plv_embed_files target symbol)
  set(files)
  foreach(file IN LISTS ARGN)
    get_filename_component(path ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND files ${path})
  endforeach()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DSYMBOL=${symbol} "-DFILES=${files}" -DOUTPUT=${output}
            -P ${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/embed_files.cmake
    COMMENT "Embedding ${symbol}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  # Every such source names its arrays alike, and is all data: it compiles alone.
  set_source_files_properties(${output} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_link_libraries(${target} PRIVATE plv::platform_base)
endfunction()

# Tests that lay texts out or draw them in the program's panel fonts, which
# tools/fntconv makes at build time: they are told where the fonts are and
# built after them (the font target is defined later in the tree, hence the
# one deferred call that makes every such test depend on it).
function(plv_use_panel_fonts)
  foreach(test ${ARGN})
    target_compile_definitions(${test} PRIVATE
      PLV_FONT_DIR="${CMAKE_BINARY_DIR}/data/font" PLV_PROGRAM_FONT="${CMAKE_BINARY_DIR}/data/Plintvlr.fon")
  endforeach()
  get_property(tests GLOBAL PROPERTY PLV_PANEL_FONT_TESTS)
  if(NOT tests)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL plv_panel_fonts_first)
  endif()
  set_property(GLOBAL APPEND PROPERTY PLV_PANEL_FONT_TESTS ${ARGN})
endfunction()

function(plv_panel_fonts_first)
  get_property(tests GLOBAL PROPERTY PLV_PANEL_FONT_TESTS)
  if(TARGET plv_panel_fonts AND tests)
    foreach(test ${tests})
      add_dependencies(${test} plv_panel_fonts)
    endforeach()
  endif()
endfunction()
