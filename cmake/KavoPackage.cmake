# The Debian package, built by CPack from the install rules:
#   cmake --build build --target package     (or: cd build && cpack -G DEB)
# gives build/kavo-programmer_<version>_<arch>.deb. Its dependencies on the runtime
# libraries (Qt 6, pugixml, the C++ runtime) are computed from the programs by
# dpkg-shlibdeps, so the package needs dpkg-dev to be built.

set(KAVO_PACKAGE_MAINTAINER "kavo-programmer developers <kavo-programmer@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavo-programmer)
set(CPACK_PACKAGE_VENDOR "kavo-programmer developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KAVO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programmer for Kavelin DECT emergency-call handsets")
# The extended description; CPack indents its lines and marks the empty one with ".".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A service technician puts a wearable Kavelin DECT alarm handset into its
USB-serial programming cradle; kavo-programmer finds the cradle, wakes and
identifies the handset, reads all its settings into one window, and writes
changed settings back. It saves and loads configuration files and applies
templates to many handsets in turn, keeps a trace and log file of the
conversation, and speaks German, English, Russian, Spanish, French and
Italian.

The package also holds kavo-cli, for batch programming from a shell, and
kavo-handset-sim, a simulated handset for training and for trying the tool
without a cradle. A udev rule gives the cradle's port to the group dialout
and keeps ModemManager away from it.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KAVO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The help opens in the desktop's browser through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# Owner root, and the modes Debian expects, whoever builds the package.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/data/package/postinst
    ${PROJECT_SOURCE_DIR}/data/package/postrm)

include(CPack)
