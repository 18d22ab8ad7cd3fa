# Language level, warnings, sanitizers, and the tools that keep rebuilds short.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

add_compile_options(-Wall -Wextra)
if(WAND_WARNINGS_AS_ERRORS)
    add_compile_options(-Werror)
endif()

if(WAND_SANITIZERS)
    add_compile_options(-fsanitize=${WAND_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${WAND_SANITIZERS})
endif()

find_program(WAND_CCACHE ccache)
if(WAND_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    # ccache passes over everything that uses a precompiled header unless it is sloppy. The other two settings
    # spare it a run of the preprocessor, and reading that large header again, for every file.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        CCACHE_DEPEND=1 CCACHE_INODECACHE=1 ${WAND_CCACHE})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
    else()
        add_compile_options(-fpch-preprocess)
    endif()
endif()

include(CheckLinkerFlag)
foreach(linker mold lld)
    check_linker_flag(CXX -fuse-ld=${linker} WAND_HAS_${linker})
    if(WAND_HAS_${linker})
        add_link_options(-fuse-ld=${linker})
        break()
    endif()
endforeach()

# A program loads only the shared libraries that it calls: start-up time is part of every page load.
add_link_options(LINKER:--as-needed)

# The moc of Qt 6.4 cannot parse <concepts>; with its include guard defined, moc passes over it.
list(APPEND CMAKE_AUTOMOC_MOC_OPTIONS -D_GLIBCXX_CONCEPTS)
