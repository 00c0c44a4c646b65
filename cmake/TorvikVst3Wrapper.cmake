# The framework's VST3 wrapper, built from a copy patched here at configure time. The patches under cmake/patches/
# mend what the wrapper does with outside bytes and how it calls the host; each names what it changes. A patch that
# no longer applies (the installed framework changed) stops the configure: the fault it mends must then be looked at
# again, not built around.

include(${CMAKE_CURRENT_LIST_DIR}/TorvikPatch.cmake)

set(TORVIK_VST3_WRAPPER_PATCHES
    "${CMAKE_CURRENT_LIST_DIR}/patches/vst3-wrapper-bounded-state-trailer.patch"
    "${CMAKE_CURRENT_LIST_DIR}/patches/vst3-wrapper-deferred-host-calls.patch"
    "${CMAKE_CURRENT_LIST_DIR}/patches/vst3-wrapper-gated-entry-points.patch"
    "${CMAKE_CURRENT_LIST_DIR}/patches/vst3-wrapper-audio-thread-values.patch"
    "${CMAKE_CURRENT_LIST_DIR}/patches/vst3-wrapper-controller-teardown.patch"
    "${CMAKE_CURRENT_LIST_DIR}/patches/vst3-wrapper-editor-run-loop.patch"
    "${CMAKE_CURRENT_LIST_DIR}/patches/vst3-wrapper-midi-controller-mapping.patch"
    "${CMAKE_CURRENT_LIST_DIR}/patches/vst3-wrapper-host-ui-thread-tells.patch"
    "${CMAKE_CURRENT_LIST_DIR}/patches/vst3-wrapper-long-blocks.patch"
    "${CMAKE_CURRENT_LIST_DIR}/patches/vst3-wrapper-late-connection.patch")
# The framework's own message thread on Linux, a header the wrapper includes: its copy is patched too, and the copy
# of the wrapper includes it by a path relative to itself.
set(TORVIK_MESSAGE_THREAD_PATCH "${CMAKE_CURRENT_LIST_DIR}/patches/linux-message-thread-gate.patch")

# Points the plug-in client's VST3 target at the patched copy. Call after juce_add_plugin.
function(torvik_patch_vst3_wrapper)
    set(client "${TORVIK_JUCE_MODULES_DIR}/juce_audio_plugin_client")
    set(entry "${client}/juce_audio_plugin_client_VST3.cpp")
    set(wrapper "${client}/VST3/juce_VST3_Wrapper.cpp")
    set(messageThread "utility/juce_LinuxMessageThread.h")

    # The client's target lists every format's entry file (each compiles only for its own format); the VST3 one is
    # swapped for the patched copy.
    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(FIND sources "${entry}" at)
    if(at EQUAL -1 OR NOT EXISTS "${wrapper}")
        message(FATAL_ERROR "The framework's VST3 wrapper is no longer built from ${entry} (the target's sources "
                            "are '${sources}'): the patches in cmake/patches/ cannot be applied to it.")
    endif()

    # The patches are made against the wrapper with its line ends as LF; the copy is patched in a scratch folder
    # and copied on only where it differs, so that a configure recompiles the wrapper only when its text changed.
    set(scratch "${CMAKE_BINARY_DIR}/vst3-wrapper-scratch")
    set(patched "${CMAKE_BINARY_DIR}/vst3-wrapper/juce_audio_plugin_client")
    file(REMOVE_RECURSE "${scratch}")
    file(MAKE_DIRECTORY "${scratch}/VST3")
    # The wrapper includes its module's utility headers by a path relative to itself: from the copy they are named
    # through the module path, as the module's own header names them, so that each is still included once.
    file(READ "${wrapper}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REGEX REPLACE "#include \"\\.\\./utility/([^\"]+)\"" "#include <juce_audio_plugin_client/utility/\\1>"
           text "${text}")
    string(FIND "${text}" "../utility/" relative)
    if(NOT relative EQUAL -1)
        message(FATAL_ERROR "The framework's VST3 wrapper (${wrapper}) names a utility header in a way not known here.")
    endif()
    set(messageThreadInclude "#include <juce_audio_plugin_client/${messageThread}>")
    string(FIND "${text}" "${messageThreadInclude}" at_include)
    if(at_include EQUAL -1 OR NOT EXISTS "${client}/${messageThread}")
        message(FATAL_ERROR "The framework's VST3 wrapper (${wrapper}) no longer includes ${messageThread}.")
    endif()
    file(WRITE "${scratch}/VST3/juce_VST3_Wrapper.cpp" "${text}")
    file(READ "${client}/${messageThread}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    file(WRITE "${scratch}/${messageThread}" "${text}")

    foreach(patch IN LISTS TORVIK_VST3_WRAPPER_PATCHES)
        torvik_apply_patch("${patch}" "${scratch}" "the framework's VST3 wrapper (${wrapper})")
    endforeach()
    torvik_apply_patch("${TORVIK_MESSAGE_THREAD_PATCH}" "${scratch}" "the framework's message thread (${client}/${messageThread})")
    # The wrapper takes the patched header from beside it, after the patches (they are made against the module path).
    file(READ "${scratch}/VST3/juce_VST3_Wrapper.cpp" text)
    string(REPLACE "${messageThreadInclude}" "#include \"../${messageThread}\"" text "${text}")
    file(WRITE "${scratch}/VST3/juce_VST3_Wrapper.cpp" "${text}")

    file(MAKE_DIRECTORY "${patched}/VST3" "${patched}/utility")
    file(COPY_FILE "${scratch}/VST3/juce_VST3_Wrapper.cpp" "${patched}/VST3/juce_VST3_Wrapper.cpp" ONLY_IF_DIFFERENT)
    file(COPY_FILE "${scratch}/${messageThread}" "${patched}/${messageThread}" ONLY_IF_DIFFERENT)
    file(COPY_FILE "${entry}" "${patched}/juce_audio_plugin_client_VST3.cpp" ONLY_IF_DIFFERENT)
    file(REMOVE_RECURSE "${scratch}")

    list(REMOVE_AT sources ${at})
    list(INSERT sources ${at} "${patched}/juce_audio_plugin_client_VST3.cpp")
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${sources}")
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${TORVIK_VST3_WRAPPER_PATCHES} "${TORVIK_MESSAGE_THREAD_PATCH}" "${wrapper}" "${entry}"
        "${client}/${messageThread}")
endfunction()

# The VST3 SDK's reference counting, which reads the count with a plain load after its atomic add on Linux (the
# patches say why that frees twice): its sources are compiled from copies patched here, in the build's vst3-sdk folder,
# which each target compiling the SDK's sources searches before the SDK's own (the wrapper and the host's framework
# copy include them through the framework's juce_VST3Headers.h; the bare host compiles funknown.cpp itself).
set(TORVIK_VST3_SDK_PATCHES
    "pluginterfaces/base/funknown.cpp|${CMAKE_CURRENT_LIST_DIR}/patches/vst3-sdk-atomic-reference-count.patch"
    "base/source/fobject.cpp|${CMAKE_CURRENT_LIST_DIR}/patches/vst3-sdk-fobject-release-count.patch")
set(TORVIK_VST3_SDK_PATCHED "${CMAKE_BINARY_DIR}/vst3-sdk")

# torvik_use_patched_vst3_sdk(<target>): the target finds the patched copies before the SDK's sources.
function(torvik_use_patched_vst3_sdk target)
    get_property(made GLOBAL PROPERTY TORVIK_VST3_SDK_PATCHED_MADE)
    if(NOT made)
        set(sdk "${TORVIK_JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
        set(scratch "${CMAKE_BINARY_DIR}/vst3-sdk-scratch")
        set(patchTexts "")
        foreach(entry IN LISTS TORVIK_VST3_SDK_PATCHES)
            string(REPLACE "|" ";" entry "${entry}")
            list(GET entry 0 source)
            list(GET entry 1 patch)
            if(NOT EXISTS "${sdk}/${source}")
                message(FATAL_ERROR "The framework's VST3 SDK no longer has ${sdk}/${source}: the patch ${patch} must "
                                    "be looked at again.")
            endif()
            file(REMOVE_RECURSE "${scratch}")
            file(READ "${sdk}/${source}" text)
            string(REPLACE "\r\n" "\n" text "${text}")
            file(WRITE "${scratch}/${source}" "${text}")
            torvik_apply_patch("${patch}" "${scratch}" "the framework's VST3 SDK (${sdk}/${source})")
            file(READ "${patch}" text)
            string(APPEND patchTexts "${source}\n${text}")
            get_filename_component(folder "${TORVIK_VST3_SDK_PATCHED}/${source}" DIRECTORY)
            file(MAKE_DIRECTORY "${folder}")
            file(COPY_FILE "${scratch}/${source}" "${TORVIK_VST3_SDK_PATCHED}/${source}" ONLY_IF_DIFFERENT)
            file(REMOVE_RECURSE "${scratch}")
            set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch}"
                "${sdk}/${source}")
        endforeach()
        # Named on the compile line: a copy that now shadows an SDK source the compile found before changes no line and
        # no file it read, and neither the build nor the compiler cache would see it; the patches' text changes this.
        string(SHA1 patchesHash "${patchTexts}")
        set_property(GLOBAL PROPERTY TORVIK_VST3_SDK_PATCHED_MADE "${patchesHash}")
    endif()
    get_property(patchesHash GLOBAL PROPERTY TORVIK_VST3_SDK_PATCHED_MADE)
    target_include_directories(${target} BEFORE PRIVATE "${TORVIK_VST3_SDK_PATCHED}")
    target_compile_definitions(${target} PRIVATE TORVIK_VST3_SDK_PATCHES=${patchesHash})
endfunction()
