// The bend disc's geometry, timer and pointer handling; its painting is in BendDiscPaint.cpp.

#include "views/BendDisc.h"

#include "look/Geometry.h"
#include "plugin/SorvaneProcessor.h"

#include <cmath>

namespace sorvane
{
// Lays out the bend disc and turns pointer and timer input into state that the painting code
// reads. Screen angles run from +x with y down, and positionAngle and nearestPosition convert
// between them and range indices, so drawing and clicking agree. The timer copies the processor's
// wheel values into pitchWheel and modWheel, while a click ends in either onFlip or pickRange. The
// processor pointer must be set before input has an effect.
BendDisc::BendDisc() = default;

BendDisc::~BendDisc()
{
    stopTimer();
}

float BendDisc::radius() const noexcept
{
    // A 240 x 300 disc gives 120 - 16 = 104; larger ones stop at 104.5. Below 32 pixels the result
    // is negative, so painting checks for it.
    return juce::jmin ((float) juce::jmin (getWidth(), getHeight()) / 2.0f - 16.0f, 104.5f);
}

juce::Point<float> BendDisc::centre() const noexcept
{
    return { (float) getWidth() / 2.0f, (float) getHeight() / 2.0f };
}

double BendDisc::positionAngle (int k) noexcept
{
    return -200.0 + (double) k * 220.0 / 7.0;
}

int BendDisc::nearestPosition (double degrees) noexcept
{
    // Straight up lies exactly between positions 3 and 4; the tolerance lets the lower one win despite rounding.
    int best = 0;
    double bestDistance = 1.0e9;
    for (int k = 0; k < (int) semitones.size(); ++k)
    {
        // atan2 yields -180..180 while positions start at -200, so differences wrap. For 160
        // degrees and position 0 the gap is 360, which fmod turns into 0.
        auto d = std::fmod (std::abs (degrees - positionAngle (k)), 360.0);
        d = juce::jmin (d, 360.0 - d);
        if (d < bestDistance - 1.0e-6)
        {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

int BendDisc::selectedPosition() const
{
    if (processor == nullptr)
        return 1;
    const auto* raw = processor->parameters.getRawParameterValue ("bendRange");
    // The raw value is the plain choice index, not 0..1; the limit keeps it valid for indexing
    // semitones.
    return raw != nullptr ? juce::jlimit (0, 7, (int) raw->load()) : 1;
}

//======================================================================================================================
void BendDisc::visibilityChanged()
{
    if (isVisible())
        startTimer (33);
    else
        stopTimer();
}

void BendDisc::timerCallback()
{
    if (processor == nullptr)
        return;
    const auto bend = processor->readout.pitchBend.load();
    const auto wheel = processor->readout.modWheel.load();
    // Comparing with the last drawn values lets slow drift add up until it passes 0.002 and
    // repaints.
    if (std::abs (bend - pitchWheel) > 0.002f || std::abs (wheel - modWheel) > 0.002f)
    {
        pitchWheel = bend;
        modWheel = wheel;
        repaint();
    }
}

void BendDisc::setButtonHover (bool on)
{
    setMouseCursor (on ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (on == buttonHover)
        return;
    buttonHover = on;
    repaint();
    if (onButtonHover != nullptr)
        onButtonHover (on);
}

void BendDisc::mouseMove (const juce::MouseEvent& event)
{
    setButtonHover (onFlip != nullptr && mirrow::skin::hitsRingButton (event.position, centre(), radius()));
}

void BendDisc::mouseExit (const juce::MouseEvent&)
{
    setButtonHover (false);
}

void BendDisc::mouseDown (const juce::MouseEvent& event)
{
    if (processor == nullptr)
        return;

    const auto c = centre();
    const auto r = radius();
    const auto d = event.position.getDistanceFrom (c);

    if (! event.mods.isRightButtonDown() && onFlip != nullptr)
    {
        if (mirrow::skin::hitsRingButton (event.position, c, r))
        {
            onFlip();
            return;
        }
        // A single click within 7 pixels of the ring is swallowed, so it never changes the range.
        if (std::abs (d - r) <= 7.0f)
        {
            if (event.getNumberOfClicks() >= 2)
                onFlip();
            return;
        }
        if (flipAmount > 0.5f)
        {
            if (d > r + 7.0f)
                onFlip();
            return;
        }
    }

    if (d < 0.55f * r)
        return;
    const auto degrees = juce::radiansToDegrees (std::atan2 ((double) (event.position.y - c.y),
                                                             (double) (event.position.x - c.x)));
    pickRange (nearestPosition (degrees));
}

void BendDisc::pickRange (int position)
{
    auto* parameter = processor->parameters.getParameter ("bendRange");
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) position));
    parameter->endChangeGesture();
    // The timer compares only the wheels, so a new range needs its own repaint.
    repaint();
}
} // namespace sorvane
