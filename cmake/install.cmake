# What `cmake --install` puts where, and the Debian package made from the
# same install (`cpack -G DEB` in the build directory).
#   bin/                      the programs
#   share/krv/what.sh         the WHAT shell function for scripts
#   share/man/man1, man7      a page for every program, one for the language
#   share/doc/krv/            README, the manual, the behaviour notes, the examples
include(GNUInstallDirs)

# Man pages are installed compressed, as the system's own are: gzip -9n
# keeps no name or time stamp, so a page compresses to the same bytes on
# every build.
find_program(KRV_GZIP gzip REQUIRED)
set(KRV_MAN_PAGES)
function(krv_man_page page section)
  set(out ${CMAKE_BINARY_DIR}/man/${page}.${section}.gz)
  set(in ${CMAKE_SOURCE_DIR}/docs/man/${page}.${section})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${KRV_GZIP} -9nc ${in} > ${out}
    DEPENDS ${in} VERBATIM)
  set(KRV_MAN_PAGES ${KRV_MAN_PAGES} ${out} PARENT_SCOPE)
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

set(KRV_PROGRAMS krvscan krvlogic krv copyex copyexs WHAT viewer)
foreach(prog ${KRV_PROGRAMS})
  install(TARGETS ${prog} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  krv_man_page(${prog} 1)
endforeach()
krv_man_page(krv 7)
add_custom_target(krv_man ALL DEPENDS ${KRV_MAN_PAGES})
install(FILES ${CMAKE_SOURCE_DIR}/tools/what.sh DESTINATION ${CMAKE_INSTALL_DATADIR}/krv)

set(KRV_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/krv)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${KRV_DOCDIR})
file(GLOB KRV_DOCS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${KRV_DOCS} DESTINATION ${KRV_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${KRV_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME krv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KRV developers <krv@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "structured-programming front end for RPG II")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "KRV turns RPG II written with block statements (IF, SELECT, LOOP, DO),\nfree-form operations, macros and copy members into plain fixed-column\nRPG II. Also the member library loaders, WHAT for shell scripts and a\nfull-screen text viewer.")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
