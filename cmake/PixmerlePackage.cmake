# The Debian package (scripts/package runs CPack on a Release build configured with
# PIXMERLE_SYSTEM_PACKAGE=ON and the prefix /usr).
if(PIXMERLE_SYSTEM_PACKAGE AND NOT PIXMERLE_UPDATE_PUBLIC_KEY STREQUAL "")
  # A package is updated by its package manager; a key would only pretend otherwise.
  message(FATAL_ERROR "A system package build carries no PIXMERLE_UPDATE_PUBLIC_KEY")
endif()

set(PIXMERLE_PACKAGE_MAINTAINER "The Pixmerle developers <packages@pixmerle.example.org>"
  CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pixmerle)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Pixmerle developers")
set(CPACK_PACKAGE_CONTACT "${PIXMERLE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch image resizer with a desktop window and a command line")
set(CPACK_PACKAGE_DESCRIPTION [=[
Pixmerle resizes many image files in one run: add JPEG, PNG, BMP, GIF,
HEIC, AVIF, WebP or TIFF files to the list, choose a size rule
(percentages, exact pixels, or one side with the aspect ratio kept) and an
output folder, and start. Every image is redrawn with a high-quality
bicubic resampler, upright and in sRGB, and written under its own name in
its own format or one chosen for the run; names that already exist in the
output folder are skipped, never replaced.
.
The window is in Simplified Chinese, or in English under a locale of
another language. The package also holds
pixmerle-batch, which runs the same engine from the command line.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PIXMERLE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PIXMERLE_PRODUCT_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Qt finds its dialogs' Chinese texts here at run time; no library links to them. Nautilus
# loads the right-click entry's extension (share/nautilus-python) only through
# nautilus-python.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, python3-nautilus")

if(PIXMERLE_SYSTEM_PACKAGE)
  # Debian asks every package for its copyright and changelog under /usr/share/doc.
  set(doc_dir "${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME}")
  set(changelog "${CMAKE_CURRENT_BINARY_DIR}/package/changelog.gz")
  execute_process(COMMAND date -u -R -d "${PIXMERLE_RELEASE_DATE}"
    OUTPUT_VARIABLE PIXMERLE_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  configure_file(packaging/changelog.in "${CMAKE_CURRENT_BINARY_DIR}/package/changelog" @ONLY)
  add_custom_command(OUTPUT "${changelog}"
    COMMAND gzip -9 -n -c "${CMAKE_CURRENT_BINARY_DIR}/package/changelog" > "${changelog}"
    DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/package/changelog")
  add_custom_target(pixmerle_package_changelog ALL DEPENDS "${changelog}")
  install(FILES packaging/copyright "${changelog}" DESTINATION "${doc_dir}")
endif()

include(CPack)
