# add_version_resource(<target> <script.rc> NAME <name> [INCLUDE_DIRECTORIES <dir>...] [DEPENDS <file>...])
#
# compiles a Windows resource script into the target. The script includes
# "<name>_version.h", written here from the project's version: it defines
# <NAME>_VERSION_NUMBERS, four numbers for FILEVERSION and PRODUCTVERSION, and
# <NAME>_VERSION_TEXT, the same as a string. INCLUDE_DIRECTORIES and DEPENDS
# name what else the script reads (icons, manifests).
function(add_version_resource target script)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "NAME" "INCLUDE_DIRECTORIES;DEPENDS")
    if(NOT arg_NAME)
        message(FATAL_ERROR "add_version_resource needs NAME")
    endif()
    string(TOUPPER ${arg_NAME} prefix)
    set(numbers "${PROJECT_VERSION_MAJOR}, ${PROJECT_VERSION_MINOR}, ${PROJECT_VERSION_PATCH}, 0")
    set(text "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
    set(header_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-version)
    set(header ${header_dir}/${arg_NAME}_version.h)
    file(CONFIGURE OUTPUT ${header} CONTENT
        "#define ${prefix}_VERSION_NUMBERS ${numbers}\n#define ${prefix}_VERSION_TEXT \"${text}\"\n")
    cmake_path(ABSOLUTE_PATH script NORMALIZE)
    # The target may live in another folder, where its sources' properties are read.
    set_source_files_properties(${script} TARGET_DIRECTORY ${target} PROPERTIES
        INCLUDE_DIRECTORIES "${arg_INCLUDE_DIRECTORIES};${header_dir}"
        OBJECT_DEPENDS "${arg_DEPENDS};${header}")
    target_sources(${target} PRIVATE ${script})
endfunction()
