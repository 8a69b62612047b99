# Installation in the standard places of a Linux desktop, and a Debian
# package of it (cpack -G DEB, or make package).
include(GNUInstallDirs)

set(KUSABI_APP_ID io.github.zelkaro.kusabi)
target_compile_definitions(kusabi PRIVATE KUSABI_APP_ID="${KUSABI_APP_ID}")
install(TARGETS kusabi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/${KUSABI_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${KUSABI_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/${KUSABI_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kusabi)
set(CPACK_PACKAGE_VENDOR Zelkaro)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "angles of a dart, a geometry lesson")
set(CPACK_PACKAGE_DESCRIPTION "A teaching program for school geometry: drag the apex or the dent of a
dart and see that the angle at the dent is the sum of the other three.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER Zelkaro)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# The libraries the binary links come from dpkg-shlibdeps; what it loads
# by name at run time is listed here: the Japanese faces and Qt's Japanese
# dialog texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho, qt6-translations-l10n")
# Without it Qt runs through XWayland on a Wayland desktop.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
