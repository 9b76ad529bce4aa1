# What trelix.dll needs on Windows: one undecorated export and nothing else, an
# import library that stdcall callers can link against, a version block, and
# the plain file name trelix.dll.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(trelix_def ${CMAKE_CURRENT_SOURCE_DIR}/windows/trelix-x86.def)
else()
    set(trelix_def ${CMAKE_CURRENT_SOURCE_DIR}/windows/trelix-x64.def)
endif()

file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/windows/trelix_version.h CONTENT [[
#define TRELIX_VERSION_NUMBERS @PROJECT_VERSION_MAJOR@, @PROJECT_VERSION_MINOR@, @PROJECT_VERSION_PATCH@, 0
#define TRELIX_VERSION_TEXT "@PROJECT_VERSION_MAJOR@.@PROJECT_VERSION_MINOR@.@PROJECT_VERSION_PATCH@.0"
]] @ONLY)
set_source_files_properties(windows/trelix.rc PROPERTIES
    INCLUDE_DIRECTORIES ${CMAKE_CURRENT_BINARY_DIR}/windows)
target_sources(trelix PRIVATE ${trelix_def} windows/trelix.rc)
set_target_properties(trelix PROPERTIES PREFIX "")

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_link_options(trelix PRIVATE LINKER:--kill-at)
    # The linker's own import library would carry the killed name, which no
    # stdcall caller references; dlltool's replaces it. dlltool names the
    # library's symbols after the output path as given, so it gets the bare
    # file name, which is the same in every build folder.
    add_custom_command(TARGET trelix POST_BUILD
        COMMAND ${CMAKE_DLLTOOL} --input-def ${trelix_def} --kill-at --dllname trelix.dll
            --output-lib $<TARGET_LINKER_FILE_NAME:trelix>
        WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:trelix>
        COMMENT "Writing the stdcall import library of trelix.dll"
        VERBATIM)
endif()
