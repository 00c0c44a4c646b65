#pragma once

#include "editor/SorvaneContent.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace sorvane
{
class SorvaneProcessor;

/** The plug-in's editor window. It holds one content laid out on a fixed design 1400 pixels wide, scales it uniformly
    to its own width, keeps the design's aspect ratio within fixed width limits and remembers its scale in the project
    ("editorScaleDeck"). The host owns it; it lives no longer than its processor. Message thread. */
class SorvaneEditor : public juce::AudioProcessorEditor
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
        width when there is one, else the first width from the main display's work area. */
    void applySizeLimits();

    /** The content, for tests and the benchmarks. */
    SorvaneContent& getContent() noexcept { return content; }

private:
    SorvaneProcessor& processor;
    SorvaneContent content;
    juce::ComponentBoundsConstrainer constrainer;

    juce::Image background;
    juce::String backgroundKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvaneEditor)
};
} // namespace sorvane
