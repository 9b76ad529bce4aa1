# Builds the installer from an install tree: cmake --install of the build into
# STAGE, then the template filled in with what that tree holds and handed to
# wixl. The documents are the files at the tree's root, whatever their names,
# so that the package follows the install rules rather than a list of its own.
# Run by the kanvo_msi target (CMakeLists.txt beside it), which passes every
# variable the template reads.
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
# wixl takes sources relative to the descriptor's folder only.
file(RELATIVE_PATH stage "${output_dir}" "${STAGE}")
set(stage_bin "${stage}/${BINDIR}")
file(REMOVE_RECURSE "${STAGE}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${STAGE}" --strip
    COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)

foreach(file "${PROGRAM}" "${LIBRARY}")
    if(NOT EXISTS "${STAGE}/${BINDIR}/${file}")
        message(FATAL_ERROR "msi: the install tree holds no ${BINDIR}/${file}")
    endif()
endforeach()

if(ARCH STREQUAL "x64")
    set(program_files ProgramFiles64Folder)
    set(win64 yes)
else()
    set(program_files ProgramFilesFolder)
    set(win64 no)
endif()

file(GLOB entries LIST_DIRECTORIES true RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT entries)
set(documents "")
set(document_refs "")
set(index 0)
foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${STAGE}/${entry}")
        continue()
    endif()
    math(EXPR index "${index} + 1")
    string(APPEND documents
        "          <Component Id=\"Document${index}\" Guid=\"*\" Win64=\"${win64}\">\n"
        "            <File Id=\"Document${index}\" Source=\"${stage}/${entry}\" KeyPath=\"yes\"/>\n"
        "          </Component>\n")
    string(APPEND document_refs "      <ComponentRef Id=\"Document${index}\"/>\n")
endforeach()
if(index EQUAL 0)
    message(FATAL_ERROR "msi: the install tree's root holds no license or readme")
endif()

# The product code names one version for one architecture: the same build
# makes the same package, and every other version is another product that
# MajorUpgrade replaces.
string(UUID product_code NAMESPACE "${UPGRADE_CODE}" NAME "${VERSION}" TYPE SHA1 UPPER)

file(READ "${TEMPLATE}" template)
string(CONFIGURE "${template}" descriptor @ONLY)
set(wxs "${output_dir}/kanvo.wxs")
file(WRITE "${wxs}" "${descriptor}")
# wixl looks for a source in its working folder before the descriptor's: run
# anywhere else, a later version's package made beside this build's would take
# the files of the build's own install tree.
execute_process(COMMAND "${WIXL}" --arch "${ARCH}" --output "${OUTPUT}" "${wxs}"
    WORKING_DIRECTORY "${output_dir}" COMMAND_ERROR_IS_FATAL ANY)
