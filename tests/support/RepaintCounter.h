#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvik::testing
{
/** Counts the repaints asked of a component: a visible component's repaint goes through its cached image first.
    Give it with `setCachedComponentImage`, which hands it to the component for good. */
struct RepaintCounter : juce::CachedComponentImage
{
    int count = 0;
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return true;
    }
    void releaseResources() override {}
};
} // namespace torvik::testing
