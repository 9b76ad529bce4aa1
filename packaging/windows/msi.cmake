# Builds the installer from an install tree: cmake --install of the build into
# STAGE, then the template filled in with what that tree holds and handed to
# wixl. The documents are the files at the tree's root, whatever their names,
# so that the package follows the install rules rather than a list of its own,
# but for README.txt, which is the installer's own README (it says what the
# installer installs, where the ZIP's lists the archive). ICON is the
# program's icon file, for its entry in the installed programs.
# Run by the kanvo_msi target (CMakeLists.txt beside it), which passes every
# variable the template reads.
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
# wixl takes sources relative to the descriptor's folder only.
file(RELATIVE_PATH stage "${output_dir}" "${STAGE}")
set(stage_bin "${stage}/${BINDIR}")
file(REMOVE_RECURSE "${STAGE}")
# The strip that the install runs writes the binaries' PE headers afresh, with
# the time SOURCE_DATE_EPOCH gives, as cpack's for the ZIP does
# (cmake/PackageDate.cmake): the installer's binaries are the archive's.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} "${RELEASE_TIME}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${STAGE}" --strip
    COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
file(COPY_FILE "${README}" "${STAGE}/README.txt")
file(COPY_FILE "${ICON}" "${output_dir}/kanvo.ico")
# The cabinet records each file's time.
file(GLOB_RECURSE staged "${STAGE}/*")
execute_process(COMMAND touch --no-dereference "--date=@$ENV{SOURCE_DATE_EPOCH}" ${staged} COMMAND_ERROR_IS_FATAL ANY)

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
        "            <Component Id=\"Document${index}\" Guid=\"*\" Win64=\"${win64}\">\n"
        "              <File Id=\"Document${index}\" Source=\"${stage}/${entry}\" KeyPath=\"yes\"/>\n"
        "            </Component>\n")
    string(APPEND document_refs "      <ComponentRef Id=\"Document${index}\"/>\n")
endforeach()
if(index EQUAL 0)
    message(FATAL_ERROR "msi: the install tree's root holds no license or readme")
endif()

# The product code names one version for one architecture: the same build
# makes the same package, and every other version is another product that
# MajorUpgrade replaces.
string(UUID product_code NAMESPACE "${UPGRADE_CODE}" NAME "${VERSION}" TYPE SHA1 UPPER)

set(summary "Kanvo ${VERSION} and the library Trelix")
file(READ "${TEMPLATE}" template)
string(CONFIGURE "${template}" descriptor @ONLY)
set(wxs "${output_dir}/kanvo.wxs")
file(WRITE "${wxs}" "${descriptor}")
# wixl stamps the package with the time it runs, which faketime makes
# SOURCE_DATE_EPOCH's, and with a random package code, which msibuild replaces
# with one made from what the package holds: the same build makes the same
# bytes, and a package that holds anything else has another code, as Windows
# Installer asks. wixl looks for a source in its working folder before the
# descriptor's: run anywhere else, a later version's package made beside this
# build's would take the files of the build's own install tree.
set(held "${descriptor}")
foreach(file IN LISTS staged ITEMS "${output_dir}/kanvo.ico")
    file(SHA256 "${file}" hash)
    string(APPEND held "${hash}")
endforeach()
string(UUID package_code NAMESPACE "${product_code}" NAME "${held}" TYPE SHA1 UPPER)
if(ARCH STREQUAL "x64")
    set(platform x64)
else()
    set(platform Intel)
endif()
set(at_release "${FAKETIME}" "@$ENV{SOURCE_DATE_EPOCH}")
execute_process(COMMAND ${at_release} "${WIXL}" --arch "${ARCH}" --output "${OUTPUT}" "${wxs}"
    WORKING_DIRECTORY "${output_dir}" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${at_release} "${MSIBUILD}" "${OUTPUT}" -s "${summary}" "${VENDOR}" "${platform};1033"
    "{${package_code}}" COMMAND_ERROR_IS_FATAL ANY)
