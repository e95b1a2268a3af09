# The portable event package: `cmake --build <build> --target package` makes
# prizedraw-<version>-linux-x86_64.tar.gz, or prizedraw-<version>-windows-x64.zip in the
# Windows build. Its one folder is an event folder as it stands: the program, an empty photo
# folder, a background picture and the operator guide; on Linux a launcher and the icon, on Windows every DLL the
# program needs (no installer, no registry: the folder runs wherever it is unpacked).
install(TARGETS prizedraw RUNTIME DESTINATION .)
install(DIRECTORY DESTINATION photo)
# A festive background, so that the first start looks like an event and not a bare screen.
install(FILES ${CMAKE_SOURCE_DIR}/app/resources/底图.jpg DESTINATION .)
# The look a new event starts from (a portrait photo frame, a subtitle of its own): copied to
# the settings file at the first start, and never in its place, so that unpacking a newer
# package over an event folder keeps the event's settings.
install(FILES ${CMAKE_SOURCE_DIR}/app/resources/默认配置.a DESTINATION .)
install(FILES
  ${CMAKE_SOURCE_DIR}/docs/操作指南.md
  ${CMAKE_SOURCE_DIR}/docs/operator-guide.md
  DESTINATION guide)
# The pictures the guides show, and no other: the screenshots of every screen size tried are
# for the project's pages (they would make the package twice its size).
set(guides ${CMAKE_SOURCE_DIR}/docs/操作指南.md ${CMAKE_SOURCE_DIR}/docs/operator-guide.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${guides})
set(guide_pictures)
foreach(guide IN LISTS guides)
  file(READ ${guide} text)
  string(REGEX MATCHALL "screenshots/[^)\n]+\\.png" shown "${text}")
  list(APPEND guide_pictures ${shown})
endforeach()
list(REMOVE_DUPLICATES guide_pictures)
list(TRANSFORM guide_pictures PREPEND ${CMAKE_SOURCE_DIR}/docs/)
install(FILES ${guide_pictures} DESTINATION guide/screenshots)

if(WIN32)
  set(qt_bin "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
  set(qt_plugins "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")
  install(FILES
    ${qt_bin}/Qt6Core.dll ${qt_bin}/Qt6Gui.dll ${qt_bin}/Qt6Widgets.dll
    # The MinGW-w64 run-time, as Qt was built with it.
    ${qt_bin}/libgcc_s_seh-1.dll ${qt_bin}/libstdc++-6.dll ${qt_bin}/libwinpthread-1.dll
    ${PRIZEDRAW_DEPS_PREFIX}/bin/SDL2.dll ${PRIZEDRAW_DEPS_PREFIX}/bin/SDL2_mixer.dll
    ${PRIZEDRAW_DEPS_PREFIX}/bin/libzip.dll ${PRIZEDRAW_DEPS_PREFIX}/bin/libxlsxwriter.dll
    ${PRIZEDRAW_DEPS_PREFIX}/bin/zlib1.dll
    # The draw's hashes and its QR codes (OpenSSL's libssl is built beside libcrypto, unused).
    ${PRIZEDRAW_DEPS_PREFIX}/bin/libcrypto-3-x64.dll ${PRIZEDRAW_DEPS_PREFIX}/bin/libqrencode.dll
    DESTINATION .)
  install(FILES ${qt_plugins}/platforms/qwindows.dll DESTINATION platforms)
  install(FILES ${qt_plugins}/styles/qwindowsvistastyle.dll DESTINATION styles)
  # Photos are JPEG; the background and prize pictures may also be GIF or icons (PNG and BMP
  # are read by Qt itself).
  install(FILES ${qt_plugins}/imageformats/qjpeg.dll ${qt_plugins}/imageformats/qgif.dll
    ${qt_plugins}/imageformats/qico.dll DESTINATION imageformats)
  # The DLLs come with their symbols (libstdc++ alone is 23 MB): stripped, the zip is 26 MB
  # rather than 36.
  install(CODE "
    file(GLOB_RECURSE dlls \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\")
    foreach(dll IN LISTS dlls)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${dll}\")
    endforeach()")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME prizedraw-${PROJECT_VERSION}-windows-x64)
else()
  install(FILES
    ${CMAKE_SOURCE_DIR}/app/resources/prizedraw.desktop
    ${CMAKE_SOURCE_DIR}/app/resources/prizedraw.png
    ${CMAKE_SOURCE_DIR}/app/resources/prizedraw.svg
    DESTINATION .)
  install(PROGRAMS ${CMAKE_SOURCE_DIR}/app/resources/add-to-menu.sh DESTINATION .)
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_FILE_NAME prizedraw-${PROJECT_VERSION}-linux-x86_64)
endif()

set(CPACK_PACKAGE_NAME prizedraw)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
