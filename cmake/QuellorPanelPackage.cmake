# The OpenGL panel as a library for other programs: its static archives, the
# public headers of the panel and of the layers under it, and a CMake package
# configuration. Another project does
#   find_package(QuellorPanel CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE QuellorPanel::QuellorPanel)
#
# Static archives: the layers are C++ classes with inline members and no
# stable binary interface, so a shared library would need a soname policy and
# a runtime package of its own for little gain. The exported targets carry the
# link interface (X11, GL, GLU, FreeType, fontconfig, CUPS, cairo), which the
# package configuration finds again on the consumer's machine.
include(CMakePackageConfigHelpers)

set(QUELLOR_PANEL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/quellor-panel)
set(QUELLOR_PANEL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/quellor-panel)
set(QUELLOR_PANEL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/QuellorPanel)

# The panel and every library it links, bottom layer last.
set(QUELLOR_PANEL_TARGETS
  Openglpanel bmp_texture
  platform_printers platform_vcl vcl_graphics vcl_bmp vcl_surface vcl_files
  platform_win win_text
)
# Archives that go into other programs' shared objects too.
set_target_properties(${QUELLOR_PANEL_TARGETS} PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The one target a consumer links.
add_library(QuellorPanel INTERFACE)
target_link_libraries(QuellorPanel INTERFACE Openglpanel)
if(QUELLOR_SANITIZE)
  # Archives built with the sanitizers need their run-time libraries.
  target_link_options(QuellorPanel INTERFACE $<INSTALL_INTERFACE:-fsanitize=address,undefined>)
endif()

install(TARGETS QuellorPanel ${QUELLOR_PANEL_TARGETS}
  EXPORT QuellorPanelTargets
  ARCHIVE DESTINATION ${QUELLOR_PANEL_LIBDIR} COMPONENT dev
  INCLUDES DESTINATION ${QUELLOR_PANEL_INCLUDEDIR})

# Public headers, in the layout their #include lines expect: the component
# layer's and the panel's by bare name, the window layer's under win/. The
# window layer's internals (X11 and FreeType records, fault hooks) stay out.
set(vcl ${PROJECT_SOURCE_DIR}/src/platform/vcl)
set(win ${PROJECT_SOURCE_DIR}/src/platform/win)
set(panel ${PROJECT_SOURCE_DIR}/src/Openglpanel)
install(FILES
  ${panel}/Openglpanel.h ${panel}/BMPTexture.h
  ${vcl}/BitmapDib.h ${vcl}/BmpFormat.h ${vcl}/BmpReader.h ${vcl}/BmpWriter.h ${vcl}/Classes.h
  ${vcl}/Controls.h ${vcl}/Desktop.h ${vcl}/Files.h ${vcl}/FormDef.h ${vcl}/Forms.h ${vcl}/Graphics.h
  ${vcl}/MessageDialog.h ${vcl}/PixelSurface.h ${vcl}/Printers.h ${vcl}/PropHelpers.h
  ${vcl}/SurfaceCanvas.h ${vcl}/SysUtils.h ${vcl}/TextDrawing.h ${vcl}/TextRender.h
  ${vcl}/WindowBackend.h ${vcl}/WindowClient.h
  DESTINATION ${QUELLOR_PANEL_INCLUDEDIR} COMPONENT dev)
install(FILES
  ${win}/dib.h ${win}/display_lost.h ${win}/error.h ${win}/font.h ${win}/fpu.h ${win}/gdi.h ${win}/text.h ${win}/types.h
  ${win}/wgl.h ${win}/wgl_font.h ${win}/win.h ${win}/window.h
  DESTINATION ${QUELLOR_PANEL_INCLUDEDIR}/win COMPONENT dev)

install(EXPORT QuellorPanelTargets
  NAMESPACE QuellorPanel::
  DESTINATION ${QUELLOR_PANEL_CMAKEDIR}
  COMPONENT dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QuellorPanelConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/QuellorPanelConfig.cmake
  INSTALL_DESTINATION ${QUELLOR_PANEL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/QuellorPanelConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/QuellorPanelConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/QuellorPanelConfigVersion.cmake
  DESTINATION ${QUELLOR_PANEL_CMAKEDIR}
  COMPONENT dev)
