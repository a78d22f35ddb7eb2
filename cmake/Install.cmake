# What `cmake --install` puts where (GNU directory names): the programs and their media library, the
# desktop entry, the AppStream metainfo, the icons, the man pages, the bash completions, the changelog
# and copyright, and the catalogues of the programs' languages.
# The .deb of cmake/Packaging.cmake is made from the same rules.
include(GNUInstallDirs)

set(TALVEROS_APP_ID io.github.talveros.Talveros)
set(res ${PROJECT_SOURCE_DIR}/res)

# Man pages and the changelog go in gzip-compressed (-n: no name or time inside, the same bytes at
# every build), as Debian wants them.
set(TALVEROS_DOC_FILES)
function(talveros_gzip source output)
    add_custom_command(OUTPUT ${output}
        COMMAND gzip -9 -n -c ${source} > ${output}
        DEPENDS ${source}
        VERBATIM)
    set(TALVEROS_DOC_FILES ${TALVEROS_DOC_FILES} ${output} PARENT_SCOPE)
endfunction()

foreach(page talveros talveros-sim)
    configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
    talveros_gzip(${PROJECT_BINARY_DIR}/man/${page}.1 ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
endforeach()
# talveros-cli's options and commands sections, and its bash completion, are written from the
# program's command table.
configure_file(${PROJECT_SOURCE_DIR}/docs/man/talveros-cli.1.in ${PROJECT_BINARY_DIR}/man/talveros-cli.1.in @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/talveros-cli.1
    COMMAND talveros-cli-reference man ${PROJECT_BINARY_DIR}/man/talveros-cli.1.in ${PROJECT_BINARY_DIR}/man/talveros-cli.1
    DEPENDS talveros-cli-reference ${PROJECT_BINARY_DIR}/man/talveros-cli.1.in
    VERBATIM)
talveros_gzip(${PROJECT_BINARY_DIR}/man/talveros-cli.1 ${PROJECT_BINARY_DIR}/man/talveros-cli.1.gz)
set(TALVEROS_CLI_COMPLETION ${PROJECT_BINARY_DIR}/completions/talveros-cli)
add_custom_command(OUTPUT ${TALVEROS_CLI_COMPLETION}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/completions
    COMMAND talveros-cli-reference completion ${TALVEROS_CLI_COMPLETION}
    DEPENDS talveros-cli-reference
    VERBATIM)
list(APPEND TALVEROS_DOC_FILES ${TALVEROS_CLI_COMPLETION})
talveros_gzip(${res}/changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)
add_custom_target(talveros_docs ALL DEPENDS ${TALVEROS_DOC_FILES})

# Everything the install rules take from the build: `make package` builds only this.
add_custom_target(talveros_installed)
add_dependencies(talveros_installed talveros-cli talveros-sim talveros_media talveros_pictures talveros_text talveros_docs
                 talveros_catalogues)

install(TARGETS talveros-cli talveros-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Both programs look for them in ../share/talveros/translations beside themselves (i18n/catalogue.h).
install(FILES ${TALVEROS_QM_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/talveros/translations)
# The video reader and picture codecs, which the programs load beside themselves (media_library.h).
install(TARGETS talveros_media talveros_pictures talveros_text LIBRARY DESTINATION ${TALVEROS_MEDIA_DIR})
install(FILES ${PROJECT_BINARY_DIR}/man/talveros-cli.1.gz ${PROJECT_BINARY_DIR}/man/talveros-sim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TALVEROS_CLI_COMPLETION} ${PROJECT_SOURCE_DIR}/completions/talveros-sim
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${res}/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The menu entry, the software-centre entry, the icons and the man page belong to the desktop
# program and come with it only: an entry with no program behind it would start nothing.
if(TARGET talveros)
    add_dependencies(talveros_installed talveros)
    install(TARGETS talveros RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_BINARY_DIR}/man/talveros.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    # The entry is named after the program, as Qt names its windows (X11 class, Wayland app id), so
    # the desktop matches a running window to its entry and icon.
    install(FILES ${res}/talveros.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${res}/${TALVEROS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

    # Each icon is installed once it exists; a new one is seen at the next build.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${res})
    if(EXISTS ${res}/icons)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${res}/icons)
    endif()
    set(icons "${res}/icons/talveros.svg|scalable"
              "${res}/icons/talveros-48.png|48x48"
              "${res}/icons/talveros-256.png|256x256")
    foreach(icon IN LISTS icons)
        string(REPLACE "|" ";" icon ${icon})
        list(GET icon 0 file)
        list(GET icon 1 size)
        if(EXISTS ${file})
            get_filename_component(extension ${file} LAST_EXT)
            install(FILES ${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
                    RENAME talveros${extension})
        endif()
    endforeach()
endif()
