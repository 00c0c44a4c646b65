#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane::access
{
/** An invisible element that stands in for a hand-drawn control towards screen readers: its title is the
    component's title, its press, on/off state and 0..1 value come from the callbacks. It paints nothing and lets
    every mouse event through to what lies below. Message thread. */
class Proxy : public juce::Component
{
public:
    Proxy();

    juce::AccessibilityRole role = juce::AccessibilityRole::button;
    /** The press action; also the toggle action when `isOn` is set. */
    std::function<void()> onPress;
    /** Makes the element checkable; the result is whether it is checked. */
    std::function<bool()> isOn;
    /** The value 0..1; when set, the element has a value. */
    std::function<double()> getValue;
    /** Sets the value (clamped to 0..1); without it the value is read-only. */
    std::function<void (double)> setValue;
    /** The text of the value; without it the value with two decimals. */
    std::function<juce::String()> valueText;
    /** Step of the value range. */
    double step = 0.05;
    /** Keeps the proxy on its parent's full bounds. */
    bool followParent = false;

    void parentSizeChanged() override;
    void parentHierarchyChanged() override;

    /** The screen-reader handler (public so that tests and owners can build one without a window). */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Proxy)
};
} // namespace sorvane::access
