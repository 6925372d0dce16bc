# Third-party libraries, all from Debian's packages.
if(LARKVAULT_WINDOWS)
  # Header-only libraries of the host, without dragging /usr/include (glibc)
  # into the cross build: a folder of links to just those headers.
  set(_hdr "${CMAKE_BINARY_DIR}/host-headers")
  file(MAKE_DIRECTORY "${_hdr}")
  foreach(_h asio asio.hpp nlohmann)
    if(EXISTS "/usr/include/${_h}" AND NOT EXISTS "${_hdr}/${_h}")
      file(CREATE_LINK "/usr/include/${_h}" "${_hdr}/${_h}" SYMBOLIC)
    endif()
  endforeach()
  add_library(lv_host_headers INTERFACE)
  target_include_directories(lv_host_headers SYSTEM INTERFACE "${_hdr}")
  add_library(nlohmann_json::nlohmann_json ALIAS lv_host_headers)
  add_library(lv_asio INTERFACE)
  target_link_libraries(lv_asio INTERFACE lv_host_headers ws2_32 mswsock)
  target_compile_definitions(lv_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)

  # zlib (a permissive licence) is linked in statically, like the runtime.
  find_path(LV_ZLIB_INCLUDE zlib.h REQUIRED)
  find_library(LV_ZLIB_STATIC NAMES libz.a REQUIRED)
  add_library(lv_zlib INTERFACE)
  target_include_directories(lv_zlib SYSTEM INTERFACE "${LV_ZLIB_INCLUDE}")
  target_link_libraries(lv_zlib INTERFACE "${LV_ZLIB_STATIC}")

  # libgcrypt and libgpg-error are LGPL: linked as DLLs, which are shipped
  # beside the executable (lv_ship_runtime_dlls).
  function(lv_import_dll name header implib dll)
    find_path(${name}_INCLUDE ${header} REQUIRED)
    find_library(${name}_IMPLIB NAMES ${implib} REQUIRED)
    # The DLL sits in the bin folder beside the import library's lib folder.
    get_filename_component(_prefix "${${name}_IMPLIB}" DIRECTORY)
    set(${name}_DLL "${_prefix}/../bin/${dll}")
    if(NOT EXISTS "${${name}_DLL}")
      message(FATAL_ERROR "${dll} not found beside ${${name}_IMPLIB}")
    endif()
    add_library(${name} SHARED IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES
      IMPORTED_IMPLIB "${${name}_IMPLIB}" IMPORTED_LOCATION "${${name}_DLL}"
      INTERFACE_INCLUDE_DIRECTORIES "${${name}_INCLUDE}")
  endfunction()
  lv_import_dll(lv_gpg_error gpg-error.h libgpg-error.dll.a libgpg-error-0.dll)
  lv_import_dll(lv_gcrypt gcrypt.h libgcrypt.dll.a libgcrypt-20.dll)
  set_property(TARGET lv_gcrypt PROPERTY INTERFACE_LINK_LIBRARIES lv_gpg_error)
else()
  find_package(PkgConfig REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
  find_package(Threads REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  find_package(ZLIB REQUIRED)
  add_library(lv_zlib INTERFACE)
  target_link_libraries(lv_zlib INTERFACE ZLIB::ZLIB)
  add_library(lv_asio INTERFACE)
  target_link_libraries(lv_asio INTERFACE Threads::Threads)
  target_compile_definitions(lv_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
  # Asio 1.22 looks for clang's coroutines only in libc++; clang 14 has them
  # with libstdc++ too. Its function sanitizer cannot compile coroutine frames.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_definitions(lv_asio INTERFACE ASIO_HAS_CO_AWAIT ASIO_HAS_STD_COROUTINE)
    target_compile_options(lv_asio INTERFACE -fno-sanitize=function)
  endif()
endif()

# Copies the DLLs an executable links (on Windows: libgcrypt's) next to it,
# where Windows and Wine look for them first. Call it for every executable
# that links lv_updater, the program included.
function(lv_ship_runtime_dlls target)
  if(LARKVAULT_WINDOWS)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND "$<$<BOOL:$<TARGET_RUNTIME_DLLS:${target}>>:${CMAKE_COMMAND};-E;copy_if_different;$<TARGET_RUNTIME_DLLS:${target}>;$<TARGET_FILE_DIR:${target}>>"
      COMMAND_EXPAND_LISTS VERBATIM)
  endif()
endfunction()
