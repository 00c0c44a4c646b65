# The framework's GUI module, built with two of its parts patched here at configure time: the file browser
# (cmake/patches/file-browser-default-places.patch: the browser's default places read no list of the user's folders)
# and the X11 window system (cmake/patches/x11-window-static-gravity.patch: a window that draws its own title bar stays
# where it asks to be under a window manager that frames it anyway). The module is one unity file that includes its
# parts by paths relative to itself: a copy of it names every part through the module path, as before, except the
# patched parts, which it takes from the patched copies beside it. A patch that no longer applies stops the configure,
# as the VST3 wrapper's do.

include(${CMAKE_CURRENT_LIST_DIR}/TorvikPatch.cmake)

# Each patched part of the module, followed by its patch.
set(TORVIK_GUI_BASICS_PATCHES
    "filebrowser/juce_FileBrowserComponent.cpp" "${CMAKE_CURRENT_LIST_DIR}/patches/file-browser-default-places.patch"
    "native/x11/juce_linux_XWindowSystem.cpp" "${CMAKE_CURRENT_LIST_DIR}/patches/x11-window-static-gravity.patch"
    "native/x11/juce_linux_XWindowSystem.cpp" "${CMAKE_CURRENT_LIST_DIR}/patches/x11-display-named-and-survivable.patch")

# Points the GUI module's target at the copy. Call before any target compiles the module.
function(torvik_patch_file_browser)
    set(module "${TORVIK_JUCE_MODULES_DIR}/juce_gui_basics")
    set(unity "${module}/juce_gui_basics.cpp")

    get_target_property(sources juce_gui_basics INTERFACE_SOURCES)
    list(FIND sources "${unity}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "The framework's GUI module is no longer built from ${unity} (the target's sources are "
                            "'${sources}'): the patches ${TORVIK_GUI_BASICS_PATCHES} cannot be applied to it.")
    endif()

    set(scratch "${CMAKE_BINARY_DIR}/gui-basics-scratch")
    set(patched "${CMAKE_BINARY_DIR}/gui-basics/juce_gui_basics")
    file(REMOVE_RECURSE "${scratch}")
    file(READ "${unity}" unityText)
    set(parts "")
    set(depends "${unity}")
    set(pairs ${TORVIK_GUI_BASICS_PATCHES})
    while(pairs)
        list(POP_FRONT pairs part patch)
        if(NOT EXISTS "${module}/${part}")
            message(FATAL_ERROR "The framework's GUI module no longer has ${part}: the patch ${patch} cannot be applied.")
        endif()
        # A part named again takes its next patch over the ones before, in the order listed.
        if(NOT part IN_LIST parts)
            get_filename_component(folder "${part}" DIRECTORY)
            file(MAKE_DIRECTORY "${scratch}/${folder}")
            file(READ "${module}/${part}" text)
            string(REPLACE "\r\n" "\n" text "${text}")
            file(WRITE "${scratch}/${part}" "${text}")

            string(FIND "${unityText}" "#include \"${part}\"" found)
            if(found EQUAL -1)
                message(FATAL_ERROR "The framework's GUI module (${unity}) no longer includes ${part} by that name.")
            endif()
            list(APPEND parts "${part}")
        endif()
        torvik_apply_patch("${patch}" "${scratch}" "the framework's ${part} (${module}/${part})")
        list(APPEND depends "${patch}" "${module}/${part}")
    endwhile()

    # The unity file: every part it names relatively is named through the module path, the patched parts by the names
    # of the patched copies, which lie beside the copy of the unity file.
    set(i 0)
    foreach(part IN LISTS parts)
        string(REPLACE "#include \"${part}\"" "#include <@patched-part-${i}@>" unityText "${unityText}")
        math(EXPR i "${i} + 1")
    endforeach()
    string(REGEX REPLACE "#include \"([^\"]+)\"" "#include <juce_gui_basics/\\1>" unityText "${unityText}")
    set(i 0)
    foreach(part IN LISTS parts)
        string(REPLACE "#include <@patched-part-${i}@>" "#include \"${part}\"" unityText "${unityText}")
        math(EXPR i "${i} + 1")
    endforeach()
    file(WRITE "${scratch}/juce_gui_basics.cpp" "${unityText}")

    file(MAKE_DIRECTORY "${patched}")
    file(COPY_FILE "${scratch}/juce_gui_basics.cpp" "${patched}/juce_gui_basics.cpp" ONLY_IF_DIFFERENT)
    foreach(part IN LISTS parts)
        get_filename_component(folder "${part}" DIRECTORY)
        file(MAKE_DIRECTORY "${patched}/${folder}")
        file(COPY_FILE "${scratch}/${part}" "${patched}/${part}" ONLY_IF_DIFFERENT)
    endforeach()
    file(REMOVE_RECURSE "${scratch}")

    list(REMOVE_AT sources ${at})
    list(INSERT sources ${at} "${patched}/juce_gui_basics.cpp")
    set_property(TARGET juce_gui_basics PROPERTY INTERFACE_SOURCES "${sources}")
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${depends})
endfunction()
