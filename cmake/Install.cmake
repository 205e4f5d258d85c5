# What `cmake --install` puts under the prefix, and the Debian package made from it (cpack -G DEB):
#   bin/sixths, bin/sixths-devserver, bin/sixths_simulate (beside sixths, which execs it)
#   share/sixths/config/       the settings and the files they name (Settings::DefaultFile finds them)
#   share/applications/sixths.desktop, share/icons/hicolor/scalable/apps/sixths.svg
#   share/doc/sixths/          where the assets come from
include(GNUInstallDirs)

foreach(program sixths sixths-devserver sixths_simulate)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# The program looks for share/sixths/config beside its bin folder; keep the two in step.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/config/ DESTINATION ${CMAKE_INSTALL_DATADIR}/sixths/config)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/sixths.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/sixths.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/assets/LICENSES.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME sixths)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pie-slice ring puzzle")
set(CPACK_PACKAGE_DESCRIPTION "Six round slots sit in a ring; each turn offers one pie-slice piece, and you choose the slot it drops into. A full slot clears with its two neighbours.")
set(CPACK_PACKAGE_CONTACT "sixths maintainers <maintainers@sixths.invalid>")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Libraries the programs link come from dpkg-shlibdeps; what they open at run time is named here:
# the mixer (sound), libcurl (HTTP), libcrypto (digests and ciphers) and the font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0, libcurl4, libssl3, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
include(CPack)
