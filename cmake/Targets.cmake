# How a directory becomes targets. Each library calls halvo_library, then whichever of the others it has a folder for.

include(GenerateExportHeader)
include(GoogleTest)

# halvo_library(<name> [STATIC [INSTALL] | INTERFACE] [PUBLIC <library>...] [PRIVATE <library>...] [FOLDERS <folder>...])
#
# A library (shared unless said otherwise) of everything under src/ and FOLDERS, with its headers in include/<name>/.
# A shared library also gets <name>/export.h, which defines the macro <NAME>_API. A static one is installed only
# with INSTALL, which it needs when an installed library passes it on.
function(halvo_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "STATIC;INSTALL;INTERFACE" "" "PUBLIC;PRIVATE;FOLDERS")
  set(headers $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:include>)

  if(arg_INTERFACE)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${headers})
    target_link_libraries(${name} INTERFACE ${arg_PUBLIC})
  else()
    list(TRANSFORM arg_FOLDERS APPEND /*.cpp)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS src/*.cpp ${arg_FOLDERS})
    if(arg_STATIC)
      add_library(${name} STATIC ${sources})
    else()
      add_library(${name} SHARED ${sources})
      _halvo_export_interface_only(${name})
    endif()
    target_include_directories(${name} PUBLIC ${headers} PRIVATE src)
    target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
  endif()
  target_compile_features(${name} INTERFACE cxx_std_20)

  if(arg_INSTALL OR NOT arg_STATIC)
    install(TARGETS ${name} EXPORT Halvo LIBRARY DESTINATION bin ARCHIVE DESTINATION lib)
    install(DIRECTORY include/ DESTINATION include)
  endif()
endfunction()

function(_halvo_export_interface_only name)
  string(TOUPPER ${name} upper)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/include)
  generate_export_header(${name} EXPORT_MACRO_NAME ${upper}_API EXPORT_FILE_NAME ${generated}/${name}/export.h)
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${generated}>)
  install(DIRECTORY ${generated}/ DESTINATION include)

  set(exports ${PROJECT_SOURCE_DIR}/cmake/exports.map)
  target_link_options(${name} PRIVATE LINKER:--version-script=${exports} LINKER:--exclude-libs=ALL)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${exports})
endfunction()

# halvo_tests(<name> [FOLDER <folder>] [LINK <library>...] [PROGRAMS <target>...] [ENVIRONMENT <variable=value>])
#
# The GoogleTest program <name>_tests of tests/*.cpp, or of those in FOLDER.
# Each test runs in a process of its own, with ENVIRONMENT set, and carries the label <name>. PROGRAMS are built
# along with it. The macro HALVO_TESTS_DIR is the path of that folder.
function(halvo_tests name)
  if(NOT HALVO_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER;ENVIRONMENT" "LINK;PROGRAMS")
  if(NOT arg_FOLDER)
    set(arg_FOLDER tests)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${arg_FOLDER}/*.cpp)
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE $<TARGET_NAME_IF_EXISTS:${name}> ${arg_LINK} testkit GTest::gmock_main)
  target_compile_definitions(${name}_tests PRIVATE HALVO_TESTS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${arg_FOLDER}")
  target_compile_options(${name}_tests PRIVATE -O1)  # GoogleTest's macros take long to optimise, for no gain.
  if(arg_PROGRAMS)
    add_dependencies(${name}_tests ${arg_PROGRAMS})
  endif()
  set(properties LABELS ${name} TIMEOUT 180)
  if(arg_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT ${arg_ENVIRONMENT})
  endif()
  gtest_discover_tests(${name}_tests TEST_PREFIX ${name}. DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ${properties})
endfunction()

# halvo_test_program(<name> [MODULE] [LINK <library>...])
#
# tests/programs/<name>.cpp as a program that a test starts, or as a MODULE <name>.so that a test loads.
function(halvo_test_program name)
  if(NOT HALVO_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "MODULE" "" "LINK")
  if(arg_MODULE)
    add_library(${name} MODULE tests/programs/${name}.cpp)
    set_target_properties(${name} PROPERTIES PREFIX "")
  else()
    add_executable(${name} tests/programs/${name}.cpp)
  endif()
  target_link_libraries(${name} PRIVATE ${arg_LINK})
endfunction()

# halvo_bench(<name> [LINK <library>...] [PROGRAMS <target>...])
#
# The program <name>_bench of bench/*.cpp, for tools/bench. The macro HALVO_BENCH_DIR is the path of bench/.
function(halvo_bench name)
  if(NOT HALVO_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK;PROGRAMS")
  file(GLOB sources CONFIGURE_DEPENDS bench/*.cpp)
  add_executable(${name}_bench ${sources})
  target_link_libraries(${name}_bench PRIVATE ${name} ${arg_LINK} benchkit)
  target_compile_definitions(${name}_bench PRIVATE HALVO_BENCH_DIR="${CMAKE_CURRENT_SOURCE_DIR}/bench")
  if(arg_PROGRAMS)
    add_dependencies(${name}_bench ${arg_PROGRAMS})
  endif()
  add_dependencies(benchmarks ${name}_bench)
endfunction()

# halvo_fuzzers(<name> [LINK <library>...] [MEMORY_MB <stem> <mb>...] [CORPORA <stem> <folder>...])
#
# One libFuzzer program fuzz_<name>_<stem> for each fuzz/<stem>.cpp, whose entry is HALVO_FUZZ_TARGET of
# testkit/fuzz.h. tools/fuzz runs fuzz/seeds.py, if there is one, with a directory to fill: the first inputs of a
# target go into its folder <stem>. It also seeds a target with the files of the named folders of third-party test
# files, when they are there.
#
# MEMORY_MB gives a target the bound that its parser's header states for an input of the 4096 bytes that tools/fuzz
# lets the fuzzer make; a target without one gets 1024. No allocation may pass it (libFuzzer's -malloc_limit_mb), and
# the process may hold it and 1024 more for the sanitizers and the fuzzer itself (-rss_limit_mb). Both go into
# <program>.limits beside the program.
function(halvo_fuzzers name)
  if(NOT HALVO_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK;MEMORY_MB;CORPORA")
  file(GLOB sources CONFIGURE_DEPENDS fuzz/*.cpp)
  foreach(source IN LISTS sources)
    cmake_path(GET source STEM stem)
    set(target fuzz_${name}_${stem})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${name} ${arg_LINK} testkit)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    halvo_fuzz_setting(memory "${arg_MEMORY_MB}" ${stem} 1024)
    halvo_fuzz_setting(corpora "${arg_CORPORA}" ${stem} "")
    math(EXPR rss "${memory} + 1024")
    file(GENERATE OUTPUT $<TARGET_FILE:${target}>.limits
         CONTENT "-malloc_limit_mb=${memory} -rss_limit_mb=${rss}\n${corpora}\n")
  endforeach()
endfunction()

# The value that a list of <stem> <value> pairs gives the stem, or the default.
function(halvo_fuzz_setting out pairs stem default)
  set(${out} ${default} PARENT_SCOPE)
  list(LENGTH pairs count)
  foreach(index RANGE 0 ${count} 2)
    math(EXPR next "${index} + 1")
    if(next LESS count)
      list(GET pairs ${index} key)
      if(key STREQUAL stem)
        list(GET pairs ${next} value)
        set(${out} ${value} PARENT_SCOPE)
      endif()
    endif()
  endforeach()
endfunction()

if(HALVO_BENCHMARKS)
  add_custom_target(benchmarks)
endif()
