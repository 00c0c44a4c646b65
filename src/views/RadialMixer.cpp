// The radial mixer's state, geometry and pointer handling; its painting is in RadialMixerPaint.cpp.

#include "views/RadialMixer.h"

#include "look/Geometry.h"
#include "plugin/SorvaneProcessor.h"
#include "views/DeferredCall.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{
RadialMixer::RadialMixer() = default;

RadialMixer::~RadialMixer()
{
    stopTimer();
}

void RadialMixer::bind (SorvaneProcessor* processorToUse)
{
    processor = processorToUse;
    updateClock();
}

//======================================================================================================================
RadialMixer::Geometry RadialMixer::geometry() const noexcept
{
    Geometry geo;
    geo.centre = { (float) getWidth() * 0.5f, (float) getHeight() * 0.5f };
    geo.half = (float) juce::jmin (getWidth(), getHeight()) * 0.5f;
    geo.hub = 0.17f * geo.half;
    geo.reach = 0.66f * geo.half;
    geo.ring = 0.78f * geo.half;
    return geo;
}

float RadialMixer::glowLevel() const
{
    if (processor == nullptr)
        return 0.6f;

    const auto* gravity = processor->parameters.getRawParameterValue ("gravity");
    return gravity != nullptr ? gravity->load() * 0.4f + 0.4f : 0.6f;
}

bool RadialMixer::hitsRim (juce::Point<float> point) const noexcept
{
    const auto geo = geometry();
    return std::abs (point.getDistanceFrom (geo.centre) - geo.ring) <= 7.0f;
}

bool RadialMixer::hitsButton (juce::Point<float> point) const noexcept
{
    const auto geo = geometry();
    return mirrow::skin::hitsRingButton (point, geo.centre, geo.ring);
}

float RadialMixer::levelAt (juce::Point<float> point) const noexcept
{
    const auto geo = geometry();
    const auto distance = point.getDistanceFrom (geo.centre);
    return juce::jlimit (0.0f, 1.0f, (distance - geo.hub) / juce::jmax (geo.reach - geo.hub, 1.0f));
}

int RadialMixer::quadrantAt (juce::Point<float> point) const noexcept
{
    const auto geo = geometry();
    if (point.getDistanceFrom (geo.centre) <= geo.hub)
        return -1;

    const auto dx = point.x - geo.centre.x;
    const auto dy = point.y - geo.centre.y;
    if (dy < 0.0f)
        return dx < 0.0f ? 0 : 1;
    return dx < 0.0f ? 2 : 3;
}

juce::Point<float> RadialMixer::tipOf (int arm) const noexcept
{
    const auto geo = geometry();
    const auto& a = arms[(size_t) juce::jlimit (0, 3, arm)];
    const auto distance = geo.hub + (geo.reach - geo.hub) * juce::jlimit (0.0f, 1.0f, a.level);
    const auto radians = juce::degreesToRadians (a.angle);
    return geo.centre + juce::Point<float> (std::cos (radians), std::sin (radians)) * distance;
}

juce::Path RadialMixer::armBandPath (float startRadius, float thickness) const
{
    const auto geo = geometry();
    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    juce::Path bands;
    for (size_t i = 0; i < arms.size(); ++i)
    {
        const auto radians = juce::degreesToRadians (arms[i].angle);
        const juce::Point<float> direction (std::cos (radians), std::sin (radians));
        const auto tipDistance = tipOf ((int) i).getDistanceFrom (geo.centre);

        juce::Path segment;
        segment.startNewSubPath (geo.centre + direction * startRadius);
        segment.lineTo (geo.centre + direction * (tipDistance + 12.0f));

        juce::Path outline;
        stroke.createStrokedPath (outline, segment);
        bands.addPath (outline);
    }
    return bands;
}

//======================================================================================================================
bool RadialMixer::hitTest (int x, int y)
{
    const auto geo = geometry();
    const juce::Point<float> point ((float) x, (float) y);
    if (point.getDistanceFrom (geo.centre) <= geo.ring + 7.0f)
        return true;
    return processor != nullptr && hitsButton (point);
}

void RadialMixer::setButtonHover (bool on)
{
    if (on == ringButtonHover)
        return;
    ringButtonHover = on;
    repaint();
    if (onRingButtonHover)
        onRingButtonHover (on);
}

void RadialMixer::setRimHover (bool on)
{
    if (on == rimHover)
        return;
    rimHover = on;
    repaint();
    if (onRimHover)
        onRimHover (on);
}

void RadialMixer::mouseMove (const juce::MouseEvent& event)
{
    const auto position = event.position;
    const bool onButton = processor != nullptr && hitsButton (position);
    setButtonHover (onButton);

    const bool onRim = processor != nullptr && ! onButton && hitsRim (position);
    setRimHover (onRim);

    setMouseCursor (onButton || onRim ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void RadialMixer::mouseExit (const juce::MouseEvent&)
{
    setRimHover (false);
    setButtonHover (false);
}

void RadialMixer::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.position;
    const bool rightClick = event.mods.isPopupMenu();

    if (processor != nullptr && ! rightClick)
    {
        if (hitsButton (position))
        {
            grabbedArm = -1;
            ++clickSerial;
            if (onRingButton)
                onRingButton();
            return;
        }

        if (hitsRim (position))
        {
            grabbedArm = -1;
            const auto serial = ++clickSerial;
            if (event.getNumberOfClicks() >= 2)
            {
                if (onRingButton)
                    onRingButton();
                return;
            }

            // The click acts later so that a second press can turn it into a double click; the mixer may be gone by
            // then (the editor closed), which the safe pointer tells.
            callAfterAtLeast (rimClickDelayMs,
                                         [safe = juce::Component::SafePointer<RadialMixer> (this), serial]
                                         {
                                             auto* mixer = safe.getComponent();
                                             if (mixer == nullptr || mixer->clickSerial != serial
                                                 || mixer->processor == nullptr)
                                                 return;

                                             auto& flag = mixer->processor->scopeOn;
                                             auto expected = flag.load();
                                             while (! flag.compare_exchange_weak (expected, ! expected))
                                             {
                                             }
                                             mixer->repaint();
                                         });
            return;
        }
    }

    const auto quadrant = quadrantAt (position);
    grabbedArm = quadrant;
    if (quadrant < 0)
        return;

    if (rightClick)
    {
        if (onArmLearn)
            onArmLearn (quadrant);
        return;
    }

    if (onArmGesture)
    {
        gestureArm = quadrant;
        onArmGesture (quadrant, true);
    }
    if (onArmValue)
        onArmValue (quadrant, levelAt (position));
}

void RadialMixer::mouseDrag (const juce::MouseEvent& event)
{
    if (grabbedArm < 0 || event.mods.isPopupMenu() || ! onArmValue)
        return;
    onArmValue (grabbedArm, levelAt (event.position));
}

void RadialMixer::mouseUp (const juce::MouseEvent&)
{
    const auto arm = gestureArm;
    gestureArm = -1;
    if (arm >= 0 && onArmGesture)
        onArmGesture (arm, false);
}

bool RadialMixer::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown()
        && ! mods.isAltDown() && focus > 0.0f && onEscape)
    {
        onEscape();
        return true;
    }
    return false;
}

//======================================================================================================================
void RadialMixer::updateClock()
{
    showingCheckCountdown = 0;

    if (isVisible() && processor != nullptr)
    {
        if (! isTimerRunning())
            startTimer (33);
    }
    else
    {
        stopTimer();
    }
}

void RadialMixer::visibilityChanged()
{
    updateClock();
}

void RadialMixer::parentHierarchyChanged()
{
    updateClock();
}

void RadialMixer::timerCallback()
{
    phase += 1.0f / 30.0f;
    tickRepaint.clear();
    // A mixer inside a hidden page keeps its clock but draws nothing until it shows again.
    // Whether the window is minimised is a question to the display server: ask it only every eighth tick.
    if (--showingCheckCountdown <= 0)
    {
        showingAtLastCheck = isShowing();
        showingCheckCountdown = 8;
    }
    if (showingAtLastCheck && isVisible())
    {
        collectTickRepaint();
        for (const auto& area : tickRepaint)
            repaint (area);
    }
    if (onTick)
        onTick();
}

void RadialMixer::collectTickRepaint()
{
    const auto glow = glowLevel();
    const auto scopeOn = processor != nullptr && processor->scopeOn.load();

    // Anything else the picture shows changed (the size, a level, a hover, the focus, the glow, the scope switched):
    // everything is drawn afresh, at the clock's time.
    auto key = frontKey();
    key << "/" << bitsOf (glow) << (scopeOn ? "/s" : "/-");
    if (key != tickedKey)
    {
        tickedKey = key;
        drawnFrame = frameTime (phase);
        tickRepaint.add (getLocalBounds());
        return;
    }

    // The stars and the streaks step ten times a second, all at once: one repaint of the part of the disc they
    // move in (one rectangle: the renderer works through a clip of many small ones far more slowly). While no
    // source sounds (no arm's meter is lit) they step five times a second: they drift at most two and a half
    // pixels a step, and an open editor left alone costs half as much.
    const auto frame = frameTime (phase);
    const auto moving = tickArea().getRectangle (0);
    const auto quiet = std::none_of (arms.begin(), arms.end(), [] (const Arm& arm)
                                     { return arm.activity > Arm::soundingActivity; });
    if (frame != drawnFrame && (! quiet || frame < drawnFrame || frame - drawnFrame > 0.15f))
    {
        drawnFrame = frame;
        tickRepaint.add (moving);
    }

    // The scope's trace changes only with new samples, and is drawn afresh fifteen times a second (every other
    // tick), as the anchor view's waveforms are.
    if (scopeOn && (++scopeTicks % 2) == 0)
    {
        const auto write = processor->readout.scopeWrite.load();
        const auto fundamental = processor->readout.fundamental.load();
        if (write != tickedScopeWrite || ! (fundamental == tickedFundamental))
        {
            tickedScopeWrite = write;
            tickedFundamental = fundamental;
            tickRepaint.add (moving);
        }
    }
}

void RadialMixer::repaintHalo (int arm)
{
    if (arm >= 0 && arm < (int) arms.size())
        repaint (juce::Rectangle<float> (30.0f, 30.0f).withCentre (tipOf (arm)).getSmallestIntegerContainer());
}

float RadialMixer::streakLength (int arm, float atPhase, float glow) const noexcept
{
    const auto& a = arms[(size_t) arm];
    if (a.level <= 0.001f || a.silent || a.follower)
        return 0.0f;
    const auto geo = geometry();
    const auto distance = tipOf (arm).getDistanceFrom (geo.centre);
    const auto wobble = 0.5f + 0.5f * std::sin (a.angle * 0.05f + frameTime (atPhase) * 0.9f);
    const auto length = juce::jmin (distance - geo.hub - 6.0f, 2.0f * (glow * 22.0f * wobble + 12.0f));
    return length > 4.0f ? length : 0.0f;
}

float RadialMixer::frameTime (float clock) noexcept
{
    return std::floor (clock * 10.0f) / 10.0f;
}

juce::RectangleList<int> RadialMixer::tickArea() const
{
    // Only the disc moves from tick to tick (the stars and the scope, clipped to 2 px inside the ring; the streaks
    // and halos, inside the reach circle); the ring, its button, the figures and the square's corners keep their
    // picture until a level, a hover, the focus or the bounds change, which repaint the whole mixer. One square:
    // bands that follow the circle would leave out its corners, but the renderer turns a clip of many rectangles
    // into coverage tables for every picture it copies (the editor's background, the layers), which costs more.
    // Nor does it reach the square's top and bottom rows: the star field's orbits end at 0.85 r and are squeezed to
    // 0.92 of that upright (0.782 r, plus a dot of at most 2 px), and the scope's trace, at most 0.42 r from the axis
    // before the lens pushes it out, stays within about 0.52 r.
    const auto geo = geometry();
    juce::RectangleList<int> area (juce::Rectangle<float> (2.0f * geo.ring - 1.0f, 2.0f * (0.8f * geo.ring + 4.0f))
                                       .withCentre (geo.centre)
                                       .getSmallestIntegerContainer());
    // The halos reach 12 px around a tip, which on a small mixer is past the ring.
    for (int i = 0; i < (int) arms.size(); ++i)
        area.add (juce::Rectangle<float> (30.0f, 30.0f).withCentre (tipOf (i)).getSmallestIntegerContainer());
    return area;
}

} // namespace sorvane
