#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
/** The thin rounded outline around a page, drawn while the skin's `frames` is set. Lets every click through. */
class Frame : public juce::Component
{
public:
    Frame();
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Frame)
};

/** The panel-coloured background behind everything, with a backdrop-coloured top line. */
class Backdrop : public juce::Component
{
public:
    Backdrop() = default;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Backdrop)
};

/** A captioned group outline; the fields are the appearance its painter reads. The painter is the editor's. */
class GroupFrame : public juce::Component
{
public:
    GroupFrame() = default;

    juce::String caption;
    bool showOutline = true;
    float titleWidth = -1.0f;
    bool beadLeft = false;   ///< direction of the bead target: true to the left
    bool beadShown = false;
    bool beadLit = false;
    float beadY = -1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupFrame)
};
} // namespace sorvane
