# Debian packages, made by CPack (`make package` in a build folder):
#   quellor              the three programs, the desktop entry, icons,
#                        AppStream metadata and manual pages
#   libquellorpanel-dev  the OpenGL panel as a static library for other
#                        programs, with its headers and CMake package
# The programs' run-time dependencies are found by dpkg-shlibdeps.
set(QUELLOR_CONTACT "Quellor developers <quellor@example.org>" CACHE STRING
    "Maintainer of the Debian packages, as Name <address>")
set(QUELLOR_SOURCE_PACKAGE quellor)
set(QUELLOR_DEV_PACKAGE libquellorpanel-dev)

# Each package's copyright and change log, where Debian keeps them.
execute_process(COMMAND date -u -R -d "${QUELLOR_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE QUELLOR_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_DEBIAN_PACKAGE_NAME ${QUELLOR_SOURCE_PACKAGE})
set(CPACK_PACKAGE_CONTACT ${QUELLOR_CONTACT})
configure_file(${PROJECT_SOURCE_DIR}/dist/debian/changelog.in ${PROJECT_BINARY_DIR}/dist/changelog @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/dist/changelog.gz
  COMMAND ${GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/dist/changelog > ${PROJECT_BINARY_DIR}/dist/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/dist/changelog
  COMMENT "Compressing the change log")
add_custom_target(changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/dist/changelog.gz)
foreach(component_package runtime:quellor dev:${QUELLOR_DEV_PACKAGE})
  string(REPLACE ":" ";" component_package ${component_package})
  list(GET component_package 0 component)
  list(GET component_package 1 package)
  install(FILES ${PROJECT_SOURCE_DIR}/dist/debian/copyright ${PROJECT_BINARY_DIR}/dist/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quellor)
set(CPACK_PACKAGE_VENDOR "The Quellor developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE ${QUELLOR_SOURCE_PACKAGE})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME quellor)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION science)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
"set inversion by interval analysis on a robot arm
Quellor shows set inversion by interval analysis (SIVIA) on a two-link
robot arm under a ceiling. It paves the plane of the arm's joint angles
into boxes proved feasible, proved infeasible or left undecided, and an
OpenGL view draws the arm in the configuration under the mouse.
.
The package also holds quellor-pave, which writes the paving to a picture
or a table without a display, and quellor-panel-demo, the OpenGL panel
used by a program of its own.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${QUELLOR_DEV_PACKAGE})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_ARCHITECTURE_DEPENDENT ON)
# A static library needs the development files of what it links, which no
# shared-library scan can find: they are named here.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
    "libx11-dev, libgl-dev, libglu1-mesa-dev, libfreetype-dev, libfontconfig-dev, libcups2-dev, libcairo2-dev, pkgconf | pkg-config")
set(CPACK_COMPONENT_DEV_DESCRIPTION
"OpenGL panel control of Quellor (development files)
The OpenGL panel of Quellor as a static library, with the small windowing
and component layer under it (X11, GLX, FreeType, fontconfig, CUPS and
cairo), its C++20 headers and a CMake package configuration: a program
links the target QuellorPanel::QuellorPanel and places the panel on a form
of its own.")

include(CPack)
