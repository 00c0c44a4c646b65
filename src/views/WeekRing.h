#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "sky/Week.h"
#include "views/FrameTimer.h"
#include "views/LayerCache.h"

#include <functional>
#include <utility>
#include <vector>

namespace sorvane
{
class SorvaneProcessor;

/** The SKY page's clock of the week: a ring of 28 ticks (seven days of four quarters), one dot per approach of the
    playing week at its moment in the week, and a playhead that lights the approaches near it. A button on the ring
    flips it over to the sky order panel. Reads the processor, writes nothing; its actions go through callbacks.
    A 33 ms timer runs while it is visible. Message thread only. */
class WeekRing : public juce::Component, public FrameTimer
{
public:
    /** Where one approach's dot stands and how it is drawn. */
    struct Dot
    {
        float angle = 0.0f;  ///< degrees, clockwise from +x, jitter included
        float radius = 0.0f; ///< distance from the centre after the keep-clear zone
        juce::Point<float> at;
        float passing = 0.0f; ///< playhead proximity A
        float size = 0.0f;    ///< core radius D
        float alpha = 0.0f;   ///< core alpha
    };

    WeekRing();
    ~WeekRing() override;

    void visibilityChanged() override;
    void timerCallback() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    juce::Point<float> centre() const noexcept;
    /** min (w, h) / 2 - 12. */
    float ringRadius() const noexcept;
    bool onButton (juce::Point<float> p) const;
    bool onBand (juce::Point<float> p) const;

    /** Adds where the playhead, its knob and the dots it lights are drawn for the shown position: all that a move
        of the playhead changes. */
    void addPlayheadArea (juce::RectangleList<int>& area) const;

    /** Where event k is drawn for the ring's present size, inner radius, playhead and envelope values. */
    Dot dotFor (const ostvel::WeekEvent& event, int k) const;

    //==================================================================================================================
    SorvaneProcessor* processor = nullptr;
    /** The playhead last drawn, 0..1; -1 for none. */
    float shownPosition = -1.0f;
    float shownAttack = 0.0f;
    float shownRelease = 0.0f;
    /** Inner edge of the dot band and start of the playhead line; the page layout sets it. */
    float innerRadius = 52.0f;
    /** How far the ring has flipped over to the sky order, 0..1; written by the editor's flip. */
    float flip = 0.0f;
    std::function<void()> onFlip;
    /** The pointer entered (true) or left (false) the ring button. */
    std::function<void (bool)> onHover;
    bool hovering = false;
    /** Pictures of the neighbouring controls taken at the start of a flip, drawn into the blurred copy. */
    std::vector<std::pair<juce::Image, juce::Point<int>>> neighbourPictures;

    /** Counts repaints the timer asked for; for tests and diagnostics. */
    int timerRepaints = 0;
    /** The circles and ticks, kept between frames. */
    LayerCache ringLayer;

private:
    void drawContents (juce::Graphics& g, bool withPictures);
    void setHovering (bool isOnButton);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WeekRing)
};
} // namespace sorvane
