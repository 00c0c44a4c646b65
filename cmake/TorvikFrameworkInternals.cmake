# views/HeldWindowEvents.cpp reaches below the framework's public interface on Linux: it calls
# juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd, which the framework marks internal, to have the
# framework's own reader of the X11 connection dispatch the events its repaint read into the library's queue. What it
# relies on is in the three files below, checked here as they were when that code was last read against them. Any
# other text of them (a JUCE upgrade) stops the configure: the dispatch must then be read again against the new
# framework, and the hashes below updated, not built around.

if(CMAKE_SYSTEM_NAME MATCHES "Linux|BSD")
    # Each file, relative to the module folder, and the SHA-256 of its text with LF line ends (JUCE 7.0.5).
    set(TORVIK_HELD_EVENTS_FRAMEWORK_FILES
        # The internal declaration called.
        "juce_events/native/juce_linux_EventLoopInternal.h"
        "eb79d04a5416ce1936256c21afe7aef86555116fbb091bd0cf26db2026cd8fc1"
        # What the call does: runs the callback registered for the descriptor, on the message thread.
        "juce_events/native/juce_linux_Messaging.cpp"
        "c19fb103831927c3d2e8e1db58cb758e9151a80833a9aa1f7308e47afdb09d6e"
        # The callback registered for the connection (it dispatches the whole queue) and the repaint that reads ahead.
        "juce_gui_basics/native/x11/juce_linux_XWindowSystem.cpp"
        "80cd803c87727a5014953add49e8164596c0eaedbe2cea1f9b841ef375f11a58")

    set(checked)
    list(LENGTH TORVIK_HELD_EVENTS_FRAMEWORK_FILES count)
    math(EXPR last "${count} - 1")
    foreach(at RANGE 0 ${last} 2)
        math(EXPR hash_at "${at} + 1")
        list(GET TORVIK_HELD_EVENTS_FRAMEWORK_FILES ${at} name)
        list(GET TORVIK_HELD_EVENTS_FRAMEWORK_FILES ${hash_at} expected)
        set(path "${TORVIK_JUCE_MODULES_DIR}/${name}")
        if(NOT EXISTS "${path}")
            message(FATAL_ERROR "The framework's ${name} is missing from ${TORVIK_JUCE_MODULES_DIR}, and "
                                "src/views/HeldWindowEvents.cpp relies on it: read that code again against the "
                                "installed JUCE before building, then update cmake/TorvikFrameworkInternals.cmake.")
        endif()
        file(READ "${path}" text)
        string(REPLACE "\r\n" "\n" text "${text}")
        string(SHA256 actual "${text}")
        if(NOT actual STREQUAL expected)
            message(FATAL_ERROR "The framework's ${path} differs from the text it was checked against (JUCE 7.0.5 "
                                "as Debian's juce-modules-source ships it), and src/views/HeldWindowEvents.cpp calls "
                                "a framework internal through it. Read the held window events' dispatch again "
                                "against the installed JUCE, then put the file's new SHA-256 (${actual}) in "
                                "cmake/TorvikFrameworkInternals.cmake.")
        endif()
        list(APPEND checked "${path}")
    endforeach()
    # An upgrade of the framework runs the check again at the next build.
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${checked})
endif()
