# Installation: the program where a CGI directory expects it, the Report
# Request Form with the images the pages refer to, the configuration, its
# example, the networks file, the manual page and the documents. Two
# layouts, chosen by the install prefix:
#
#   --prefix /usr (a distribution's)     any other prefix (/opt/tallywhirl)
#   lib/cgi-bin/tallywhirl               cgi-bin/tallywhirl
#   lib/cgi-bin/tallywhirl.conf, a link  cgi-bin/tallywhirl.conf
#     to /etc/tallywhirl/tallywhirl.conf
#   /etc/tallywhirl/tallywhirl.conf.example
#                                        cgi-bin/tallywhirl.conf.example
#   share/tallywhirl/htdocs/             htdocs/tallywhirl/
#   /var/log/tallywhirl/                 var/log/tallywhirl/
#   share/tallywhirl/Networks, Robots and AgentRules, share/man/man1/tallywhirl.1,
#   share/doc/tallywhirl/ (install.md, NEWS, LICENSE) in both.
#
# The program reads its configuration from its working directory, which a
# web server sets to the program's directory: hence the configuration, or a
# link to it, beside the program.
#
# The places are settled when installing, not when configuring, because
# `cmake --install --prefix` may name another prefix than the configured
# one; cmake/install_files.cmake does the installing.

include(GNUInstallDirs)

# Earlier builds cached the program's and the form's directories as
# TW_INSTALL_CGIDIR and TW_INSTALL_HTDOCSDIR with fixed defaults; a build
# directory that still held them would put the /opt layout below /usr.
unset(TW_INSTALL_CGIDIR CACHE)
unset(TW_INSTALL_HTDOCSDIR CACHE)

set(TW_INSTALL_CGI_DIR "" CACHE STRING
    "Directory of the program, relative to the install prefix or absolute; empty: lib/cgi-bin for the prefix /usr, cgi-bin for any other")
set(TW_INSTALL_HTDOCS_DIR "" CACHE STRING
    "Directory of the form and images, relative to the install prefix or absolute; empty: share/tallywhirl/htdocs for the prefix /usr, htdocs/tallywhirl for any other")
set(TW_INSTALL_LOG_DIR "" CACHE STRING
    "Directory of the error log, relative to the install prefix or absolute; empty: /var/log/tallywhirl for the prefix /usr, var/log/tallywhirl for any other")
set(TW_INSTALL_CONF_DIR "" CACHE STRING
    "Directory of the configuration, relative to the install prefix or absolute; empty: /etc/tallywhirl for the prefix /usr, the program's directory for any other")
set(TW_CGI_URL "/cgi-bin/tallywhirl" CACHE STRING
    "URL path of the program on the web server; the form posts to it")
set(TW_IMAGES_URL "/tallywhirl" CACHE STRING
    "URL path of the form and images directory (the TallywhirlPath key)")

set(TW_HTDOCS_SRC ${PROJECT_SOURCE_DIR}/htdocs/tallywhirl)
set(TW_INSTALL_GEN ${PROJECT_BINARY_DIR}/install-files)

# The form names the program's address; write it for the address chosen here.
# Editing the form or the template re-runs this step.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${TW_HTDOCS_SRC}/index.html ${PROJECT_SOURCE_DIR}/cmake/tallywhirl.conf.in)
file(READ ${TW_HTDOCS_SRC}/index.html TW_FORM_TEXT)
string(REPLACE "action=\"/cgi-bin/tallywhirl\"" "action=\"${TW_CGI_URL}\""
       TW_FORM_TEXT "${TW_FORM_TEXT}")
file(WRITE ${TW_INSTALL_GEN}/index.html "${TW_FORM_TEXT}")

install(CODE "
  set(TW_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(TW_INSTALL_GEN \"${TW_INSTALL_GEN}\")
  set(TW_PROGRAM \"$<TARGET_FILE:tallywhirl>\")
  set(TW_STRIP \"${CMAKE_STRIP}\")
  set(TW_IMAGES_URL \"${TW_IMAGES_URL}\")
  set(TW_INSTALL_CGI_DIR \"${TW_INSTALL_CGI_DIR}\")
  set(TW_INSTALL_HTDOCS_DIR \"${TW_INSTALL_HTDOCS_DIR}\")
  set(TW_INSTALL_LOG_DIR \"${TW_INSTALL_LOG_DIR}\")
  set(TW_INSTALL_CONF_DIR \"${TW_INSTALL_CONF_DIR}\")
  set(TW_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(TW_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
  set(TW_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")
  set(TW_SYSCONFDIR \"${CMAKE_INSTALL_SYSCONFDIR}\")
  set(TW_LOCALSTATEDIR \"${CMAKE_INSTALL_LOCALSTATEDIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/install_files.cmake\")
")
