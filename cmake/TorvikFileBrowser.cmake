# The framework's GUI module, built with its file browser patched here at configure time
# (cmake/patches/file-browser-default-places.patch: the browser's default places read no list of the user's folders).
# The module is one unity file that includes its parts by paths relative to itself: a copy of it names every part
# through the module path, as before, except the file browser, which it takes from the patched copy beside it. A patch
# that no longer applies stops the configure, as the VST3 wrapper's do.

include(${CMAKE_CURRENT_LIST_DIR}/TorvikPatch.cmake)

set(TORVIK_FILE_BROWSER_PATCH "${CMAKE_CURRENT_LIST_DIR}/patches/file-browser-default-places.patch")

# Points the GUI module's target at the copy. Call before any target compiles the module.
function(torvik_patch_file_browser)
    set(module "${TORVIK_JUCE_MODULES_DIR}/juce_gui_basics")
    set(unity "${module}/juce_gui_basics.cpp")
    set(part "filebrowser/juce_FileBrowserComponent.cpp")

    get_target_property(sources juce_gui_basics INTERFACE_SOURCES)
    list(FIND sources "${unity}" at)
    if(at EQUAL -1 OR NOT EXISTS "${module}/${part}")
        message(FATAL_ERROR "The framework's GUI module is no longer built from ${unity} (the target's sources are "
                            "'${sources}'): the patch ${TORVIK_FILE_BROWSER_PATCH} cannot be applied to it.")
    endif()

    set(scratch "${CMAKE_BINARY_DIR}/gui-basics-scratch")
    set(patched "${CMAKE_BINARY_DIR}/gui-basics/juce_gui_basics")
    file(REMOVE_RECURSE "${scratch}")
    file(MAKE_DIRECTORY "${scratch}/filebrowser")
    file(READ "${module}/${part}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    file(WRITE "${scratch}/${part}" "${text}")
    torvik_apply_patch("${TORVIK_FILE_BROWSER_PATCH}" "${scratch}" "the framework's file browser (${module}/${part})")

    # The unity file: every part it names relatively is named through the module path, the file browser by the name
    # of the patched copy, which lies beside the copy of the unity file.
    file(READ "${unity}" text)
    string(REPLACE "#include \"${part}\"" "#include <@patched-part@>" text "${text}")
    string(REGEX REPLACE "#include \"([^\"]+)\"" "#include <juce_gui_basics/\\1>" text "${text}")
    string(REPLACE "#include <@patched-part@>" "#include \"${part}\"" text "${text}")
    string(FIND "${text}" "#include \"${part}\"" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "The framework's GUI module (${unity}) no longer includes ${part} by that name.")
    endif()
    file(WRITE "${scratch}/juce_gui_basics.cpp" "${text}")

    file(MAKE_DIRECTORY "${patched}/filebrowser")
    file(COPY_FILE "${scratch}/juce_gui_basics.cpp" "${patched}/juce_gui_basics.cpp" ONLY_IF_DIFFERENT)
    file(COPY_FILE "${scratch}/${part}" "${patched}/${part}" ONLY_IF_DIFFERENT)
    file(REMOVE_RECURSE "${scratch}")

    list(REMOVE_AT sources ${at})
    list(INSERT sources ${at} "${patched}/juce_gui_basics.cpp")
    set_property(TARGET juce_gui_basics PROPERTY INTERFACE_SOURCES "${sources}")
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${TORVIK_FILE_BROWSER_PATCH}" "${unity}" "${module}/${part}")
endfunction()
