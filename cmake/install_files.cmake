# Run by `cmake --install` and by cpack, never when configuring: settles the
# places of the install prefix's layout (see cmake/install.cmake) and puts
# every file there. file(INSTALL) adds DESTDIR to each destination itself;
# only the paths tested or linked here by hand get it added.

string(REGEX REPLACE "(.)/+$" "\\1" tw_prefix "${CMAKE_INSTALL_PREFIX}")
if(tw_prefix STREQUAL "/usr")
  set(tw_usr_layout TRUE)
else()
  set(tw_usr_layout FALSE)
endif()

# tw_place(OUT SETTING USR_DEFAULT OTHER_DEFAULT): the setting, or without
# one the layout's default, as an absolute path below the prefix.
function(tw_place out setting usr_default other_default)
  set(path "${setting}")
  if(path STREQUAL "" AND tw_usr_layout)
    set(path "${usr_default}")
  elseif(path STREQUAL "")
    set(path "${other_default}")
  endif()
  if(NOT IS_ABSOLUTE "${path}")
    set(path "${tw_prefix}/${path}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

tw_place(tw_cgidir "${TW_INSTALL_CGI_DIR}" lib/cgi-bin cgi-bin)
tw_place(tw_htdocsdir "${TW_INSTALL_HTDOCS_DIR}" ${TW_DATADIR}/tallywhirl/htdocs htdocs/tallywhirl)
tw_place(tw_logdir "${TW_INSTALL_LOG_DIR}" /${TW_LOCALSTATEDIR}/log/tallywhirl
         ${TW_LOCALSTATEDIR}/log/tallywhirl)
tw_place(tw_confdir "${TW_INSTALL_CONF_DIR}" /${TW_SYSCONFDIR}/tallywhirl "${tw_cgidir}")
tw_place(tw_passwd "" /${TW_SYSCONFDIR}/tallywhirl/tallywhirl.passwd
         ${TW_SYSCONFDIR}/tallywhirl.passwd)
set(tw_datadir "${tw_prefix}/${TW_DATADIR}/tallywhirl")

if(CMAKE_INSTALL_DO_STRIP AND TW_STRIP)
  set(tw_stripped "${TW_INSTALL_GEN}/stripped/tallywhirl")
  file(MAKE_DIRECTORY "${TW_INSTALL_GEN}/stripped")
  execute_process(COMMAND "${TW_STRIP}" -o "${tw_stripped}" "${TW_PROGRAM}"
                  COMMAND_ERROR_IS_FATAL ANY)
  set(TW_PROGRAM "${tw_stripped}")
endif()
file(INSTALL "${TW_PROGRAM}" DESTINATION "${tw_cgidir}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                      WORLD_READ WORLD_EXECUTE)

set(tw_htdocs_src "${TW_SOURCE_DIR}/htdocs/tallywhirl")
file(INSTALL "${TW_INSTALL_GEN}/index.html" "${tw_htdocs_src}/style.css"
             "${tw_htdocs_src}/tw15-reg.gif" "${tw_htdocs_src}/blue2x5.gif"
             "${tw_htdocs_src}/red2x5.gif"
     DESTINATION "${tw_htdocsdir}")
file(INSTALL "${TW_SOURCE_DIR}/docs/tallywhirl.1" DESTINATION "${tw_prefix}/${TW_MANDIR}/man1")
file(INSTALL "${TW_SOURCE_DIR}/docs/install.md" "${TW_SOURCE_DIR}/NEWS"
             "${TW_SOURCE_DIR}/LICENSE"
     DESTINATION "${tw_prefix}/${TW_DOCDIR}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${tw_logdir}")

# Looked for when installing, not when configuring, so that a networks file
# added to the tree later is installed without a fresh configure.
if(EXISTS "${TW_SOURCE_DIR}/examples/Networks")
  file(INSTALL "${TW_SOURCE_DIR}/examples/Networks" DESTINATION "${tw_datadir}")
  set(TW_NETWORKS_LINE "Networks=${tw_datadir}/Networks")
else()
  set(TW_NETWORKS_LINE "# Networks=/path/to/Networks")
endif()
# The robots list and the agent rules lie beside the networks file.
file(INSTALL "${TW_SOURCE_DIR}/examples/Robots" "${TW_SOURCE_DIR}/examples/AgentRules"
     DESTINATION "${tw_datadir}")
set(TW_ROBOTS_LINE "Robots=${tw_datadir}/Robots")
set(TW_AGENT_RULES_LINE "AgentRules=${tw_datadir}/AgentRules")

# The example names the final paths, without DESTDIR: a staged install is
# unpacked below / later. It is written to a folder of its own per
# destination, so that two installs of one build never share a file.
set(TW_LOG_DIR "${tw_logdir}")
set(TW_PASSWD_FILE "${tw_passwd}")
string(MD5 tw_stage_key "$ENV{DESTDIR}${tw_prefix}")
set(tw_written "${TW_INSTALL_GEN}/conf-${tw_stage_key}")
configure_file("${TW_SOURCE_DIR}/cmake/tallywhirl.conf.in"
               "${tw_written}/tallywhirl.conf.example" @ONLY)
file(INSTALL "${tw_written}/tallywhirl.conf.example" DESTINATION "${tw_confdir}")

# The configuration holds the accounts and their passwords: it is never
# overwritten, and nobody but its owner and group may read it.
if(EXISTS "$ENV{DESTDIR}${tw_confdir}/tallywhirl.conf")
  message(STATUS "Keeping: $ENV{DESTDIR}${tw_confdir}/tallywhirl.conf")
else()
  file(RENAME "${tw_written}/tallywhirl.conf.example" "${tw_written}/tallywhirl.conf")
  file(INSTALL "${tw_written}/tallywhirl.conf" DESTINATION "${tw_confdir}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ)
endif()

# A configuration kept apart from the program is reached through a link in
# the program's directory; a file the site put there itself is kept.
set(tw_link "$ENV{DESTDIR}${tw_cgidir}/tallywhirl.conf")
if(NOT tw_confdir STREQUAL tw_cgidir)
  if(EXISTS "${tw_link}" AND NOT IS_SYMLINK "${tw_link}")
    message(STATUS "Keeping: ${tw_link}")
  else()
    message(STATUS "Installing: ${tw_link} -> ${tw_confdir}/tallywhirl.conf")
    file(CREATE_LINK "${tw_confdir}/tallywhirl.conf" "${tw_link}" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${tw_link}")
  endif()
endif()
