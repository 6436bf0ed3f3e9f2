# What `cmake --install` puts where, and the .deb and .tar.gz CPack makes of it
# (./scripts/package). Included from the top-level CMakeLists.txt after the carhop target.
#
# games/carhop                                 the game; finds its content from its own place
# share/carhop/                                the content
# share/applications/<id>.desktop              the menu entry
# share/icons/hicolor/NxN/apps/<id>.png        the icon at every size (tools/gen_icons.sh)
# share/metainfo/<id>.metainfo.xml             for software centres
# share/man/man6/carhop.6.gz                   from the option table --help reads
# share/doc/carhop/copyright, changelog.gz     what the package carries and under which terms
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_out})

# --- man page ---
add_executable(carhop_manpage ${CMAKE_SOURCE_DIR}/tools/manpage.cpp
  ${CMAKE_SOURCE_DIR}/src/app/CommandLine.cpp ${CMAKE_SOURCE_DIR}/src/app/InstallPaths.cpp
  ${CMAKE_SOURCE_DIR}/src/render/RenderQuality.cpp ${CARHOP_BUILD_INFO})
target_include_directories(carhop_manpage PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(carhop_manpage PRIVATE CLI11::CLI11 fmt::fmt)
target_compile_definitions(carhop_manpage PRIVATE ${CARHOP_PATH_DEFINITIONS})
add_dependencies(carhop_manpage carhop_build_info)
add_custom_command(OUTPUT ${packaging_out}/carhop.6 ${packaging_out}/carhop.6.gz
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:carhop_manpage>
    > ${packaging_out}/carhop.6
  COMMAND gzip -9n -c ${packaging_out}/carhop.6 > ${packaging_out}/carhop.6.gz
  DEPENDS carhop_manpage VERBATIM)

# --- desktop entry, metainfo, changelog, copyright ---
configure_file(${CMAKE_SOURCE_DIR}/packaging/carhop.desktop.in
  ${packaging_out}/${CARHOP_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/carhop.metainfo.xml.in
  ${packaging_out}/${CARHOP_APP_ID}.metainfo.xml @ONLY)
add_custom_command(OUTPUT ${packaging_out}/changelog.gz
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${packaging_out}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${packaging_out}/copyright
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/packaging/copyright.py
    ${CMAKE_SOURCE_DIR}/packaging/copyright.in ${packaging_out}/copyright
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/copyright.py ${CMAKE_SOURCE_DIR}/packaging/copyright.in
  VERBATIM)
add_custom_target(carhop_packaging ALL DEPENDS ${packaging_out}/carhop.6.gz
  ${packaging_out}/changelog.gz ${packaging_out}/copyright)

# --- install ---
install(TARGETS carhop RUNTIME DESTINATION ${CARHOP_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${CARHOP_DATADIR})
install(FILES ${packaging_out}/${CARHOP_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging_out}/${CARHOP_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${CARHOP_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/carhop.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${CARHOP_APP_ID}.svg)
install(FILES ${packaging_out}/carhop.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${packaging_out}/copyright ${packaging_out}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/carhop)

# --- packages ---
# Installing is packing only: what it installs is built already (by the build, or by
# ./scripts/package), and the test run packs its own debug build without building the rest.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME carhop)
set(CPACK_PACKAGE_VENDOR "Carhop developers")
set(CPACK_PACKAGE_CONTACT "Carhop developers <carhop@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drive-thru cooking game")
set(CPACK_PACKAGE_DESCRIPTION
  "A customer car drives up to the window: take its order on the order screen,
cook every portion at six counters (donut, wrap, coffee, bakery, chiller and
pizza) by tapping, holding and dragging ingredients, serve it, take the payment
by card or in exact cash change, and spend the coins on new recipes. Fifty
levels, with a lesson the first time at each counter. The mouse stands in for a
finger; a bot can play it headless.")
set(CPACK_PACKAGE_FILE_NAME carhop-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time, not linked, so dpkg-shlibdeps cannot see them: the UI's font, and the GL
# and EGL libraries SDL loads for the window and for offscreen drawing.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libegl1")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The archive holds the same tree as the package's /usr: unpack it anywhere, run games/carhop.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/CPackPerGenerator.cmake)
include(CPack)
