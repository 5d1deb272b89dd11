# Everything that comes from the system. tools/packages/ names the Debian packages that provide it.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Makes the target PkgConfig::<module> for each module.
function(halvo_find_modules)
  foreach(module IN LISTS ARGN)
    pkg_check_modules(${module} REQUIRED QUIET IMPORTED_TARGET GLOBAL ${module})
  endforeach()
endfunction()

# Debian's own interpreter, whatever python3 leads PATH.
set(Python3_EXECUTABLE /usr/bin/python3.11 CACHE FILEPATH "The interpreter to embed")
find_package(Python3 3.11 EXACT REQUIRED COMPONENTS Interpreter Development)
# A library takes the interpreter's symbols from the program that loads it, which may be python3.11 itself. So
# libraries link Python3::Module, and only programs link Python3::Python.
target_link_options(Python3::Module INTERFACE $<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>>:LINKER:-z,undefs>)

find_package(absl REQUIRED)
find_package(astcenc REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem)
find_package(double-conversion REQUIRED)
find_package(JPEG REQUIRED)
find_package(OpenEXR 3 REQUIRED)
find_package(PNG REQUIRED)
find_package(TBB REQUIRED)
find_package(tinyxml2 REQUIRED)
find_package(ZLIB REQUIRED)
halvo_find_modules(egl glesv2 glew glx libcurl libdw liblz4 libmurmurhash libunwind libwebp libxxhash libzstd nettle x11)

if(HALVO_TESTS)
  find_package(GTest REQUIRED)
endif()
if(HALVO_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
