# Desktop integration, the Debian package and the tests that check both.
# Included from the top-level CMakeLists.txt after the targets and CTest.

set(TALLOWICK_DIST_DIR ${CMAKE_CURRENT_LIST_DIR})

install(FILES ${TALLOWICK_DIST_DIR}/${TALLOWICK_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TALLOWICK_DIST_DIR}/${TALLOWICK_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The tray icon doubles as the 32x32 launcher icon; the vector version
# serves every larger size.
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/resources/background_icon.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
  RENAME ${TALLOWICK_APP_ID}.png)
install(FILES ${TALLOWICK_DIST_DIR}/${TALLOWICK_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Debian keeps manual pages and changelogs compressed with gzip at its best,
# without the name and time stamp that would make each build differ.
function(tallowick_gzip source compressed)
  add_custom_command(OUTPUT ${compressed}
    COMMAND sh -c "gzip -9n <\"$1\" >\"$2\"" sh ${source} ${compressed}
    DEPENDS ${source}
    VERBATIM)
endfunction()
set(TALLOWICK_MANUAL ${CMAKE_BINARY_DIR}/tallowick-calculator.1.gz)
set(TALLOWICK_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
tallowick_gzip(${CMAKE_SOURCE_DIR}/docs/tallowick-calculator.1 ${TALLOWICK_MANUAL})
tallowick_gzip(${TALLOWICK_DIST_DIR}/changelog ${TALLOWICK_CHANGELOG})
add_custom_target(compressed-docs ALL DEPENDS ${TALLOWICK_MANUAL} ${TALLOWICK_CHANGELOG})
install(FILES ${TALLOWICK_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TALLOWICK_DIST_DIR}/copyright ${TALLOWICK_CHANGELOG}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tallowick-calculator)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallowick-calculator)
set(CPACK_PACKAGE_VENDOR Tallowick)
set(CPACK_PACKAGE_CONTACT "Tallowick <support@tallowick.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "pivot point, support and resistance levels for stock traders")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "From a stock's previous trading day's high, low and close, Tallowick
Calculator computes the day's pivot point, the resistance and support
levels around it and the profit spread. A ten-stock table keeps its
symbols across restarts, and prices can be fetched from a quote service.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.tallowick.example)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps turns the executable's linked libraries into Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The self-contained package for systems without QtWebKit, from the same
# build: `cmake --build build --target portable-deb`.
string(REPLACE "\n" "\n " TALLOWICK_PORTABLE_DESCRIPTION " ${CPACK_DEBIAN_PACKAGE_DESCRIPTION}
.
This package carries the Qt 5.15 and QtWebKit libraries the program was
built with, for systems whose archive no longer has QtWebKit.")
configure_file(${TALLOWICK_DIST_DIR}/portable.control.in portable.control @ONLY)
get_target_property(TALLOWICK_XCB_PLUGIN Qt5::QXcbIntegrationPlugin LOCATION)
get_filename_component(TALLOWICK_QT_PLUGINS ${TALLOWICK_XCB_PLUGIN} DIRECTORY)
get_filename_component(TALLOWICK_QT_PLUGINS ${TALLOWICK_QT_PLUGINS} DIRECTORY)
execute_process(COMMAND dpkg --print-architecture
  OUTPUT_VARIABLE TALLOWICK_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
set(TALLOWICK_PORTABLE_DEB
  ${CMAKE_BINARY_DIR}/${CPACK_PACKAGE_NAME}-portable_${PROJECT_VERSION}_${TALLOWICK_DEB_ARCH}.deb)
add_custom_command(OUTPUT ${TALLOWICK_PORTABLE_DEB}
  COMMAND ${TALLOWICK_DIST_DIR}/portable.sh ${CMAKE_BINARY_DIR} ${TALLOWICK_QT_PLUGINS}
          ${CMAKE_BINARY_DIR}/portable.control ${CMAKE_BINARY_DIR}
  DEPENDS tallowick-calculator ${TALLOWICK_MANUAL} ${TALLOWICK_CHANGELOG}
          ${CMAKE_BINARY_DIR}/portable.control
          ${TALLOWICK_DIST_DIR}/copyright
          ${TALLOWICK_DIST_DIR}/portable.lintian-overrides
          ${TALLOWICK_DIST_DIR}/portable.sh
          ${TALLOWICK_DIST_DIR}/portable-launcher.sh
          ${TALLOWICK_DIST_DIR}/systemlibs.sh
          ${TALLOWICK_DIST_DIR}/system-packages.txt
          ${TALLOWICK_DIST_DIR}/${TALLOWICK_APP_ID}.desktop
          ${TALLOWICK_DIST_DIR}/${TALLOWICK_APP_ID}.metainfo.xml
  VERBATIM)
add_custom_target(portable-deb DEPENDS ${TALLOWICK_PORTABLE_DEB})

if(BUILD_TESTING)
  add_test(NAME desktop_entry
    COMMAND desktop-file-validate ${TALLOWICK_DIST_DIR}/${TALLOWICK_APP_ID}.desktop)
  add_test(NAME metainfo
    COMMAND appstreamcli validate --no-net ${TALLOWICK_DIST_DIR}/${TALLOWICK_APP_ID}.metainfo.xml)
  add_test(NAME deb
    COMMAND ${CMAKE_SOURCE_DIR}/tests/isolate.sh ${CMAKE_SOURCE_DIR}/tests/packaging/deb.sh)
  set_tests_properties(deb PROPERTIES
    ENVIRONMENT "CPACK_CONFIG=${CMAKE_BINARY_DIR}/CPackConfig.cmake;APP_ID=${TALLOWICK_APP_ID}"
    TIMEOUT 120)
  # The self-contained package: built (when out of date) and checked here,
  # then installed into minimal Debian 12 and 13 systems that scripts/test.sh
  # prepares before it goes offline (tests/packaging/debian.sh prepare).
  add_test(NAME portable
    COMMAND ${CMAKE_SOURCE_DIR}/tests/isolate.sh ${CMAKE_SOURCE_DIR}/tests/packaging/portable.sh
            ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target portable-deb)
  set_tests_properties(portable PROPERTIES
    ENVIRONMENT "PORTABLE_DEB=${TALLOWICK_PORTABLE_DEB};APP_ID=${TALLOWICK_APP_ID}"
    FIXTURES_SETUP portable_deb
    TIMEOUT 900)
  foreach(system debian12:bookworm debian13:trixie)
    string(REPLACE ":" ";" system ${system})
    list(GET system 0 name)
    list(GET system 1 suite)
    add_test(NAME ${name}
      COMMAND ${CMAKE_SOURCE_DIR}/tests/isolate.sh ${CMAKE_SOURCE_DIR}/tests/packaging/debian.sh
              test ${TALLOWICK_PORTABLE_DEB} ${suite} $<TARGET_FILE:e2e_probe>)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED portable_deb TIMEOUT 900)
    list(APPEND TALLOWICK_SYSTEM_TESTS ${name})
  endforeach()
  set_tests_properties(desktop_entry metainfo deb portable ${TALLOWICK_SYSTEM_TESTS}
    PROPERTIES LABELS packaging)
endif()
