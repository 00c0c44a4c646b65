#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "views/FrameTimer.h"
#include "views/LayerCache.h"

#include <array>
#include <functional>

namespace sorvane
{
class SorvaneProcessor;

/** The round mixer of the OSC MIXER page: four arms leave a hub, one per sound source, and an arm's length is that
    source's level. Pressing an arm and dragging sets the level in one host gesture (the hub is off). Around the arms
    lies a ring over a dark disc with a slowly turning star field; a single click on the ring's circumference turns
    the lensed oscilloscope of the output on or off (420 ms later, so that a double click can cancel it), a double
    click on it or a click on the small button on the ring calls `onRingButton`, and a right click outside the hub
    asks for the MIDI learn menu of its quadrant's source.

    The mixer never writes a parameter: the content binds the callbacks that do. It reads the processor's "gravity",
    its "scopeOn" flag and the scope of its readout. Message thread only. */
class RadialMixer : public juce::Component, public FrameTimer
{
public:
    /** One sound source. */
    struct Arm
    {
        juce::String paramID; ///< the level parameter the arm shows and sets
        juce::String label;   ///< the name drawn beside the arm while the mixer is forward
        float angle = 0.0f;   ///< degrees; 0 points right, growing clockwise on screen
        int colourRole = 0;   ///< 0 accent, 1 hint glow, 2 screen text
        float level = 0.0f;   ///< the parameter's normalised value, 0..1
        bool follower = false; ///< follows the other sources: dashed guide, no streak
        bool silent = false;   ///< nothing to play: drawn hollow with "--"
        float activity = 0.0f; ///< the source's meter level, 0..1; drives the halos

        /** The meter level above which the source counts as sounding: its halos show. */
        static constexpr float soundingActivity = 0.02f;
    };

    /** The colour an arm is drawn in: its role's (the accent as it reads on a screen, the hint glow or the screen
        text), or the dim screen colour while it is silent. */
    static juce::Colour armInk (const Arm& arm);

    /** The ring geometry of the current bounds. */
    struct Geometry
    {
        juce::Point<float> centre;
        float half = 0.0f;  ///< R: half the smaller side
        float hub = 0.0f;   ///< o = 0.17 R
        float reach = 0.0f; ///< m = 0.66 R, an arm at level 1
        float ring = 0.0f;  ///< r = 0.78 R
    };

    /** Delay before a single click on the rim acts, so that a second press can cancel it. */
    static constexpr int rimClickDelayMs = 420;
    /** Samples of the readout's scope ring. */
    static constexpr int scopeCapacity = 4096;

    RadialMixer();
    ~RadialMixer() override;

    /** Binds the mixer to a processor (or to none) and starts or stops the animation clock to match. */
    void bind (SorvaneProcessor* processorToUse);

    //==================================================================================================================
    SorvaneProcessor* processor = nullptr;
    /** Scratch copy of the scope ring used while painting, oldest sample first. */
    std::array<float, scopeCapacity> scopeSamples {};
    /** Animation clock in seconds: 1/30 per tick. */
    float phase = 0.0f;
    std::function<void (bool)> onRimHover;
    bool rimHover = false;
    std::function<void (bool)> onRingButtonHover;
    bool ringButtonHover = false;
    /** How far the mixer is brought forward, 0..1; written by the page layout. */
    float focus = 0.0f;
    std::function<void()> onRingButton;
    /** Escape while the mixer is forward. */
    std::function<void()> onEscape;
    /** Counts presses on the ring button and the rim; a deferred rim click acts only when no press came after it. */
    int clickSerial = 0;
    std::array<Arm, 4> arms;
    /** A level chosen by press or drag: (arm, normalised level). */
    std::function<void (int, float)> onArmValue;
    /** Opens (true) or closes (false) the host gesture of an arm. */
    std::function<void (int, bool)> onArmGesture;
    int gestureArm = -1;
    /** Right click on an arm's quadrant. */
    std::function<void (int)> onArmLearn;
    int grabbedArm = -1;
    /** Called on every tick of the animation clock, after the tick's repaint; `lastTickRepaint` says where that was. */
    std::function<void()> onTick;

    //==================================================================================================================
    Geometry geometry() const noexcept;
    /** 0.6 without a processor, else 0.4 + 0.4 x the raw "gravity". Scales the disc, the arcs, the streaks and the
        lens. */
    float glowLevel() const;
    /** |distance from the centre - ring radius| <= 7. */
    bool hitsRim (juce::Point<float> point) const noexcept;
    /** On the small button that sits on the ring. */
    bool hitsButton (juce::Point<float> point) const noexcept;
    /** The level a press at point chooses: its distance from the hub edge over the arm's reach, 0..1. */
    float levelAt (juce::Point<float> point) const noexcept;
    /** -1 on the hub; else 0 upper left, 1 upper right, 2 lower left, 3 lower right. */
    int quadrantAt (juce::Point<float> point) const noexcept;
    /** Where arm i's tip lies for its level. */
    juce::Point<float> tipOf (int arm) const noexcept;
    /** For each arm, the outline of a stroke of that thickness from startRadius to 12 px past its tip, in one path in
        the mixer's coordinates. */
    juce::Path armBandPath (float startRadius, float thickness) const;

    /** The back (front = false) or front half of three tilted elliptic arcs around centre, scaled from radius and
        lit by level. The horizon draws the front half over the hub. */
    static void drawRingArcs (juce::Graphics& g, juce::Point<float> centre, float radius, float level, bool front);
    /** Where anything that moves from tick to tick can lie: the part of the disc's square the stars and the scope
        reach, and a square around each arm's tip for its halos. */
    juce::RectangleList<int> tickArea() const;
    /** What the last tick repainted, in the mixer's coordinates: the part of the disc the stars, the streaks and
        the scope move in, when the stars and streaks stepped or the scope's samples changed; the whole mixer when
        what it shows changed otherwise; empty on the ticks between. */
    const juce::RectangleList<int>& lastTickRepaint() const noexcept { return tickRepaint; }
    /** Repaints the halos around an arm's tip (for a change of the arm's activity alone). */
    void repaintHalo (int arm);
    /** Stars in the field. */
    static constexpr int numStars = 46;
    /** Where a star's dot is drawn at a time of the clock (taken in `frameTime` steps). */
    juce::Rectangle<float> starBox (int star, float atPhase) const noexcept;
    /** The clock's time the stars and streaks are drawn at: rounded down to a tenth of a second. They move a tenth
        to four tenths of a pixel a tick, so ten steps a second show the same motion for a third of the repaints. */
    static float frameTime (float clock) noexcept;
    /** The output's waveform seen past a point lens, clipped to window (see `scopeWindow`). Only with a processor
        whose "scopeOn" is set. */
    void drawLensedScope (juce::Graphics& g, juce::Point<float> centre, float ringRadius, const juce::Path& window);
    /** Where the scope may draw: the disc inside the ring but off the hub and a band along every arm. */
    juce::Path scopeWindow() const;

    //==================================================================================================================
    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void timerCallback() override;

private:
    /** A star's four draws from the field's generator: orbit, start angle, speed and dot size. */
    struct StarSeed
    {
        float orbit = 0.0f, start = 0.0f, speed = 0.0f, dot = 0.0f;
    };
    static const std::array<StarSeed, numStars>& starSeeds();
    /** The length of an arm's streak at a time of the clock (taken in `frameTime` steps); 0 when none is drawn. */
    float streakLength (int arm, float atPhase, float glow) const noexcept;
    /** Notes in tickRepaint what moved since it was last drawn. */
    void collectTickRepaint();

    /** The `frameTime` the stars and streaks were last repainted for. */
    float drawnFrame = -1.0f;
    /** What the last tick saw of everything else the paint shows, so that a change repaints the whole mixer. */
    juce::String tickedKey;
    /** The scope's newest sample and frequency the last tick saw: the trace is repainted when they change. */
    int tickedScopeWrite = -1;
    float tickedFundamental = -1.0f;
    /** Ticks counted while the scope shows: its trace is looked at on every other one. */
    int scopeTicks = 0;
    juce::RectangleList<int> tickRepaint;

    void updateClock();
    void setRimHover (bool on);
    void setButtonHover (bool on);
    /** Copies the newest count samples of the scope ring into scopeSamples, oldest first. */
    void copyScope (int count);

    /** Ticks until the timer asks again whether the mixer is showing, and the answer it had. */
    int showingCheckCountdown = 0;
    bool showingAtLastCheck = false;

public:
    /** The page's screen inside the ring with the disc's shade, the back arcs, and what lies still over the scope
        (the ring, its button, the reach circle, the level shape, the guides and shafts, the figures and the hub's
        dot): pictures kept between frames. */
    LayerCache discLayer, arcLayer, frontLayer;

private:
    /** What the front layer depends on besides the place, the glow and the skin: the size, the hovers, the focus
        and the arms. */
    juce::String frontKey() const;
    /** Draws the front layer's parts, in the mixer's coordinates. */
    void paintFront (juce::Graphics& g) const;

    /** The scope's clip, kept for the geometry it was made for. */
    juce::Path scopeClip;
    juce::String scopeWindowKey;
    /** The scope's trace and its glow, kept so that their storage is reused from frame to frame. */
    juce::Path trace, glowTrace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadialMixer)
};
} // namespace sorvane
