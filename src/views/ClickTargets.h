#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{
class GroupFrame;

/** An invisible area over a group frame's caption: a double click brings the group forward. Message thread only. */
class TitleTarget : public juce::Component
{
public:
    TitleTarget();

    std::function<void (const juce::MouseEvent&)> onDoubleClick;

    void mouseDoubleClick (const juce::MouseEvent& event) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TitleTarget)
};

/** A small bead on a rail beside a group frame: a click brings the group forward, hovering lights the bead. It
    draws its frame's bead while the frame shows one. Message thread only. */
class BeadTarget : public juce::Component
{
public:
    BeadTarget();

    /** A click with any button but the right one (pop-up menu clicks are ignored). */
    std::function<void (const juce::MouseEvent&)> onClick;
    /** The pointer entered (true) or left (false). */
    std::function<void (bool)> onHover;
    /** The frame whose bead fields (direction, shown, lit) the target draws. */
    GroupFrame* frame = nullptr;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BeadTarget)
};
} // namespace sorvane
