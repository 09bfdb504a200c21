# Installing Quellmark as a desktop application (cmake --install) and packing it as a .deb
# (make package). The binaries go to bin/ (see src/CMakeLists.txt); the rest where the
# freedesktop conventions look for it.
include(GNUInstallDirs)

set(QM_DIST_DIR ${PROJECT_SOURCE_DIR}/dist/linux)
set(QM_APP_ID com.quellmark.desktop)

if(QM_BUILD_UI)
  install(FILES ${QM_DIST_DIR}/${QM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(${QM_DIST_DIR}/${QM_APP_ID}.metainfo.xml ${CMAKE_BINARY_DIR}/dist/${QM_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/dist/${QM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${QM_DIST_DIR}/icons/${QM_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 24 32 48 64 128 256 512)
    install(FILES ${QM_DIST_DIR}/icons/png/${size}x${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${QM_APP_ID}.png)
  endforeach()
endif()
# The man page names the version that installs it.
configure_file(${QM_DIST_DIR}/quellmark-cli.1 ${CMAKE_BINARY_DIR}/dist/quellmark-cli.1 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/quellmark-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# make package: a .deb whose dependencies dpkg-shlibdeps reads off the libraries the binaries link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quellmark)
set(CPACK_PACKAGE_VENDOR Quellmark)
set(CPACK_PACKAGE_CONTACT "Quellmark <support@quellmark.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Trading discipline journal and risk referee")
set(CPACK_PACKAGE_DESCRIPTION
    "Quellmark is a local-first trading journal for one trader: it sizes each planned trade, checks it\n"
    "against the trading plan and the account's loss limits, answers whether it is safe to trade now\n"
    "and reviews the past with a trade log, charts, period reviews and printable reports. quellmark-cli\n"
    "gives scripts the same engine without the window. Everything stays on the computer.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quellmark.app)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the linked libraries: Qt's platform plugins draw the window, and the trading-day clock
# reads the system's time-zone database.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tzdata")
if(QM_BUILD_UI)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-qpa-plugins")
endif()
include(CPack)
