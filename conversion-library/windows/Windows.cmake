# What trelix.dll needs on Windows: one undecorated export and nothing else,
# import libraries that stdcall callers can link against, one for GNU linkers
# and one in the MSVC format (trelix.lib, beside the DLL's GNU one), a version
# block, and the plain file name trelix.dll.
#
#   trelix_windows_library(<target>)
#
# gives a library target built from Trelix's sources all of that.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(TRELIX_DEF ${CMAKE_CURRENT_LIST_DIR}/trelix-x86.def)
    # The stdcall symbol _test_conv@24 imports the undecorated name.
    set(TRELIX_GNU_DLLTOOL_FLAGS --kill-at)
    set(TRELIX_MSVC_DLLTOOL_FLAGS -m i386 -k)
else()
    set(TRELIX_DEF ${CMAKE_CURRENT_LIST_DIR}/trelix-x64.def)
    set(TRELIX_GNU_DLLTOOL_FLAGS)
    set(TRELIX_MSVC_DLLTOOL_FLAGS -m i386:x86-64)
endif()
# LLVM's dlltool writes the MSVC format, which binutils' dlltool does not.
find_program(TRELIX_LLVM_DLLTOOL llvm-dlltool-14 REQUIRED)
set(TRELIX_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/trelix.rc)

function(trelix_windows_library target)
    target_sources(${target} PRIVATE ${TRELIX_DEF})
    add_version_resource(${target} ${TRELIX_RESOURCES} NAME trelix)
    set_target_properties(${target} PROPERTIES PREFIX "")
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        target_link_options(${target} PRIVATE LINKER:--kill-at)
    endif()
    # Both import libraries come from the .def file rather than the linker:
    # on 32-bit x86 the linker's would carry the killed name, which no stdcall
    # caller references, and LLD's is in the MSVC format, so that the GNU one
    # would differ with the linker. dlltool names the library's symbols after
    # the output path as given, so it gets the bare file name, which is the
    # same in every build folder.
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_DLLTOOL} --input-def ${TRELIX_DEF} ${TRELIX_GNU_DLLTOOL_FLAGS} --dllname trelix.dll
            --output-lib $<TARGET_LINKER_FILE_NAME:${target}>
        COMMAND ${TRELIX_LLVM_DLLTOOL} ${TRELIX_MSVC_DLLTOOL_FLAGS} -d ${TRELIX_DEF} -l trelix.lib
        WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:${target}>
        COMMENT "Writing the GNU and the MSVC import library of trelix.dll"
        VERBATIM)
endfunction()
