#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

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

/** The frame of one source panel of the OSC MIXER page: a rounded outline with its caption set into the top edge
    and, when asked, a small level meter beside the caption. Nothing is drawn while it is 20 px or less in either
    direction. The bead target beside it reads its bead fields. Painted in GroupFramePaint.cpp. */
class GroupFrame : public juce::Component
{
public:
    GroupFrame() = default;

    juce::String caption;
    /** The outline is drawn (cleared while the panel is brought forward). */
    bool drawOutline = true;
    /** The meter's level, 0..1; below 0 no meter. */
    float meter = -1.0f;
    /** Caption and meter at the right end of the top edge; also the direction of the bead target's bead. */
    bool captionRight = false;
    /** The bead target draws its bead, lit while the pointer is on it. */
    bool beadShown = false;
    bool beadLit = false;
    /** Height of the bead's centre in the frame; below 0 it sits at 0.72 of the height. */
    float beadY = -1.0f;

    /** The 44 x 4 meter track beside the caption; empty without a meter or while nothing is drawn. */
    juce::Rectangle<float> meterArea() const;

    void paint (juce::Graphics& g) override;

private:
    /** The caption's font, whose size follows the frame's height. */
    juce::Font captionFont() const;
    /** The left end of the gap in the top edge that the caption (and meter) sit in. */
    float gapStart (float captionWidth) const;
    /** The caption's width in its font, measured once per caption and font size. */
    float captionWidthIn (const juce::Font& font);

    /** The outline's stroke, kept between paints (the page's animations repaint the frames under them many times
        a second): the ends of the gap, the edges and the pixel scale it was made for. */
    juce::Path outlineStroke;
    std::array<float, 6> outlineKey {};
    juce::String measuredCaption;
    float measuredHeight = -1.0f, measuredWidth = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupFrame)
};
} // namespace sorvane
