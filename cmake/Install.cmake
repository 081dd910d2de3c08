# Where `cmake --install` puts things. The host finds its plug-ins from its own location
# (bin/../lib/orlenta/plug_ins), so the tree can be installed under any prefix or DESTDIR.
# The shared libraries are private to the host and the plug-in: they go beside the plug-in
# folder, not into the system's library path, and every binary finds them through its RPATH.
set(ORLENTA_INSTALL_LIBDIR lib/orlenta)
set(ORLENTA_INSTALL_PLUGINDIR ${ORLENTA_INSTALL_LIBDIR}/plug_ins)

set_target_properties(orlenta PROPERTIES INSTALL_RPATH "$ORIGIN/../${ORLENTA_INSTALL_LIBDIR}")
set_target_properties(orlenta_mfc PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(OrlentaPlugin PROPERTIES INSTALL_RPATH "$ORIGIN/..")

install(TARGETS orlenta RUNTIME DESTINATION bin)
install(TARGETS orlenta_win orlenta_mfc LIBRARY DESTINATION ${ORLENTA_INSTALL_LIBDIR}
        NAMELINK_SKIP)
install(TARGETS OrlentaPlugin LIBRARY DESTINATION ${ORLENTA_INSTALL_PLUGINDIR})

# Man pages are installed compressed, as Debian expects them.
set(ORLENTA_MAN_PAGE ${CMAKE_BINARY_DIR}/orlenta.1.gz)
add_custom_command(OUTPUT ${ORLENTA_MAN_PAGE}
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/docs/orlenta.1 > ${ORLENTA_MAN_PAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/orlenta.1 VERBATIM)
add_custom_target(orlenta_man ALL DEPENDS ${ORLENTA_MAN_PAGE})
add_dependencies(orlenta orlenta_man)
install(FILES ${ORLENTA_MAN_PAGE} DESTINATION share/man/man1)

install(FILES packaging/bash-completion/orlenta DESTINATION share/bash-completion/completions)
install(FILES README.md DESTINATION share/doc/orlenta)
