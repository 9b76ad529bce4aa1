# Copies FILES (a list) into a fresh FOLDER: the setup of kanvo_add_wine_pair
# (cmake/Wine.cmake).
foreach(file IN LISTS FILES)
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "pair: ${file} is missing; build the preset it comes from first")
    endif()
endforeach()
file(REMOVE_RECURSE "${FOLDER}")
file(COPY ${FILES} DESTINATION "${FOLDER}")
