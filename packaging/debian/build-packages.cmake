# Makes the Debian packages from the install components that CPack has staged, one package for each
# component of the same name, with Debian's own tools as debhelper would drive them: dpkg-shlibdeps
# works out each package's dependencies from its binaries, dpkg-gencontrol writes its control file from
# control and changelog beside this script, and dpkg-deb builds it. dpkg-deb takes the time stamps of
# the archive and the clamp of the files' times from SOURCE_DATE_EPOCH when it is set.
#
# CPack runs this script with the variables of the project's CPackConfig.cmake; it reads
# CPACK_KANVO_LICENSE (the license text), CPACK_KANVO_READELF, CPACK_KANVO_STRIP and
# CPACK_COMPONENTS_ALL.

set(here "${CMAKE_CURRENT_LIST_DIR}")
set(staged "${CPACK_TEMPORARY_DIRECTORY}")
set(work "${CPACK_TOPLEVEL_DIRECTORY}/debian-build")
set(out "${CPACK_TOPLEVEL_DIRECTORY}/debian-packages")

function(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# dpkg-dev's tools, looked for where execute_process finds them. Without them CPack would end on
# an error of its own that names neither tool nor package.
foreach(tool dpkg-parsechangelog dpkg-gensymbols dpkg-shlibdeps dpkg-gencontrol)
    find_program(${tool}_path ${tool} NO_CACHE NO_DEFAULT_PATH PATHS ENV PATH)
    if(NOT ${tool}_path)
        message(FATAL_ERROR "Making the Debian packages needs dpkg-dev, which is not installed: apt-get install dpkg-dev")
    endif()
endforeach()

# The packages that control declares must be the components that the build installs.
file(STRINGS "${here}/control" declared REGEX "^Package: ")
list(TRANSFORM declared REPLACE "^Package: " "")
set(components ${CPACK_COMPONENTS_ALL})
list(SORT declared)
list(SORT components)
if(NOT declared STREQUAL components)
    message(FATAL_ERROR "control declares the packages ${declared}, the build installs the components ${components}")
endif()

execute_process(COMMAND dpkg-parsechangelog -l "${here}/changelog" -S Version
    OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "-[^-]*$" "" upstream "${version}")
if(NOT upstream STREQUAL CPACK_PACKAGE_VERSION)
    message(FATAL_ERROR "changelog's latest version ${version} is not of the project's version ${CPACK_PACKAGE_VERSION}")
endif()

file(REMOVE_RECURSE "${work}" "${out}")
file(MAKE_DIRECTORY "${work}/debian" "${out}")
file(COPY "${here}/control" "${here}/changelog" DESTINATION "${work}/debian")

# The copyright file in Debian's machine-readable format, around the text of LICENSE.
file(STRINGS "${CPACK_KANVO_LICENSE}" license_lines)
list(FILTER license_lines INCLUDE REGEX "^Copyright \\(c\\) ")
list(GET license_lines 0 holder)
string(REGEX REPLACE "^Copyright \\(c\\) " "" holder "${holder}")
file(READ "${CPACK_KANVO_LICENSE}" license)
string(REGEX REPLACE "^.*\n(Permission is hereby granted)" "\\1" license "${license}")
string(STRIP "${license}" license)
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license "${license}")
file(WRITE "${work}/copyright"
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: ${CPACK_PACKAGE_NAME}\n"
    "Upstream-Contact: ${CPACK_PACKAGE_CONTACT}\n"
    "\n"
    "Files: *\n"
    "Copyright: ${holder}\n"
    "License: Expat\n"
    " ${license}\n")

# Each package's tree: its component's files, its documents, and the files' modes as Debian wants them
# (programs executable, everything else, shared libraries too, read-only), whatever the umask was.
foreach(package IN LISTS declared)
    set(root "${work}/debian/${package}")
    file(COPY "${staged}/${package}/" DESTINATION "${root}")
    set(doc "${root}/usr/share/doc/${package}")
    file(MAKE_DIRECTORY "${doc}")
    file(COPY "${work}/copyright" DESTINATION "${doc}")
    file(MAKE_DIRECTORY "${root}/usr/share/lintian/overrides")
    file(COPY_FILE "${here}/lintian-overrides" "${root}/usr/share/lintian/overrides/${package}")
    run(sh -c "gzip -9n <debian/changelog >'${doc}/changelog.Debian.gz'")
    file(GLOB manual_pages "${root}/usr/share/man/man*/*")
    foreach(page IN LISTS manual_pages)
        run(gzip -9n "${page}")
    endforeach()

    file(GLOB_RECURSE entries LIST_DIRECTORIES true "${root}/*")
    # The tree's own folder, which is the archive's "./", too.
    list(APPEND entries "${root}")
    foreach(entry IN LISTS entries)
        if(IS_SYMLINK "${entry}")
            continue()
        elseif(IS_DIRECTORY "${entry}" OR entry MATCHES "^${root}/usr/bin/")
            file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                WORLD_READ WORLD_EXECUTE)
        else()
            file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        endif()
    endforeach()
    file(MAKE_DIRECTORY "${root}/DEBIAN")
endforeach()

# A package that ships a shared library under its SONAME says which package provides it and since which
# version each of its symbols is there (shlibs and symbols), and has the loader's cache rebuilt through
# dpkg's ldconfig trigger.
set(library_packages "")
foreach(package IN LISTS declared)
    set(root "${work}/debian/${package}")
    file(GLOB_RECURSE libraries LIST_DIRECTORIES false "${root}/usr/lib/*.so.*")
    set(shlibs "")
    foreach(library IN LISTS libraries)
        if(IS_SYMLINK "${library}")
            continue()
        endif()
        execute_process(COMMAND "${CPACK_KANVO_READELF}" --dynamic "${library}"
            OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
        if(NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[(lib[^]]+)\\.so\\.([0-9]+)\\]")
            message(FATAL_ERROR "${library} has no SONAME of the form lib<name>.so.<version>")
        endif()
        string(APPEND shlibs "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${package} (>= ${upstream})\n")
        set(development "${CMAKE_MATCH_1}-dev")
        if(NOT development IN_LIST declared)
            message(FATAL_ERROR "${library} comes without a development package ${development}")
        endif()
    endforeach()
    if(shlibs)
        file(WRITE "${root}/DEBIAN/shlibs" "${shlibs}")
        file(WRITE "${root}/DEBIAN/triggers" "activate-noawait ldconfig\n")
        run(dpkg-gensymbols -q "-p${package}" "-Pdebian/${package}" "-v${upstream}")
        # Below each library's line, the development package, whose version a build against the
        # library asked for.
        file(READ "${root}/DEBIAN/symbols" symbols)
        string(REGEX REPLACE "(^|\n)([^ \n][^\n]*\n)" "\\1\\2* Build-Depends-Package: ${development}\n"
            symbols "${symbols}")
        file(WRITE "${root}/DEBIAN/symbols" "${symbols}")
        list(APPEND library_packages "-Sdebian/${package}")
    endif()
endforeach()

foreach(package IN LISTS declared)
    set(root "${work}/debian/${package}")
    set(substvars "debian/${package}.substvars")
    file(WRITE "${work}/${substvars}" "")

    # Dependencies of the ELF files, looked up first in the packages built here.
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${work}" "${root}/*")
    list(FILTER files EXCLUDE REGEX "/DEBIAN/")
    list(SORT files)
    set(binaries "")
    set(sums "")
    foreach(file IN LISTS files)
        if(IS_SYMLINK "${work}/${file}")
            continue()
        endif()
        file(READ "${work}/${file}" magic LIMIT 4 HEX)
        if(magic STREQUAL "7f454c46")
            # What CPack's strip leaves of the compiler's notes, as dh_strip removes it.
            run("${CPACK_KANVO_STRIP}" --remove-section=.comment --remove-section=.note "${file}")
            list(APPEND binaries "${file}")
        endif()
        file(MD5 "${work}/${file}" sum)
        string(REPLACE "debian/${package}/" "" path "${file}")
        string(APPEND sums "${sum}  ${path}\n")
    endforeach()
    # dpkg-shlibdeps looks a reference without a symbol version up as name@Base, which the symbols
    # file of a library with versions never lists, though the loader binds it to the default version:
    # kanvo's test_conv draws its warnings that the reference is unresolvable and the dependency
    # useless. The dependency on the library's package comes from the library that kanvo needs, and
    # stays (package_contents checks it).
    if(binaries)
        run(dpkg-shlibdeps ${library_packages} "-T${substvars}" ${binaries})
    endif()
    file(WRITE "${root}/DEBIAN/md5sums" "${sums}")

    run(dpkg-gencontrol "-p${package}" "-Pdebian/${package}" "-T${substvars}" -fdebian/files)
    file(GLOB control_files "${root}/DEBIAN/*")
    file(CHMOD ${control_files} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    run(dpkg-deb --root-owner-group --build "debian/${package}" "${out}")
endforeach()

file(GLOB CPACK_EXTERNAL_BUILT_PACKAGES "${out}/*.deb")
