# Run by `cmake --install` (see Install.cmake, which sets lq_bindir, lq_datadir,
# lq_entry_template_dir and lq_entry_staging): writes the desktop entries for the installed program,
# then brings the desktop's caches up to date so that file managers open *.url files with it.

set(LQ_EXEC "${lq_bindir}/linkquill")
# Inside a quoted Exec argument, these four characters take a backslash, and a backslash in a
# desktop entry's value is written twice.
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" LQ_EXEC "${LQ_EXEC}")
string(REPLACE "\\" "\\\\" LQ_EXEC "${LQ_EXEC}")
file(MAKE_DIRECTORY "${lq_entry_staging}")
# Two entries: linkquill.desktop edits a shortcut (menus, "Open With"); linkquill-open.desktop,
# hidden from menus, opens its link, and is the default for shortcuts because the desktop
# databases list a type's handlers by name and it sorts first.
foreach(entry linkquill linkquill-open)
  configure_file("${lq_entry_template_dir}/${entry}.desktop.in" "${lq_entry_staging}/${entry}.desktop" @ONLY)
  file(INSTALL "${lq_entry_staging}/${entry}.desktop" DESTINATION "${lq_datadir}/applications")
endforeach()

# A package's own scripts update the caches of a staged install (DESTDIR) when it is unpacked.
if("$ENV{DESTDIR}" STREQUAL "")
  find_program(LQ_UPDATE_MIME update-mime-database)
  if(LQ_UPDATE_MIME)
    message(STATUS "Updating the MIME database in ${lq_datadir}/mime")
    execute_process(COMMAND "${LQ_UPDATE_MIME}" "${lq_datadir}/mime")
  endif()
  find_program(LQ_UPDATE_DESKTOP update-desktop-database)
  if(LQ_UPDATE_DESKTOP)
    message(STATUS "Updating the desktop database in ${lq_datadir}/applications")
    execute_process(COMMAND "${LQ_UPDATE_DESKTOP}" -q "${lq_datadir}/applications")
  endif()
  # An icon theme cache that exists hides icons newer than itself; one that does not is not
  # needed, so none is made.
  find_program(LQ_UPDATE_ICONS gtk-update-icon-cache)
  if(LQ_UPDATE_ICONS AND EXISTS "${lq_datadir}/icons/hicolor/icon-theme.cache")
    execute_process(COMMAND "${LQ_UPDATE_ICONS}" -q -t "${lq_datadir}/icons/hicolor")
  endif()
endif()
