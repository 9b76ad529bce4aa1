# The project's one version is the library's, declared in its public header,
# where consumers read it. Included before project(), which takes it from here.
set(trelix_header ${CMAKE_CURRENT_LIST_DIR}/../include/trelix.h)
file(STRINGS ${trelix_header} trelix_version_lines REGEX "^#define TRELIX_VERSION_(MAJOR|MINOR|PATCH) ")
set(TRELIX_VERSION "")
foreach(part MAJOR MINOR PATCH)
    if(NOT trelix_version_lines MATCHES "#define TRELIX_VERSION_${part} ([0-9]+)")
        message(FATAL_ERROR "${trelix_header} does not define TRELIX_VERSION_${part} as a number")
    endif()
    list(APPEND TRELIX_VERSION ${CMAKE_MATCH_1})
endforeach()
list(JOIN TRELIX_VERSION . TRELIX_VERSION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${trelix_header})
