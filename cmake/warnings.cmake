# Strict warnings as errors for our own targets: link `lv_warnings`.
add_library(lv_warnings INTERFACE)
target_compile_options(lv_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough -Werror
  # GCC 12 reports impossible overlaps inside std::string at -O3 (its bug 105329).
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
if(LARKVAULT_WINDOWS)
  target_compile_definitions(lv_warnings INTERFACE _WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
endif()
