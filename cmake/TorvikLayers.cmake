# The folders of src/ are layers, each depending only on the ones below it:
#   platform; boundary; sky, engine, patches; plugin; look, views; editor.
# Each folder is one static library that links only the libraries of the layers below it. A folder's code includes
# "<folder>/File.h"; every folder is reached through an include root of its own in the build tree, which a library
# sees only when it links that folder's library. An include from a higher layer therefore fails to compile, and a
# call into one fails to link. New files join their folder's library by being there.

set(TORVIK_LAYER_ROOTS "${CMAKE_BINARY_DIR}/layers")

# Nearly every file includes the framework's headers, whose parsing is most of a file's compile time: they are
# precompiled once, by the lowest layer, and every other layer reuses that header (the layers' flags are the same;
# a fuzz build precompiles it once more for the layers without the fuzzing hooks, see UNFUZZED below).
set(TORVIK_PRECOMPILED_HEADERS <juce_audio_utils/juce_audio_utils.h> <juce_dsp/juce_dsp.h>)

# torvik_add_layer(<folder> [BELOW <folder>...] [UNFUZZED]): the library torvik_<folder> from src/<folder>, linked to
# the libraries of the folders named below it. UNFUZZED: a layer that reads no outside input, which a fuzz build
# compiles without the fuzzing coverage hooks (cmake/TorvikSanitize.cmake); such layers share a precompiled header
# of their own, the first one's, since a header precompiled with the hooks serves only code compiled with them.
function(torvik_add_layer folder)
    cmake_parse_arguments(LAYER "UNFUZZED" "" "BELOW" ${ARGN})
    set(target torvik_${folder})
    set(source "${CMAKE_SOURCE_DIR}/src/${folder}")
    set(root "${TORVIK_LAYER_ROOTS}/${folder}")

    file(MAKE_DIRECTORY "${root}")
    if(NOT EXISTS "${root}/${folder}")
        file(CREATE_LINK "${source}" "${root}/${folder}" SYMBOLIC)
    endif()

    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${source}/*.cpp" "${source}/*.h")
    # A folder without code yet still stands in its place in the chain.
    if(NOT sources)
        set(sources "${CMAKE_SOURCE_DIR}/cmake/EmptyLayer.cpp")
    endif()

    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${root}")
    foreach(below IN LISTS LAYER_BELOW)
        target_link_libraries(${target} PUBLIC torvik_${below})
    endforeach()
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        UNITY_BUILD ON
        UNITY_BUILD_BATCH_SIZE 8)
    # No code here reads errno after a maths call: without it the compiler may inline sqrt and friends as single
    # instructions. Results are the same bits; only errno is no longer set.
    target_compile_options(${target} PRIVATE -fno-math-errno)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)

    set(headers_from torvik_platform)
    if(LAYER_UNFUZZED AND TORVIK_FUZZ)
        torvik_without_fuzz_coverage(${target})
        get_property(headers_from GLOBAL PROPERTY TORVIK_UNFUZZED_HEADERS)
        if(NOT headers_from)
            set_property(GLOBAL PROPERTY TORVIK_UNFUZZED_HEADERS ${target})
            set(headers_from ${target})
        endif()
    endif()
    if(headers_from STREQUAL target)
        target_precompile_headers(${target} PRIVATE ${TORVIK_PRECOMPILED_HEADERS})
    else()
        target_precompile_headers(${target} REUSE_FROM ${headers_from})
    endif()
endfunction()
