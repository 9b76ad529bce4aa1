# Warnings for every target of the project; the presets turn them into errors.
add_compile_options(-Wall -Wextra -Wpedantic)

# KANVO_SANITIZE lists the sanitizers to build every target with (the asan and
# tsan presets set it). Reports are fatal so that a test cannot pass over one.
set(KANVO_SANITIZE "" CACHE STRING "Sanitizers to build with, for example address;undefined")
if(KANVO_SANITIZE)
    list(JOIN KANVO_SANITIZE "," _kanvo_sanitizers)
    add_compile_options(-fsanitize=${_kanvo_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${_kanvo_sanitizers})
endif()
