# The Debian package, built by `cpack -G DEB` (scripts/package) from the install rules.
set(CPACK_PACKAGE_NAME orlenta)
set(CPACK_PACKAGE_VENDOR "Orlenta")
set(CPACK_PACKAGE_CONTACT "Orlenta maintainers <orlenta@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "extract the raster images of PDF pages to TIFF or PSD files")
set(CPACK_PACKAGE_DESCRIPTION
    "Orlenta writes each raster image of a PDF page as a TIFF 6.0 or PSD file in the image's\n\
own colour model, without resampling, with its effective resolution recorded and an\n\
optional embedded thumbnail. The package holds the orlenta command and its plug-in.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The run-time libraries come from dpkg-shlibdeps; our own private ones it finds in lib/orlenta.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/platform/win ${CMAKE_BINARY_DIR}/platform/mfc)
# The plug-in's dialogs draw with this font (the window-system stand-in asks fontconfig).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

include(CPack)
