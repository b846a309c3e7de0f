# The Debian package: `cpack -G DEB` in a build directory (scripts/package
# does it) makes tallywhirl_VERSION-RELEASE_ARCH.deb of the install step's
# /usr layout, with the configuration as a conffile under /etc/tallywhirl.

set(TW_PACKAGE_MAINTAINER "The Tallywhirl project contributors <tallywhirl@quorvane.example>"
    CACHE STRING "Maintainer field of the Debian package")
set(TW_PACKAGE_RELEASE 1 CACHE STRING "Debian revision of the package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallywhirl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TW_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "web-server log analyzer writing one HTML report per run")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The install step chooses its layout by the prefix it is given, so the
# package must install with the prefix /usr itself and DESTDIR for its
# staging folder, not with a prefix below the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TW_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TALLYWHIRL_MAKER_SITE_URL}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tallywhirl reads a site's access logs for a range of days and writes one
HTML report: top URLs, referrers, search phrases, browsers, bad URLs,
visitor domains and daily, weekly and hourly charts. It runs as a CGI
program behind a web server, with password-checked accounts, and from a
shell.")
# dpkg-shlibdeps names the package of every shared library the program
# links (libc6, libcrypt1, zlib1g and whatever a later library adds).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/cmake/debian/conffiles
    ${PROJECT_SOURCE_DIR}/cmake/debian/postinst
    ${PROJECT_SOURCE_DIR}/cmake/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
