# The installed tree: bin/ as in the build, include/, and the CMake package Halvo. It may be moved anywhere.

include(CMakePackageConfigHelpers)

set(package_dir lib/cmake/Halvo)
install(EXPORT Halvo NAMESPACE Halvo:: FILE HalvoTargets.cmake DESTINATION ${package_dir})
write_basic_package_version_file(HalvoConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/HalvoConfig.cmake ${PROJECT_BINARY_DIR}/HalvoConfigVersion.cmake DESTINATION ${package_dir})
