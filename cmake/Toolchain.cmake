# Fast rebuilds: ccache across clones (the launcher is set by ./tessival with a base dir
# at the checkout) and the mold linker when present.
find_program(TESSIVAL_CCACHE ccache)
if(TESSIVAL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_C_COMPILER_LAUNCHER "${TESSIVAL_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${TESSIVAL_CCACHE}")
endif()

find_program(TESSIVAL_MOLD mold)
if(TESSIVAL_MOLD)
    add_link_options(-fuse-ld=mold)
endif()

# Our own sources build with the warnings JUCE recommends for GCC; the framework's
# sources, compiled into the same library, keep their own defaults.
set(TESSIVAL_WARNING_FLAGS
    -Wall -Wextra -Wpedantic -Wstrict-aliasing -Wuninitialized -Wunused-parameter -Wsign-compare
    -Wunreachable-code -Wcast-align -Wno-implicit-fallthrough
    -Wno-ignored-qualifiers -Wredundant-decls -Wshadow -Woverloaded-virtual -Wreorder
    -Wzero-as-null-pointer-constant -Wnon-virtual-dtor)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND TESSIVAL_WARNING_FLAGS -Wno-maybe-uninitialized)
endif()

function(tessival_own_code_warnings)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${TESSIVAL_WARNING_FLAGS}")
endfunction()
