#pragma once

#include "editor/SorvaneContent.h"
#include "editor/WindowConstrainer.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace sorvane
{
class SorvaneProcessor;

/** The plug-in's editor window. It holds one content laid out on a fixed design 1400 pixels wide, scales it uniformly
    to its own width, keeps the design's aspect ratio within fixed width limits and remembers its scale in the project
    ("editorScaleDeck"). A shown window is kept inside the work area of its display. The host owns it; it lives no
    longer than its processor. Message thread. */
class SorvaneEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit SorvaneEditor (SorvaneProcessor& owner);
    ~SorvaneEditor() override;

    /** Scales the content to the window's width and stores the scale in the project. */
    void resized() override;

    /** Draws the content's static layers (surround, plate, screen) from an image made at the window's pixel size,
        rebuilt when the size, the skin or the deck changes; the content paints everything else over it. */
    void paint (juce::Graphics& g) override;

    /** Sets the aspect ratio and size limits for the deck state and gives the window its size: the stored scale's
        width when there is one, else the first width from the main display's work area; a shown window no larger
        than its display's work area allows. */
    void applySizeLimits();

    /** Once the editor is on screen (in its window), shrinks it when the display's work area cannot hold it. */
    void parentHierarchyChanged() override;

    /** The room the window has now, in the editor's own pixels: its display's work area and the frame its window
        adds around the editor; nothing while it is not on screen. */
    std::optional<geometry::WindowRoom> windowRoom() const;

    /** When the editor sits in a window of its own making (the Standalone's), moves that window back inside its
        display's work area should it stick out. A host places its own windows. */
    void keepWindowOnScreen();

    /** The content, for tests and the benchmarks. */
    SorvaneContent& getContent() noexcept { return content; }

private:
    SorvaneProcessor& processor;
    SorvaneContent content;
    WindowConstrainer constrainer;

    juce::Image background;
    juce::String backgroundKey;

    /** Runs keepWindowOnScreen once a resize has settled and no mouse button is held. */
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvaneEditor)
};
} // namespace sorvane
