# The Debian package (cpack -G DEB; scripts/package.sh): what the install rules put under the
# prefix /usr, with the run-time dependencies found by dpkg-shlibdeps (Qt 6, giflib, C++
# run-time) and those no linker sees: Qt's TIFF writer, a font, and numpy for the Python module.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME aberly)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Aberly developers <aberly@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Aberly plots the phase and amplitude CTF of a TEM objective lens from C3, C5, defocus,
defocus spread, beam convergence and accelerating voltage, with the temporal and spatial
envelopes. It reads and writes .CTF parameter files, saves plots as pictures, SVG, PDF or CSV,
and has a command line (aberly --render, --csv, --info).")
set(ABERLY_DEB_DEPENDS "qt6-image-formats-plugins, fonts-dejavu-core")
if(ABERLY_PYTHON)
    string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "
The Python module aberly gives the same curves and plots to scripts and notebooks.")
    # The module is built for one Python version's ABI.
    string(REPLACE "." ";" _py "${ABERLY_PYTHON_VERSION}")
    list(GET _py 0 _major)
    list(GET _py 1 _minor)
    math(EXPR _next "${_minor} + 1")
    string(APPEND ABERLY_DEB_DEPENDS ", python3 (>= ${_major}.${_minor}), "
           "python3 (<< ${_major}.${_next}), python3-numpy")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${ABERLY_DEB_DEPENDS}")
include(CPack)
