# Run when installing (cmake/install.cmake): writes the desktop entry with
# Exec= naming the installed program. The prefix is the one given to
# `cmake --install`; a staging DESTDIR goes into where the file is written,
# never into what it says.
#   LV_ENTRY_NAME      the entry's file name
#   LV_PRODUCT_NAME, LV_ICON_NAME, LV_DEEP_LINK_SCHEME  what it says
#   LV_PROGRAM         the program's file name
#   LV_BINDIR, LV_DATADIR  relative to the prefix, or absolute

function(lv_install_path dir out)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

# One argument of an Exec= line. Home folders with blanks are common, so a
# path with any character the format reserves is quoted, with ", `, $ and \
# escaped inside the quotes; then % is doubled, and last the key file's own
# escaping doubles every backslash.
function(lv_exec_argument text out)
  if(text MATCHES "[\n\r]")
    message(FATAL_ERROR "a desktop entry cannot name a program whose path has a line break: ${text}")
  endif()
  if(text MATCHES "[ \t\"'\\\\<>~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" text "${text}")
    foreach(c "\"" "`" "$")
      string(REPLACE "${c}" "\\${c}" text "${text}")
    endforeach()
    set(text "\"${text}\"")
  endif()
  string(REPLACE "%" "%%" text "${text}")
  string(REPLACE "\\" "\\\\" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

lv_install_path("${LV_BINDIR}" _bindir)
lv_install_path("${LV_DATADIR}" _datadir)
lv_exec_argument("${_bindir}/${LV_PROGRAM}" LV_EXEC)
set(_entry "$ENV{DESTDIR}${_datadir}/applications/${LV_ENTRY_NAME}")
message(STATUS "Installing: ${_entry}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/../icons/larkvault.desktop.in" "${_entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_entry}")
