# find_package(Halvo) gives one target Halvo::<name> for each library. Plug-ins link Halvo::launcher_api.

# A few of the libraries pass other packages on. Only a project that links one of those needs the package.
find_package(tinyxml2 QUIET)
find_package(Python3 3.11 EXACT QUIET COMPONENTS Development.Module)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  foreach(_halvo_module glew libmurmurhash libxxhash)
    pkg_check_modules(${_halvo_module} QUIET IMPORTED_TARGET ${_halvo_module})
  endforeach()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/HalvoTargets.cmake)
