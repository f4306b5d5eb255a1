# Run by CPack on the staged files before it packs them (CPACK_PRE_BUILD_SCRIPTS): removes the
# .comment section, the compilers' version notes, from every ELF file, as dh_strip does.
file(GLOB_RECURSE _files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(_file IN LISTS _files)
    if(IS_SYMLINK "${_file}")
        continue()
    endif()
    file(READ "${_file}" _magic LIMIT 4 HEX)
    if(_magic STREQUAL "7f454c46")
        execute_process(COMMAND "${CPACK_ABERLY_OBJCOPY}" --remove-section=.comment "${_file}"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
