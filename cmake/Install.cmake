# What `cmake --install` puts where (prefix /usr/local by default; ~/.local for one user):
#   bin/                           linkquill, lqhost, lqdesign, lqregsvr, lqsound
#   lib/linkquill/                 the platform libraries and the control libraries, which
#                                  register themselves for the user when linkquill first starts
#   share/applications/            linkquill.desktop (the editor) and linkquill-open.desktop
#                                  (the default handler of Internet shortcuts: opens the link)
#   share/icons/hicolor/NxN/apps/  the program's icon
#   share/mime/packages/           the *.url file type, for databases that lack it
# Included last, when every target exists.

install(TARGETS linkquill lqhost lqdesign lqregsvr RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The user's menu sounds are chosen with it.
if(TARGET lqsound)
  install(TARGETS lqsound RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Only the modules built as shared libraries need to be there.
foreach(module lq_core lq_gdi lq_user lq_display lq_codecs lq_ole lq_shell lq_registry lq_net
               lq_sound lq_forms lq_hosting)
  if(TARGET ${module})
    get_target_property(type ${module} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      install(TARGETS ${module} LIBRARY DESTINATION ${LQ_INSTALL_PKGLIBDIR})
    endif()
  endif()
endforeach()
foreach(library clearpane hoverpad)
  if(TARGET ${library})
    install(TARGETS ${library} LIBRARY DESTINATION ${LQ_INSTALL_PKGLIBDIR})
  endif()
endforeach()

foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/editor/resources/icons/linkquill-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME linkquill.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/desktop/linkquill-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME linkquill.xml)

# The desktop entry names the installed program by its full path (a ~/.local/bin is not always
# on the desktop's PATH). The prefix is only known at install time (`cmake --install --prefix`).
install(CODE "
  set(lq_bindir \"${CMAKE_INSTALL_BINDIR}\")
  if(NOT IS_ABSOLUTE \"\${lq_bindir}\")
    set(lq_bindir \"\${CMAKE_INSTALL_PREFIX}/\${lq_bindir}\")
  endif()
  set(lq_datadir \"${CMAKE_INSTALL_DATADIR}\")
  if(NOT IS_ABSOLUTE \"\${lq_datadir}\")
    set(lq_datadir \"\${CMAKE_INSTALL_PREFIX}/\${lq_datadir}\")
  endif()
  set(lq_entry_template_dir \"${PROJECT_SOURCE_DIR}/desktop\")
  set(lq_entry_staging \"${PROJECT_BINARY_DIR}/desktop-entry\")
")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallDesktop.cmake)
