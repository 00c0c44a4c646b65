#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{
/** The back of the week ring: toggles REVERSE and RANDOMISE that set the order in which the week plays. The panel
    lets clicks through to its buttons only and wants keyboard focus; its paint draws nothing. Message thread only. */
class SkyOrder : public juce::Component
{
public:
    SkyOrder();

    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** Sets both toggles from the processor's flags without calling `onOrderChanged`. */
    void showOrder (bool reverse, bool random);

    juce::TextButton reverseButton{ "REVERSE" };
    juce::TextButton randomButton{ "RANDOMISE" };
    /** Escape without shift, control or alt; bound to turn the ring back. */
    std::function<void()> onClose;
    /** A toggle was clicked: the new states of both, for the processor's week order. */
    std::function<void (bool reverse, bool random)> onOrderChanged;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkyOrder)
};
} // namespace sorvane
