# The Debian package (cpack -G DEB; scripts/package.sh): what the install rules put under the
# prefix /usr, with the run-time dependencies found by dpkg-shlibdeps (Qt 6, giflib, Highway,
# C++ run-time) and those no linker sees: Qt's TIFF writer, a font, and numpy for the Python
# module. The package's own documents (packaging/): the copyright file, the changelog and the
# manual page, which help2man makes from "aberly --help", so that it lists every option.
include(GNUInstallDirs)
set(ABERLY_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/aberly)
set(ABERLY_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# The Debian revision is the one of the changelog's latest entry ("aberly (0.1.0-1) ...").
file(STRINGS ${ABERLY_PACKAGING_DIR}/changelog _entry LIMIT_COUNT 1)
if(NOT _entry MATCHES "^aberly \\(([^)-]+)-([^)]+)\\) ")
    message(FATAL_ERROR "packaging/changelog does not start with an entry \"aberly (<version>-<revision>) ...\"")
endif()
set(ABERLY_DEB_REVISION ${CMAKE_MATCH_2})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ABERLY_PACKAGING_DIR}/changelog)

# Debian's documents are compressed with gzip -9n (the most, without name and time).
set(_doc ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_doc})
add_custom_command(OUTPUT ${_doc}/changelog.Debian.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${ABERLY_PACKAGING_DIR}/changelog ${_doc}/changelog.Debian
    COMMAND gzip -9nf ${_doc}/changelog.Debian
    DEPENDS ${ABERLY_PACKAGING_DIR}/changelog
    VERBATIM)
set(_docs ${_doc}/changelog.Debian.gz)
install(FILES ${ABERLY_PACKAGING_DIR}/copyright ${_doc}/changelog.Debian.gz DESTINATION ${ABERLY_DOC_DIR})
# The lintian tags that don't apply to this package, each with the reason.
install(FILES ${ABERLY_PACKAGING_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME aberly)

# The manual page runs the built program for its --help and --version: headless (the
# command-line modes use the offscreen platform), in the C locale. Not in a sanitizer build,
# whose program is not the one installed.
find_program(ABERLY_HELP2MAN help2man)
if(ABERLY_HELP2MAN AND NOT ABERLY_SANITIZE)
    set(_man_default ON)
else()
    set(_man_default OFF)
endif()
option(ABERLY_MAN_PAGE "Make the manual page aberly.1 with help2man (scripts/deps.sh installs it)"
       ${_man_default})
if(ABERLY_MAN_PAGE)
    if(NOT ABERLY_HELP2MAN)
        message(FATAL_ERROR "help2man makes the manual page: install it (scripts/deps.sh) or "
                            "configure with -DABERLY_MAN_PAGE=OFF")
    endif()
    set(ABERLY_RESOURCES_DIR ${CMAKE_INSTALL_FULL_LIBDIR}/aberly/Resources)
    if(ABERLY_PYTHON)
        set(ABERLY_MAN_PYTHON "[PYTHON]
The Python module \\fBaberly\\fR gives the same curves, 2D views and plots to
scripts: \\fBpython3 \\-c \"import aberly; help(aberly)\"\\fR describes it.")
    else()
        set(ABERLY_MAN_PYTHON "")
    endif()
    configure_file(${ABERLY_PACKAGING_DIR}/aberly.h2m.in ${_doc}/aberly.h2m @ONLY)
    add_custom_command(OUTPUT ${_doc}/aberly.1.gz
        COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
                ${ABERLY_HELP2MAN} --no-info --section=1
                "--name=plot the contrast transfer function of a TEM objective lens"
                --include=${_doc}/aberly.h2m --output=${_doc}/aberly.1 $<TARGET_FILE:aberly>
        COMMAND gzip -9nf ${_doc}/aberly.1
        DEPENDS aberly ${_doc}/aberly.h2m
        VERBATIM)
    list(APPEND _docs ${_doc}/aberly.1.gz)
    install(FILES ${_doc}/aberly.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
add_custom_target(aberly_package_documents ALL DEPENDS ${_docs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME aberly)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ABERLY_DEB_REVISION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Aberly developers <aberly@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# After strip, as dh_strip does: the compilers' version notes (.comment) are of no use installed.
set(CPACK_ABERLY_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianStripComments.cmake)
# The extended description: lines under 80 columns, an empty line between paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Aberly plots the contrast transfer function (CTF) of a transmission
electron microscope's objective lens: the phase and amplitude CTF from C3,
C5, defocus, defocus spread, beam convergence and accelerating voltage, with
the temporal and spatial envelopes alone or multiplied in. An extended model
adds amplitude contrast, the phase shift of a phase plate, a B-factor
envelope and astigmatism.

Graph windows step a parameter at a press of a button, read the curves out
under the cursor, overlay other graphs and measured data, and show the Thon
rings of the power spectrum in a 2D view and, at a ring of beam tilts
around it, in a Zemlin tableau. Plots are saved as PNG, JPEG, TIFF, BMP or
GIF pictures, SVG or PDF drawings or CSV samples, copied and printed;
parameter sets live in .CTF files.

Without a display, the command line draws plots, 2D views and Zemlin
tableaus, writes CSV samples and prints the wavelength, Scherzer defocus,
first zero and information limit: aberly --render, --render2d, --zemlin,
--csv, --info.")
set(ABERLY_DEB_DEPENDS "qt6-image-formats-plugins, fonts-dejavu-core")
if(ABERLY_PYTHON)
    string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "

The Python module aberly gives the same curves, 2D views and plots to
scripts and notebooks, and fits the CTF of micrographs, many at once on
this machine's cores or on a Dask cluster (python3-distributed).")
    # The module is built for one Python version's ABI.
    string(REPLACE "." ";" _py "${ABERLY_PYTHON_VERSION}")
    list(GET _py 0 _major)
    list(GET _py 1 _minor)
    math(EXPR _next "${_minor} + 1")
    string(APPEND ABERLY_DEB_DEPENDS ", python3 (>= ${_major}.${_minor}), "
           "python3 (<< ${_major}.${_next}), python3-numpy")
    # aberly.fit_many(..., client=...) runs on a Dask cluster; without it, on this machine.
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-distributed")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${ABERLY_DEB_DEPENDS}")
include(CPack)
