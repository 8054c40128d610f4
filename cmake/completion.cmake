# The bash completion, made at build time from the option table by a small
# program linked with the library, and installed where bash-completion looks
# for it: share/bash-completion/completions/korvan.
include(GNUInstallDirs)

add_executable(korvan_make_completion ${PROJECT_SOURCE_DIR}/tools/make_completion.cpp)
target_link_libraries(korvan_make_completion PRIVATE korvan_lib)
# Linked as the program is, whatever instruments or hardens the library.
target_link_options(korvan_make_completion PRIVATE $<TARGET_PROPERTY:korvan,LINK_OPTIONS>)
set(KORVAN_COMPLETION ${PROJECT_BINARY_DIR}/completion/korvan)
add_custom_command(OUTPUT ${KORVAN_COMPLETION}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/completion
                   COMMAND korvan_make_completion > ${KORVAN_COMPLETION}
                   DEPENDS korvan_make_completion
                   COMMENT "Making the bash completion from the option table"
                   VERBATIM)
add_custom_target(korvan_completion ALL DEPENDS ${KORVAN_COMPLETION})
install(FILES ${KORVAN_COMPLETION}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
