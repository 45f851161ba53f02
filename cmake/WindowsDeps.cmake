# The Windows libraries of the executable: static release builds in one folder,
# OSTREL_WINDOWS_DEPS (made by scripts/build-windows-deps), under the native tree's target names.
if(NOT EXISTS ${OSTREL_WINDOWS_DEPS}/.complete)
  message(FATAL_ERROR "${OSTREL_WINDOWS_DEPS} is not a complete build of the Windows libraries: "
    "run scripts/build-windows-deps")
endif()

# ostrel_windows_archive(target archive [DEFINES ...] [LIBS ...]): one static archive of the folder.
function(ostrel_windows_archive target archive)
  cmake_parse_arguments(ARG "" "" "DEFINES;LIBS" ${ARGN})
  set(path ${OSTREL_WINDOWS_DEPS}/lib/${archive})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${path} is missing: rebuild the Windows libraries")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${path}
    INTERFACE_INCLUDE_DIRECTORIES ${OSTREL_WINDOWS_DEPS}/include
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}"
    INTERFACE_LINK_LIBRARIES "${ARG_LIBS}")
endfunction()

ostrel_windows_archive(PkgConfig::SODIUM libsodium.a DEFINES SODIUM_STATIC LIBS advapi32)
ostrel_windows_archive(PkgConfig::LIBB2 libb2.a)
ostrel_windows_archive(ostrel_nghttp2 libnghttp2.a DEFINES NGHTTP2_STATICLIB LIBS ws2_32)
# libcurl with Schannel (the system's TLS) and HTTP/2.
ostrel_windows_archive(CURL::libcurl libcurl.a DEFINES CURL_STATICLIB
  LIBS ostrel_nghttp2 ws2_32 wldap32 crypt32 secur32 bcrypt advapi32 normaliz iphlpapi)
ostrel_windows_archive(ostrel_icudata libsicudt.a)
ostrel_windows_archive(ICU::uc libsicuuc.a DEFINES U_STATIC_IMPLEMENTATION LIBS ostrel_icudata)

# nlohmann-json is a header library: the system's headers, without the rest of /usr/include.
set(nlohmann_dir ${CMAKE_BINARY_DIR}/third_party_headers)
file(MAKE_DIRECTORY ${nlohmann_dir})
file(CREATE_LINK /usr/include/nlohmann ${nlohmann_dir}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${nlohmann_dir})

# Qt for Windows from the same folder, with the host's Qt 6.4 tools (moc, rcc, qmlcachegen).
list(APPEND CMAKE_PREFIX_PATH ${OSTREL_WINDOWS_DEPS})
list(APPEND CMAKE_FIND_ROOT_PATH ${OSTREL_WINDOWS_DEPS})
set(QT_HOST_PATH /usr CACHE PATH "Host Qt whose tools the Windows build runs")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "CMake packages of the host Qt")
