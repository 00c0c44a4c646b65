# Settings shared by every target that compiles against the JUCE modules: the plug-in's shared code, the tests and
# the tools. They must match, or the headers disagree with the compiled modules.

get_target_property(TORVIK_JUCE_MODULE_PATH juce::juce_core INTERFACE_JUCE_MODULE_PATH)
set(TORVIK_JUCE_MODULES_DIR "${TORVIK_JUCE_MODULE_PATH}")

function(torvik_configure_juce_target target)
    target_compile_definitions(${target} PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        $<IF:$<CONFIG:DEBUG>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
    target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()

# A target built on the whole of src/: every layer up to the editor, the framework's modules from the plug-in's shared
# code and the embedded resources.
function(torvik_link_shared_code target)
    target_link_libraries(${target} PRIVATE torvik_editor torvik_resources)
endfunction()
