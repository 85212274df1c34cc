# The Debian package (scripts/package): cpack -G DEB in a build configured
# with CMAKE_INSTALL_PREFIX=/usr.

set(CPACK_PACKAGE_NAME ${XINGHE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "星河")
set(CPACK_PACKAGE_CONTACT "星河 developers <dev@xinghe.cn>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "星河 - 财务端: finance client for shops of the 星河 payment service")
set(CPACK_PACKAGE_DESCRIPTION
    "The shop owner or the shop's finance clerk signs in with the shop's account and\n\
works on the shop's bills, staff accounts, coupon records and statistics and\n\
the figures of the shop's WeChat mall, with receipts and .xls exports.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.xinghe.cn/")
# The libraries the program links come from dpkg-shlibdeps; what it loads
# at run time does not show there: the Qt platform plugin for X11 and
# Wayland, a font with Chinese glyphs, and Qt's own words in Chinese.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# adduser: the package's script makes the program's group.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk, hicolor-icon-theme, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

# deploy.ini in /etc is the administrator's: an upgrade keeps their edits
# and only a purge removes it.
set(xinghe_conffiles ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles)
file(WRITE ${xinghe_conffiles} "${CMAKE_INSTALL_FULL_SYSCONFDIR}/xinghe/deploy.ini\n")
# It may hold the database passwords: readable by root and the program's
# group only (share/linux/debian/postinst.in).
set(XINGHE_GROUP xinghe)
set(XINGHE_DEPLOY_INI ${CMAKE_INSTALL_FULL_SYSCONFDIR}/xinghe/deploy.ini)
configure_file(${PROJECT_SOURCE_DIR}/share/linux/debian/postinst.in
    ${CMAKE_CURRENT_BINARY_DIR}/debian/postinst @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${xinghe_conffiles} ${CMAKE_CURRENT_BINARY_DIR}/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian's changelog, compressed as policy asks (no name or time in the
# gzip header, so the package builds the same twice).
set(xinghe_changelog ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian.gz)
add_custom_command(OUTPUT ${xinghe_changelog}
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/share/linux/debian/changelog > ${xinghe_changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/share/linux/debian/changelog)
add_custom_target(xinghe_changelog ALL DEPENDS ${xinghe_changelog})
install(FILES ${xinghe_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
