# The third-party libraries under one set of target names, made once for the whole tree:
# the system's packages in the native and fuzz trees, the cached Windows builds
# (scripts/build-windows-deps) in the tree of the Windows executable.
#   PkgConfig::SODIUM  PkgConfig::LIBB2  CURL::libcurl  ICU::uc  nlohmann_json::nlohmann_json
if(OSTREL_WINDOWS_APP)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsDeps.cmake)
elseif(OSTREL_THIRD_PARTY)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET GLOBAL libsodium)
  pkg_check_modules(LIBB2 REQUIRED IMPORTED_TARGET GLOBAL libb2)
  find_package(CURL REQUIRED)
  find_package(ICU REQUIRED COMPONENTS uc)
  find_package(nlohmann_json REQUIRED)
endif()
