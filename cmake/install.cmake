# Installing on Linux (`cmake --install <build> --prefix P`): the program,
# its desktop entry and its themed icons, and nothing else. Launch at login is
# the program's own facility, so no autostart entry is installed. Registering
# the entry as the handler of the sign-in links is the user's step after the
# install (scripts/install-user does both).
include(GNUInstallDirs)

# The product name and the deep-link scheme are the program's own constants;
# read them from there rather than keep a second copy here.
function(lv_program_constant name out)
  file(STRINGS "${PROJECT_SOURCE_DIR}/src/config/constants.hpp" _line
    REGEX "constexpr std::string_view ${name} = \"[^\"]+\";")
  if(NOT _line MATCHES "\"([^\"]+)\"")
    message(FATAL_ERROR "no constant ${name} in src/config/constants.hpp")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
lv_program_constant(PRODUCT_NAME LARKVAULT_PRODUCT_NAME)
lv_program_constant(DEEP_LINK_SCHEME LARKVAULT_DEEP_LINK_SCHEME)

install(TARGETS larkvault RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The bundle icons, by the hicolor size each one is.
set(LARKVAULT_ICON_NAME "${LARKVAULT_APP_IDENTIFIER}")
foreach(icon "32x32.png=32x32" "128x128.png=128x128" "128x128@2x.png=256x256")
  string(REPLACE "=" ";" icon "${icon}")
  list(GET icon 0 file)
  list(GET icon 1 size)
  install(FILES "${PROJECT_SOURCE_DIR}/icons/${file}"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps"
    RENAME "${LARKVAULT_ICON_NAME}.png")
endforeach()

# The entry's Exec= names the installed program by its full path, which is
# known only when installing (--prefix), so the entry is written then.
install(CODE "
  set(LV_ENTRY_NAME [[${LARKVAULT_APP_IDENTIFIER}.desktop]])
  set(LV_PRODUCT_NAME [[${LARKVAULT_PRODUCT_NAME}]])
  set(LV_ICON_NAME [[${LARKVAULT_ICON_NAME}]])
  set(LV_DEEP_LINK_SCHEME [[${LARKVAULT_DEEP_LINK_SCHEME}]])
  set(LV_PROGRAM [[$<TARGET_FILE_NAME:larkvault>]])
  set(LV_BINDIR [[${CMAKE_INSTALL_BINDIR}]])
  set(LV_DATADIR [[${CMAKE_INSTALL_DATADIR}]])
  include([[${PROJECT_SOURCE_DIR}/cmake/desktop-entry.cmake]])")
