# Installation: the program where a CGI directory expects it, the Report
# Request Form with the images the pages refer to, an example configuration
# and the bundled networks file. The layout below the prefix:
#
#   cgi-bin/tallywhirl                 the program
#   cgi-bin/tallywhirl.conf            configuration, only when none is there yet
#   cgi-bin/tallywhirl.conf.example    the example, always brought up to date
#   htdocs/tallywhirl/                 the form, its style sheet and the images
#   share/tallywhirl/Networks          domain-type names (when the project has it)
#   share/tallywhirl/Robots            the robots list
#   share/tallywhirl/AgentRules        browser families and operating systems
#   var/log/tallywhirl/                for the error log the example names
#   share/doc/tallywhirl/install.md    these instructions
#   share/man/man1/tallywhirl.1        the manual page
#
# The configuration lies beside the program because the program reads it from
# its working directory, which a web server sets to the program's directory.

set(TW_INSTALL_CGIDIR "cgi-bin" CACHE STRING
    "Directory of the program, relative to the install prefix")
set(TW_INSTALL_HTDOCSDIR "htdocs/tallywhirl" CACHE STRING
    "Directory of the form and images, relative to the install prefix")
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

install(TARGETS tallywhirl RUNTIME DESTINATION ${TW_INSTALL_CGIDIR})
install(FILES ${TW_INSTALL_GEN}/index.html
              ${TW_HTDOCS_SRC}/style.css
              ${TW_HTDOCS_SRC}/tw15-reg.gif
              ${TW_HTDOCS_SRC}/blue2x5.gif
              ${TW_HTDOCS_SRC}/red2x5.gif
        DESTINATION ${TW_INSTALL_HTDOCSDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/install.md DESTINATION share/doc/tallywhirl OPTIONAL)
install(FILES ${PROJECT_SOURCE_DIR}/docs/tallywhirl.1 DESTINATION share/man/man1)

install(DIRECTORY DESTINATION var/log/tallywhirl)

# The example configuration names absolute paths below the prefix, which is
# known only when installing (cmake --install --prefix may differ from the
# configured one); so it is written by the install step itself. An existing
# tallywhirl.conf holds the site's accounts and is never overwritten.
install(CODE "
  set(tw_prefix \"\${CMAKE_INSTALL_PREFIX}\")
  set(tw_dest \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TW_INSTALL_CGIDIR}\")
  set(TW_PREFIX \"\${tw_prefix}\")
  set(TW_IMAGES_URL \"${TW_IMAGES_URL}\")
  # Looked for when installing, not when configuring, so that a networks
  # file added to the tree later is installed without a fresh configure.
  if(EXISTS \"${PROJECT_SOURCE_DIR}/examples/Networks\")
    file(INSTALL \"${PROJECT_SOURCE_DIR}/examples/Networks\"
         DESTINATION \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/tallywhirl\")
    set(TW_NETWORKS_LINE \"Networks=\${tw_prefix}/share/tallywhirl/Networks\")
  else()
    set(TW_NETWORKS_LINE \"# Networks=/path/to/Networks\")
  endif()
  # The robots list and the agent rules lie beside the networks file.
  file(INSTALL \"${PROJECT_SOURCE_DIR}/examples/Robots\" \"${PROJECT_SOURCE_DIR}/examples/AgentRules\"
       DESTINATION \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/tallywhirl\")
  set(TW_ROBOTS_LINE \"Robots=\${tw_prefix}/share/tallywhirl/Robots\")
  set(TW_AGENT_RULES_LINE \"AgentRules=\${tw_prefix}/share/tallywhirl/AgentRules\")
  configure_file(\"${PROJECT_SOURCE_DIR}/cmake/tallywhirl.conf.in\"
                 \"\${tw_dest}/tallywhirl.conf.example\" @ONLY)
  message(STATUS \"Installing: \${tw_dest}/tallywhirl.conf.example\")
  if(EXISTS \"\${tw_dest}/tallywhirl.conf\")
    message(STATUS \"Keeping: \${tw_dest}/tallywhirl.conf\")
  else()
    configure_file(\"${PROJECT_SOURCE_DIR}/cmake/tallywhirl.conf.in\"
                   \"\${tw_dest}/tallywhirl.conf\" @ONLY)
    message(STATUS \"Installing: \${tw_dest}/tallywhirl.conf\")
  endif()
")
