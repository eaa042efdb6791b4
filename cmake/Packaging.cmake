# Debian package of the desktop program and the command line:
#
#   cmake --build build && (cd build && cpack)     ->  build/morvane_<version>_<arch>.deb
#
# The package's dependencies are found by dpkg-shlibdeps from the programs
# themselves; the Japanese gothic face the windows prefer is recommended, not
# required (the windows fall back to the system's sans-serif).
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "morvane")
set(CPACK_PACKAGE_VENDOR "Morvane")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "Morvane computes the metering section of a single-screw extruder conveying a\n"
  "Newtonian melt: helix angle, drag and pressure flows with their shape\n"
  "correction factors, output rates and the weighted average total strain. It\n"
  "comes as a desktop program (morvane) and a command line (morvane-cli).")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "Morvane developers <dev@morvane.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic")

include(CPack)
