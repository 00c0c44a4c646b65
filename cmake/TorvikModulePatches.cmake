# Framework modules built with some of their parts patched here at configure time. A module is one unity file that
# includes its parts by paths relative to itself: a copy of it names every part through the module path, as before,
# except the patched parts, which it takes from the patched copies beside it. A patch that no longer applies stops the
# configure, as the VST3 wrapper's do.
#
# The GUI module, for every target that compiles it: the file browser (file-browser-default-places.patch: the
# browser's default places read no list of the user's folders) and the X11 window system
# (x11-window-static-gravity.patch: a window that draws its own title bar stays where it asks to be under a window
# manager that frames it anyway; x11-display-named-and-survivable.patch).
#
# The events module, for the plug-in's shared code only (the host programs' copy stays the framework's own, as a
# host's is): the message queue's descriptor callback (linux-message-queue-turn.patch: one call serves the messages
# queued when it began, so a host's run loop that calls it gets its thread back however fast the plug-in posts).

include(${CMAKE_CURRENT_LIST_DIR}/TorvikPatch.cmake)

# Each patched part of a module, followed by its patch.
set(TORVIK_GUI_BASICS_PATCHES
    "filebrowser/juce_FileBrowserComponent.cpp" "${CMAKE_CURRENT_LIST_DIR}/patches/file-browser-default-places.patch"
    "native/x11/juce_linux_XWindowSystem.cpp" "${CMAKE_CURRENT_LIST_DIR}/patches/x11-window-static-gravity.patch"
    "native/x11/juce_linux_XWindowSystem.cpp" "${CMAKE_CURRENT_LIST_DIR}/patches/x11-display-named-and-survivable.patch")
set(TORVIK_EVENTS_PATCHES
    "native/juce_linux_Messaging.cpp" "${CMAKE_CURRENT_LIST_DIR}/patches/linux-message-queue-turn.patch")

# torvik_patch_module(<module> <consumer property> <part> <patch> [<part> <patch>...]): points the module's target at
# a patched copy, for the targets whose <consumer property> is true, or for every target when it is "". Call before
# any target compiles the module.
function(torvik_patch_module name consumer)
    set(module "${TORVIK_JUCE_MODULES_DIR}/${name}")
    set(unity "${module}/${name}.cpp")

    get_target_property(sources ${name} INTERFACE_SOURCES)
    list(FIND sources "${unity}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "The framework's ${name} is no longer built from ${unity} (the target's sources are "
                            "'${sources}'): the patches ${ARGN} cannot be applied to it.")
    endif()

    set(scratch "${CMAKE_BINARY_DIR}/${name}-scratch")
    set(patched "${CMAKE_BINARY_DIR}/patched-modules/${name}")
    file(REMOVE_RECURSE "${scratch}")
    file(READ "${unity}" unityText)
    set(parts "")
    set(depends "${unity}")
    set(pairs ${ARGN})
    while(pairs)
        list(POP_FRONT pairs part patch)
        if(NOT EXISTS "${module}/${part}")
            message(FATAL_ERROR "The framework's ${name} no longer has ${part}: the patch ${patch} cannot be applied.")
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
                message(FATAL_ERROR "The framework's ${name} (${unity}) no longer includes ${part} by that name.")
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
    string(REGEX REPLACE "#include \"([^\"]+)\"" "#include <${name}/\\1>" unityText "${unityText}")
    set(i 0)
    foreach(part IN LISTS parts)
        string(REPLACE "#include <@patched-part-${i}@>" "#include \"${part}\"" unityText "${unityText}")
        math(EXPR i "${i} + 1")
    endforeach()
    file(WRITE "${scratch}/${name}.cpp" "${unityText}")

    file(MAKE_DIRECTORY "${patched}")
    file(COPY_FILE "${scratch}/${name}.cpp" "${patched}/${name}.cpp" ONLY_IF_DIFFERENT)
    foreach(part IN LISTS parts)
        get_filename_component(folder "${part}" DIRECTORY)
        file(MAKE_DIRECTORY "${patched}/${folder}")
        file(COPY_FILE "${scratch}/${part}" "${patched}/${part}" ONLY_IF_DIFFERENT)
    endforeach()
    file(REMOVE_RECURSE "${scratch}")

    list(REMOVE_AT sources ${at})
    if(consumer STREQUAL "")
        list(INSERT sources ${at} "${patched}/${name}.cpp")
    else()
        list(INSERT sources ${at} "$<IF:$<BOOL:$<TARGET_PROPERTY:${consumer}>>,${patched}/${name}.cpp,${unity}>")
    endif()
    set_property(TARGET ${name} PROPERTY INTERFACE_SOURCES "${sources}")
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${depends})
endfunction()
