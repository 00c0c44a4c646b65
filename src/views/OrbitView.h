#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "sky/Week.h"
#include "views/FrameTimer.h"

#include <array>
#include <functional>

namespace sorvane
{
class SorvaneProcessor;

/** The central display of the SKY page: the playing week as a clock. A ring whose full turn is one week, one dot per
    close approach at its moment in the week, the playhead, the name of the anchor the sky has chosen, a week strip
    with day letters along the bottom and a readout of eight values. Four invisible zones around the ring set
    "gravity", "tone", "space" and "edge"; the rim moves the week; a button on the ring toggles the sky chooser.

    The view draws at design size (the editor scales the whole content); the ring centre is (width / 2, 182). It polls
    the processor from a 33 ms timer and repaints only when a polled value moved. Message thread only. */
class OrbitView : public juce::Component, public FrameTimer
{
public:
    /** The smoothed parameter values the drawing uses. */
    struct Snapshot
    {
        float gravity = 0.0f, edge = 0.0f, tone = 0.0f, attack = 0.0f, release = 0.0f, space = 0.0f, absorb = 0.0f,
              width = 0.0f;

        /** Value i in declaration order (0 gravity .. 7 width). */
        float& operator[] (int i) noexcept
        {
            switch (i)
            {
            case 0:
                return gravity;
            case 1:
                return edge;
            case 2:
                return tone;
            case 3:
                return attack;
            case 4:
                return release;
            case 5:
                return space;
            case 6:
                return absorb;
            default:
                return width;
            }
        }

        static constexpr int size = 8;
        static constexpr int releaseIndex = 4;
    };

    /** One parameter zone around the ring: angles in degrees, clockwise from +x. */
    struct Arc
    {
        const char* id;
        const char* label;
        float start, end;
        bool labelLeft;
        const char* hint;
    };

    /** Where one approach's dot stands and how it is drawn, in view pixels. */
    struct Dot
    {
        float angle = 0.0f;  ///< degrees, clockwise from +x, jitter included
        float radius = 0.0f; ///< distance on the ring before the width squeeze and the wander
        float x = 0.0f, y = 0.0f;
        float nearness = 0.0f; ///< sqrt of the clamped nearness
        float passing = 0.0f;  ///< playhead proximity A, 0..~1
        float fade = 1.0f;     ///< the absorb fade k
        float alpha = 0.0f;    ///< core alpha C
        float size = 0.0f;     ///< size D
        juce::Colour colour;
    };

    /** The parts of the view under the pointer. */
    enum Part : int
    {
        noPart = -1,
        rimPart = 4,
        skyButtonPart = 5
    };

    static const std::array<Arc, 4> arcs;
    static const std::array<const char*, 7> anchorNames;

    static constexpr float centreY = 182.0f;
    static constexpr float ringRadius = 196.0f;
    static constexpr float arcRadius = 286.16f;
    static constexpr int rimClickDelayMs = 420;

    explicit OrbitView (SorvaneProcessor& processorToUse);
    ~OrbitView() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** The processor's values now: the first seven modulated, width raw. */
    Snapshot readParameters() const;

    /** Sizes the arc labels and the hover zones: max (m, min (c, 1)) of the view's half size. */
    float scale() const noexcept;

    /** The ring centre, (width / 2, 182). */
    juce::Point<float> centre() const noexcept;

    /** Where event `index` of a week is drawn for the given state; stays finite for any event. cx is the ring
        centre's x. */
    static Dot dotFor (const ostvel::WeekEvent& event, int index, const Snapshot& values, float clock, float drift,
                       float weekPosition, float cx);

    /** The eight readout values: OBJECT, MISS, VELOCITY, DIAMETER, then SKY, EPOCH, ORBIT, WAVE. */
    std::array<juce::String, 8> readoutValues() const;

    /** The anchor with the largest smoothed weight (ties to the lower index). */
    int leadingAnchor() const noexcept;

    // Hit tests and pointer steps, in view pixels.
    int arcAt (juce::Point<float> p) const;
    bool onRim (juce::Point<float> p) const;
    juce::Rectangle<float> labelBounds (int arc) const;
    bool hitsSkyButton (juce::Point<float> p) const;
    int partAt (juce::Point<float> p) const;
    void setArcValue (juce::Point<float> p);
    void moveWeekTo (juce::Point<float> p);
    void updateHover (juce::Point<float> p);

    /** The status-line text for a hovered part at a point. */
    juce::String hintFor (int part, juce::Point<float> p) const;

    /** The learn menu of arc i and the handling of its result (1 learn, 2 forget, 3 mod wheel, 4 expression). */
    juce::PopupMenu learnMenu (int arc) const;
    void learnMenuResult (int arc, int result);

    //==================================================================================================================
    std::function<void (const juce::String&)> onHint;
    /** Toggles the sky chooser: the sky button, a double click on the rim, a press outside the ring while the
        chooser shows. */
    std::function<void()> onSkyButton;

    float clock = 0.0f;
    int tickCount = 0;
    float drift = 0.0f;
    Snapshot shown;
    SorvaneProcessor& processor;
    std::array<float, 7> weights{};
    float weekPosition = 0.0f;
    bool rimClickPending = false;
    int clickSerial = 0;
    /** 0 while the sky shows, 1 while the sky chooser shows; written by the editor's flip. */
    float skyFade = 0.0f;
    int pressedPart = noPart;
    int hoverPart = noPart;

    /** Counts repaints the timer asked for; for tests and diagnostics. */
    int timerRepaints = 0;

private:
    juce::AudioProcessorParameter* arcParameter (int arc) const;
    void postRimClick (juce::Point<float> at);

    void drawRing (juce::Graphics& g);
    void drawSky (juce::Graphics& g);
    void drawDots (juce::Graphics& g);
    void drawTitle (juce::Graphics& g);
    void drawWeekStrip (juce::Graphics& g);
    void drawReadout (juce::Graphics& g);

    juce::Point<float> pressPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbitView)
};
} // namespace sorvane
