# The framework's plug-in hosting, compiled once for the programs that load the built TORVIK.vst3 as a host would
# (the host tests and the host benchmark): their own copy of the modules, apart from the plug-in's, with VST3 hosting
# and the audio formats. LV2 hosting, which only the host benchmark uses (for its peer synthesiser), is compiled in
# when the benchmarks are built.
function(torvik_host_juce)
    if(TARGET torvik_host_juce)
        return()
    endif()
    if(TORVIK_BUILD_BENCHMARKS)
        set(lv2 1)
    else()
        set(lv2 0)
    endif()
    add_library(torvik_host_juce STATIC)
    target_link_libraries(torvik_host_juce
        PRIVATE
            juce::juce_audio_processors
            juce::juce_audio_formats
        PUBLIC
            PkgConfig::TORVIK_CODECS)
    # The host's copy is compiled at -O1, in every build: it loads the plug-in, calls it and waits on it, and spends
    # little time of its own, where -O3 took its compile half as long again.
    target_compile_options(torvik_host_juce PRIVATE -O1)
    torvik_sanitize_framework(torvik_host_juce)
    # The SDK's reference counting from the patched copy, as the plug-in's (cmake/TorvikVst3Wrapper.cmake).
    torvik_use_patched_vst3_sdk(torvik_host_juce)
    # Under AddressSanitizer the host's copy goes uninstrumented: the host program holds the sanitizer's runtime, which
    # watches every allocation, and the VST3 it loads, ours, is instrumented. That halves the copy's compile, which took
    # some 700 s of a busy core instrumented. ThreadSanitizer must see the host's own atomics and locks, so its build
    # instruments the copy.
    if(TORVIK_SANITIZE STREQUAL "address")
        target_compile_options(torvik_host_juce PRIVATE -fno-sanitize=all)
        # Nor does that build's host open an editor (it runs the host-threads and long-blocks tests, with none:
        # scripts/sanitizers.sh), so the copy's GUI modules are left unoptimised there: 27 s of compile instead of 66.
        # The properties hold for the sources of this folder's targets only, not for the plug-in's copy.
        foreach(module juce_graphics juce_gui_basics juce_gui_extra)
            get_target_property(sources ${module} INTERFACE_SOURCES)
            list(FILTER sources INCLUDE REGEX "/${module}\\.cpp$")
            set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS -O0)
        endforeach()
    endif()
    target_compile_definitions(torvik_host_juce PUBLIC
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=${lv2}
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_STANDALONE_APPLICATION=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_MODULE_AVAILABLE_juce_audio_processors=1
        JUCE_MODULE_AVAILABLE_juce_audio_formats=1
        $<IF:$<CONFIG:DEBUG>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
    target_include_directories(torvik_host_juce PUBLIC "${TORVIK_JUCE_MODULES_DIR}")
    target_compile_features(torvik_host_juce PUBLIC cxx_std_20)
endfunction()
