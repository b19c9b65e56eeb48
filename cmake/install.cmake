# What `cmake --install` puts where, and the Debian package made from the
# same install (`cpack -G DEB` in the build directory).
#   bin/                      the programs
#   share/krv/what.sh         the WHAT shell function for scripts
#   share/man/man1, man7      a page for every program, one for the language
#   share/doc/krv/            README, the manual, the behaviour notes, the examples
include(GNUInstallDirs)

set(KRV_PROGRAMS krvscan krvlogic krv copyex copyexs WHAT viewer)
foreach(prog ${KRV_PROGRAMS})
  if(TARGET ${prog})
    install(TARGETS ${prog} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_SOURCE_DIR}/docs/man/${prog}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/docs/man/krv.7 DESTINATION ${CMAKE_INSTALL_MANDIR}/man7)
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
