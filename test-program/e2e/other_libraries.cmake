# kanvo_other_libraries(<variable>) builds other_library.cpp once for each of
# its behaviours, each as a Trelix of its own (libtrelix.so.1, trelix.dll) in
# a folder named after the behaviour, and sets the variable to the list of
# behaviour and folder pairs. They are built as someone else's library is,
# without the project's options (the sanitizers of the program's build would
# report the fault before the program could) and without Trelix's symbol
# versions: on Linux the fractional one has versions of its own
# (other_library.map), the others none.
function(kanvo_other_libraries variable)
    set(pairs)
    foreach(behaviour returns-false fractional throws-once faults-once)
        string(REPLACE "-" "_" macro ${behaviour})
        string(TOUPPER ${macro} macro)
        set(target trelix_other_${macro})
        set(folder ${CMAKE_CURRENT_BINARY_DIR}/other-libraries/${behaviour})
        add_library(${target} SHARED ${PROJECT_SOURCE_DIR}/test-program/e2e/other_library.cpp)
        target_compile_definitions(${target} PRIVATE ${macro})
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
        set_target_properties(${target} PROPERTIES
            OUTPUT_NAME trelix
            LIBRARY_OUTPUT_DIRECTORY ${folder}
            RUNTIME_OUTPUT_DIRECTORY ${folder}
            ARCHIVE_OUTPUT_DIRECTORY ${folder})
        if(WIN32)
            set_target_properties(${target} PROPERTIES PREFIX "")
            if(CMAKE_SIZEOF_VOID_P EQUAL 4)
                # The export's undecorated name, as trelix.dll's.
                target_link_options(${target} PRIVATE LINKER:--kill-at)
            endif()
        else()
            set_target_properties(${target} PROPERTIES SOVERSION 1)
            if(behaviour STREQUAL "fractional")
                set(version_script ${PROJECT_SOURCE_DIR}/test-program/e2e/other_library.map)
                target_link_options(${target} PRIVATE "SHELL:-Xlinker \"--version-script=${version_script}\"")
                set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${version_script})
            endif()
        endif()
        if(SANITIZERS)
            target_compile_options(${target} PRIVATE -fno-sanitize=all)
            target_link_options(${target} PRIVATE -fno-sanitize=all)
        endif()
        list(APPEND pairs ${behaviour} ${folder})
    endforeach()
    set(${variable} ${pairs} PARENT_SCOPE)
endfunction()
