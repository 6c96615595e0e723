# The Debian package: its version, its documentation, the AppStream metadata
# that names the release, and CPack's settings.

# The package's version is not the program's: the program's version fields stay
# the project's (app/program_version.h.in), but every package built with other
# addresses, or otherwise for machines that already have one, needs a higher
# version than the last, or the package manager keeps the old one as "already
# the newest". A Debian revision is allowed ("1.0.0.1-2").
set(VANTELO_PACKAGE_VERSION "${PROJECT_VERSION}" CACHE STRING
    "Version of the Debian package and of the AppStream release; raise it for every package that changes an address")
if(NOT VANTELO_PACKAGE_VERSION MATCHES "^[0-9][A-Za-z0-9.+~]*(-[A-Za-z0-9.+~]+)?$")
  message(FATAL_ERROR "VANTELO_PACKAGE_VERSION \"${VANTELO_PACKAGE_VERSION}\" is not a Debian version "
                      "(digits first, then letters, digits, . + ~, and at most one -REVISION)")
endif()
# Empty: the content server publishes the screenshot at a fixed name.
set(VANTELO_SCREENSHOT_ADDRESS "" CACHE STRING
    "Address of the screenshot the software centres show; empty for <content base address>/vantelo-screenshot.png")
set(vantelo_screenshot "${VANTELO_SCREENSHOT_ADDRESS}")
if(vantelo_screenshot STREQUAL "")
  set(vantelo_screenshot "${VANTELO_CONTENT_BASE_ADDRESS}/vantelo-screenshot.png")
endif()

# The release date, the same for every build of the same sources:
# SOURCE_DATE_EPOCH when it is set, else the last commit's, else today.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE vantelo_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                    RESULT_VARIABLE vantelo_git_result)
    if(vantelo_git_result EQUAL 0 AND vantelo_commit_time MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} ${vantelo_commit_time})
      set(vantelo_date_from_git TRUE)
    endif()
  endif()
endif()
string(TIMESTAMP VANTELO_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP VANTELO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
if(vantelo_date_from_git)
  unset(ENV{SOURCE_DATE_EPOCH})
endif()

# Who answers for the package (its Maintainer field, its changelog's signature)
# and where users reach the makers (the copyright file's Upstream-Contact).
# The defaults are the test build's: a release names real ones, and
# scripts/package refuses a .example or loopback one there.
set(VANTELO_PACKAGE_MAINTAINER "VanteloPemrik版 <launcher@vantelo.example>" CACHE STRING
    "Maintainer of the Debian package: NAME <E-MAIL>")
set(VANTELO_PACKAGE_CONTACT "" CACHE STRING
    "Upstream-Contact of the copyright file: an e-mail, NAME <E-MAIL> or a web address; empty for the maintainer")
if(NOT VANTELO_PACKAGE_MAINTAINER MATCHES "^[^<>,\n]*[^<>, \n] <[^<>@ \n]+@[^<>@ \n]+>$")
  message(FATAL_ERROR "VANTELO_PACKAGE_MAINTAINER \"${VANTELO_PACKAGE_MAINTAINER}\" is not NAME <E-MAIL> "
                      "(one line, no comma in the name)")
endif()
set(vantelo_package_contact "${VANTELO_PACKAGE_CONTACT}")
if(vantelo_package_contact STREQUAL "")
  set(vantelo_package_contact "${VANTELO_PACKAGE_MAINTAINER}")
elseif(vantelo_package_contact MATCHES "\n")
  message(FATAL_ERROR "VANTELO_PACKAGE_CONTACT is one line")
endif()

# The metainfo names the release and carries the service's addresses. The
# addresses go into XML as text.
function(vantelo_xml_text out value)
  string(REPLACE "&" "&amp;" value "${value}")
  string(REPLACE "<" "&lt;" value "${value}")
  string(REPLACE ">" "&gt;" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
vantelo_xml_text(VANTELO_HOMEPAGE_XML "${VANTELO_CONTENT_BASE_ADDRESS}")
vantelo_xml_text(VANTELO_SCREENSHOT_XML "${vantelo_screenshot}")
vantelo_xml_text(VANTELO_PACKAGE_VERSION_XML "${VANTELO_PACKAGE_VERSION}")
configure_file(${CMAKE_SOURCE_DIR}/resources/${VANTELO_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/${VANTELO_APP_ID}.metainfo.xml @ONLY)

# /usr/share/doc/vantelo: the copyright file, which names the contact, and the
# changelog with one entry, this package's, compressed as Debian asks:
# changelog.gz for a version of our own ("1.0.0.1"), changelog.Debian.gz for
# one with a Debian revision. And the manual page, which names the addresses
# this build carries.
if(VANTELO_PACKAGE_VERSION MATCHES "^(.*)-([^-]+)$")
  set(vantelo_upstream_version ${CMAKE_MATCH_1})
  set(vantelo_debian_revision ${CMAKE_MATCH_2})
  set(vantelo_changelog changelog.Debian.gz)
else()
  set(vantelo_upstream_version ${VANTELO_PACKAGE_VERSION})
  set(vantelo_debian_revision "")
  set(vantelo_changelog changelog.gz)
endif()
set(vantelo_doc_dir ${CMAKE_BINARY_DIR}/packaging)
find_program(VANTELO_GZIP gzip REQUIRED)
# vantelo_configure_gzipped(TEMPLATE OUTPUT): the template filled in and
# compressed without a name or a time stamp, so that the same sources give the
# same bytes.
function(vantelo_configure_gzipped template output)
  get_filename_component(plain ${output} NAME_WLE)
  configure_file(${template} ${vantelo_doc_dir}/${plain} @ONLY)
  execute_process(COMMAND ${VANTELO_GZIP} -9nc INPUT_FILE ${vantelo_doc_dir}/${plain}
                  OUTPUT_FILE ${vantelo_doc_dir}/${output} COMMAND_ERROR_IS_FATAL ANY)
endfunction()
file(REMOVE ${vantelo_doc_dir}/changelog.gz ${vantelo_doc_dir}/changelog.Debian.gz)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${vantelo_doc_dir}/copyright @ONLY)
vantelo_configure_gzipped(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${vantelo_changelog})
vantelo_configure_gzipped(${CMAKE_SOURCE_DIR}/packaging/vantelo.1.in vantelo.1.gz)
vantelo_configure_gzipped(${CMAKE_SOURCE_DIR}/packaging/vantelo-check.1.in vantelo-check.1.gz)
set(vantelo_doc_permissions PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${vantelo_doc_dir}/copyright ${vantelo_doc_dir}/${vantelo_changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantelo ${vantelo_doc_permissions})
install(FILES ${vantelo_doc_dir}/vantelo.1.gz ${vantelo_doc_dir}/vantelo-check.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 ${vantelo_doc_permissions})

set(CPACK_PACKAGE_NAME vantelo)
set(CPACK_PACKAGE_VERSION ${vantelo_upstream_version})
set(CPACK_DEBIAN_PACKAGE_VERSION ${vantelo_upstream_version})
set(CPACK_DEBIAN_PACKAGE_RELEASE "${vantelo_debian_revision}")
set(CPACK_PACKAGE_CONTACT "${vantelo_package_contact}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANTELO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Film and TV launcher for the Vantelo service (VanteloPemrik版)")
set(CPACK_PACKAGE_DESCRIPTION
    "The Vantelo service's home page in a window of its own, with link buttons\nthat the service names afresh every night and buttons that open more\nresources and the partner forum in the default web browser.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VANTELO_CONTENT_BASE_ADDRESS}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Directories in the package are 755 whatever the umask of the one who builds it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The pages' sandbox: bubblewrap, and the D-Bus proxy the engine puts in it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "bubblewrap, xdg-dbus-proxy")
# Film and TV video, Chinese text, and the private X server vantelo-check
# lays the captions out on.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-libav, gstreamer1.0-pulseaudio, fonts-noto-cjk | fonts-wqy-zenhei, xvfb")
include(CPack)
