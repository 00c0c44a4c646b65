#pragma once

// The plug-in's editor in a window of the host, as a DAW opens and closes it, for the host programs' tests.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace torvikhost
{
/** Whether there is a screen to open windows on (the tests that open the editor need one: xvfb-run). */
inline bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** An editor window of an instance, on the desktop while it lives; closed as a host closes it. */
struct OpenEditor
{
    explicit OpenEditor (juce::AudioPluginInstance& instanceToUse) : instance (instanceToUse)
    {
        editor = instance.createEditorIfNeeded();
        if (editor != nullptr)
        {
            window = std::make_unique<juce::DocumentWindow> ("TORVIK", juce::Colours::black, 0, true);
            window->setUsingNativeTitleBar (false);
            window->setContentNonOwned (editor, true);
            window->setVisible (true);
        }
        pump (40);
    }

    ~OpenEditor()
    {
        // JUCE 7.0.5's host side embeds the plug-in's window in a component that answers a resize of that window
        // with an asynchronous call holding a plain pointer to itself; run after the editor is deleted, it reads
        // freed memory. A resize made just before closing (the tests resize, and opening sizes the window) is
        // answered here first, as a host's running event loop would have done while a person reached for the close
        // button.
        pump (100);

        // As a host closes a plug-in window: the editor goes first, then the window that held it.
        if (editor != nullptr)
        {
            instance.editorBeingDeleted (editor);
            delete editor;
        }
        window.reset();
        pump (10);
    }

    /** Runs the host's message loop for a while. */
    static void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    juce::AudioPluginInstance& instance;
    juce::AudioProcessorEditor* editor = nullptr;
    std::unique_ptr<juce::DocumentWindow> window;

    JUCE_DECLARE_NON_COPYABLE (OpenEditor)
};
} // namespace torvikhost
