/*
 * Draws a ring on which one turn is one week, with phase 0 at twelve o'clock, and handles the
 * pointer on it. The timer compares the processor's position and envelope values with the stored
 * ones and, when they differ enough, stores them and asks for a repaint. Painting, dot geometry
 * and repaint areas all work from the stored values, so the old area has to be collected before
 * they are overwritten and the new one after. Drawing and repaint areas take a dot's place and
 * size from the same calculation. During a flip the sharp contents fade out while a soft copy
 * takes over.
 */
#include "views/WeekRing.h"

#include "look/Geometry.h"
#include "look/LabelStyles.h"
#include "look/Painters.h"
#include "platform/Skin.h"
#include "plugin/ParameterLayout.h"
#include "plugin/SorvaneProcessor.h"
#include "views/SoftCopy.h"

#include <cmath>

namespace sorvane
{
namespace
{
constexpr float toRadians (float degrees) noexcept
{
    return degrees * juce::MathConstants<float>::pi / 180.0f;
}

// Guards the geometry: a NaN or infinite phase would otherwise spread through the angle into the
// dot's position and the repaint rectangles.
float finiteOr (double value, float fallback) noexcept
{
    return std::isfinite (value) ? (float) value : fallback;
}
} // namespace

WeekRing::WeekRing() = default;

WeekRing::~WeekRing()
{
    // The callback reads members of this class, so the timer has to end before they are destroyed.
    stopTimer();
}

juce::Point<float> WeekRing::centre() const noexcept
{
    return { (float) getWidth() / 2.0f, (float) getHeight() / 2.0f };
}

// A component of 400 by 300 gives 138. Below 24 pixels on the shorter side the result is negative,
// which paint checks for before it draws.
float WeekRing::ringRadius() const noexcept
{
    return (float) std::min (getWidth(), getHeight()) / 2.0f - 12.0f;
}

bool WeekRing::onButton (juce::Point<float> p) const
{
    // Takes the same centre and radius that paint gives drawRingButton, so the area that reacts
    // moves with the button.
    return mirrow::skin::hitsRingButton (p, centre(), ringRadius());
}

bool WeekRing::onBand (juce::Point<float> p) const
{
    // A band 14 pixels wide: with a radius of 138, distances of 131 to 145 from the centre count.
    return std::abs (p.getDistanceFrom (centre()) - ringRadius()) <= 7.0f;
}

void WeekRing::visibilityChanged()
{
    if (isVisible())
        startTimer (33);
    else
        stopTimer();
}

// Differences are measured from the values last stored, not from the last tick, so a slow drift
// adds up until it passes the threshold and is drawn. The position threshold, 0.0005 of a turn, is
// 0.18 degrees: under half a pixel at a radius of 138.
void WeekRing::timerCallback()
{
    if (processor == nullptr)
        return;

    const auto position = processor->readout.shownPosition.load();
    // Looked up once and kept, so later ticks do no lookup by name.
    static const int attackIndex = params::parameterIndex ("attack"), releaseIndex = params::parameterIndex ("release");
    const auto attack = processor->modulatedValue (attackIndex);
    const auto release = processor->modulatedValue (releaseIndex);
    if (std::abs (position - shownPosition) > 5.0e-4f || std::abs (attack - shownAttack) > 0.005f ||
        std::abs (release - shownRelease) > 0.005f)
    {
        // While the ring is not flipping, only the playhead's old and new places and the dots it lights before and
        // after change (the envelope only widens or narrows what it lights); the rest keeps its picture.
        const auto onlyThePlayhead = shownPosition >= 0.0f && position >= 0.0f && flip <= 0.001f;
        // Filled twice: here with the area of the old position and envelope, which has to be
        // cleared, and again once the new values are stored. A playhead that appears or disappears
        // (-1) repaints everything instead.
        juce::RectangleList<int> changed;
        if (onlyThePlayhead)
            addPlayheadArea (changed);

        shownPosition = position;
        shownAttack = attack;
        shownRelease = release;
        ++timerRepaints;

        if (onlyThePlayhead)
        {
            // One rectangle: the renderer works through a clip of many small ones far more slowly than
            // through their bounds, which lie close around the playhead.
            addPlayheadArea (changed);
            repaint (changed.getBounds());
        }
        else
        {
            repaint();
        }
    }
}

// Points refused here go to whatever lies behind, so the space inside the band, apart from the
// button, takes no clicks. Once the flip is past half way the corners outside the band are taken
// too, and a press there calls onFlip.
bool WeekRing::hitTest (int x, int y)
{
    const juce::Point<float> p ((float) x, (float) y);
    return onButton (p) || onBand (p) || (flip > 0.5f && p.getDistanceFrom (centre()) > ringRadius() + 7.0f);
}

// Acts only on a change, so onHover is called once on entering and once on leaving, not on every
// mouse move. The state is stored first, so the callback already sees the new one.
void WeekRing::setHovering (bool isOnButton)
{
    if (isOnButton == hovering)
        return;
    hovering = isOnButton;
    repaint();
    if (onHover)
        onHover (hovering);
}

void WeekRing::mouseMove (const juce::MouseEvent& event)
{
    setHovering (onButton (event.position));
    setMouseCursor (hovering ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void WeekRing::mouseExit (const juce::MouseEvent&)
{
    // No mouseMove follows once the pointer is outside, so the hover state has to be cleared here.
    setHovering (false);
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void WeekRing::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu() || ! onFlip)
        return;

    const auto p = event.position;
    const auto takesClick = hitTest (juce::roundToInt (p.x), juce::roundToInt (p.y));
    // The button, and the corners while flipped, react to a single press; the band needs a double
    // click. Each press on the button counts, so a double click there calls onFlip twice.
    if (onButton (p) || (event.getNumberOfClicks() >= 2 && takesClick) ||
        (flip > 0.5f && p.getDistanceFrom (centre()) > ringRadius() + 7.0f))
        onFlip();
}

// The place comes from the phase, the index and the ring's size, and only the look depends on the
// playhead, so a moving playhead never shifts a dot. The jitter follows the index: an event that
// changes its index in the list also changes its place.
WeekRing::Dot WeekRing::dotFor (const ostvel::WeekEvent& event, int k) const
{
    Dot dot;
    const auto r = ringRadius();
    const auto phase = finiteOr (event.phase, 0.0f);
    // A repeatable scatter in 0..0.999: the unsigned product wraps at 32 bits and its last three
    // decimal digits are kept. k = 0 gives 0, k = 1 gives 0.761 and k = 2 gives 0.226.
    const auto e = (float) (((std::uint32_t) k * 2654435761u) % 1000u) / 1000.0f;

    // The -90 puts phase 0 at the top, since angles start at +x. The jitter stays within 8 degrees
    // either way: for k = 1 it is 16 x 0.761 - 8, about 4.2 degrees.
    dot.angle = phase * 360.0f - 90.0f + 16.0f * e - 8.0f;
    const auto a = toRadians (dot.angle);
    // With an inner radius of 52 and a ring radius of 138 the dots spread from 66 to about 116.
    auto q = innerRadius + 14.0f + e * (0.9f * r - innerRadius - 22.0f);

    // Dots keep clear of what sits under the centre.
    const auto c = std::cos (a);
    const auto s = std::sin (a);
    if (std::abs (c) * q < 48.0f && s * q > innerRadius - 8.0f)
    {
        // Moves the dot outwards along its own ray, so its angle still tells its moment. With an
        // inner radius of 52, a dot straight below the centre at 66 goes out to 104, while one
        // already at 96 or more stays. The floor of 0.2 bounds the division.
        const auto l = (innerRadius + 52.0f) / std::max (s, 0.2f);
        if (s * q < innerRadius + 44.0f && l > q)
            q = l;
    }
    dot.radius = q;
    dot.at = centre() + juce::Point<float> (c, s) * q;

    // The root lifts low values: a nearness of 0.25 counts as 0.5. Clamping comes first so that
    // the root never gets a negative number.
    const auto n = std::sqrt (juce::jlimit (0.0f, 1.0f, finiteOr (event.nearness, 0.0f)));
    if (shownPosition >= 0.0f)
    {
        auto t = phase - shownPosition;
        // Takes the shorter way round the week: phase 0.98 with the playhead at 0.01 gives 0.97,
        // then -0.03, a dot just passed rather than one almost a week ahead.
        t -= std::round (t);
        // Dots ahead of the playhead use the attack, dots behind it the release. A setting of 0
        // gives a window of 0.045 of the week, 1 gives 0.117. At t = -0.03 with release 0, u is a
        // third, so a dot with nearness 1 gets a passing of about 0.11.
        const auto window = 0.045f * std::pow (2.6f, t > 0.0f ? shownAttack : shownRelease);
        const auto u = juce::jlimit (0.0f, 1.0f, 1.0f - std::abs (t) / window);
        dot.passing = u * u * (0.65f * n + 0.35f);
    }
    dot.size = 1.9f * n + 0.8f + 2.6f * dot.passing;
    dot.alpha = juce::jlimit (0.28f, 1.0f, 0.74f * n + 0.24f + 0.5f * dot.passing);
    return dot;
}

void WeekRing::addPlayheadArea (juce::RectangleList<int>& area) const
{
    if (shownPosition < 0.0f)
        return;

    const auto c = centre();
    const auto r = ringRadius();
    const auto theta = toRadians (shownPosition * 360.0f - 90.0f);
    const juce::Point<float> direction (std::cos (theta), std::sin (theta));

    // The line in short pieces, so that a slanting line does not mark its whole bounding box.
    constexpr float piece = 16.0f;
    for (auto from = innerRadius; from < r; from += piece)
    {
        const auto to = std::min (from + piece, r);
        area.add (juce::Rectangle<float> (c + direction * from, c + direction * to)
                      .expanded (2.0f)
                      .getSmallestIntegerContainer());
    }
    // The knob is 13 wide with a 1.4 outline centred on its edge, 14.4 in all; 17 leaves room for
    // the smoothed edge.
    area.add (juce::Rectangle<float> (17.0f, 17.0f).withCentre (c + direction * r).getSmallestIntegerContainer());

    if (processor == nullptr)
        return;
    if (const auto week = processor->currentWeek())
    {
        for (int k = 0; k < (int) week->events.size(); ++k)
        {
            const auto dot = dotFor (week->events[(size_t) k], k);
            // An unlit dot looks the same wherever the playhead is. One that goes dark is covered
            // by the call made before the new position was stored.
            if (dot.passing <= 0.0f)
                continue;
            // The glow diameter drawContents paints, with a margom of 4 added below. Change both
            // together, or a moving playhead leaves bits of old glow behind.
            const auto glow = (6.0f + 5.0f * std::max (shownRelease, 0.0f)) * dot.size;
            const auto size = std::max (glow, 2.0f * dot.size) + 4.0f;
            area.add (juce::Rectangle<float> (size, size).withCentre (dot.at).getSmallestIntegerContainer());
        }
    }
}

void WeekRing::drawContents (juce::Graphics& g, bool withPictures)
{
    const auto& skin = mirrow::skin::current();
    const auto c = centre();
    const auto r = ringRadius();

    if (shownPosition >= 0.0f)
    {
        const auto theta = toRadians (shownPosition * 360.0f - 90.0f);
        const juce::Point<float> direction (std::cos (theta), std::sin (theta));
        // The cast picks the overload that takes 0..255; 115 is about 45 percent opaque.
        g.setColour (accentInk().withAlpha ((juce::uint8) 115));
        g.drawLine ({ c + direction * innerRadius, c + direction * r }, 1.0f);
    }

    if (processor != nullptr)
    {
        if (const auto week = processor->currentWeek())
        {
            for (int k = 0; k < (int) week->events.size(); ++k)
            {
                const auto& event = week->events[(size_t) k];
                const auto dot = dotFor (event, k);
                // Most repaints cover only the playhead's surroundings; dots elsewhere are left alone.
                const auto reach = std::max ((6.0f + 5.0f * std::max (shownRelease, 0.0f)) * dot.size, 2.0f * dot.size)
                                   + 2.0f;
                if (! g.clipRegionIntersects (
                        juce::Rectangle<float> (reach, reach).withCentre (dot.at).getSmallestIntegerContainer()))
                    continue;
                const auto colour = event.hazardous ? skin.hazard : skin.accentAlt;
                if (dot.passing > 0.02f)
                {
                    const auto diameter = (6.0f + 5.0f * std::max (shownRelease, 0.0f)) * dot.size;
                    g.setColour (colour.withAlpha (0.16f * dot.passing));
                    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (dot.at));
                }
                g.setColour (
                    (dot.passing > 0.5f ? colour.brighter (dot.passing - 0.5f) : colour).withAlpha (dot.alpha));
                g.fillEllipse (juce::Rectangle<float> (2.0f * dot.size, 2.0f * dot.size).withCentre (dot.at));
            }
        }
    }

    if (withPictures)
        for (const auto& [image, offset] : neighbourPictures)
            g.drawImageAt (image, offset.x, offset.y);
}

void WeekRing::paint (juce::Graphics& g)
{
    const auto& skin = mirrow::skin::current();
    const auto c = centre();
    const auto r = ringRadius();
    if (r <= 0.0f)
        return;

    // The two circles and the 28 ticks change only with the size and the skin: drawn once and copied.
    ringLayer.draw (g, getLocalBounds(), {}, [&] (juce::Graphics& lg) {
        lg.setColour (skin.screenLine.brighter (0.28f));
        lg.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (c), 1.0f);
        lg.setColour (skin.screenLine);
        lg.drawEllipse (juce::Rectangle<float> (1.8f * r, 1.8f * r).withCentre (c), 1.0f);

        // Every fourth tick begins a day and is 9 pixels long, the others 5. The second day's
        // tick, t = 4, stands about 51 degrees past the top.
        for (int t = 0; t < 28; ++t)
        {
            const auto a = toRadians ((float) t / 28.0f * 360.0f - 90.0f);
            const juce::Point<float> direction (std::cos (a), std::sin (a));
            const auto day = t % 4 == 0;
            lg.setColour (day ? skin.screenDim : skin.screenLine.brighter (0.35f));
            lg.drawLine ({ c + direction * (r - (day ? 9.0f : 5.0f)), c + direction * r }, day ? 1.2f : 1.0f);
        }
    });

    if (flip <= 0.001f)
    {
        drawContents (g, false);
    }
    else
    {
        if (flip < 0.999f)
        {
            // The layer fades the line and the dots as one picture, so overlaps look as they do
            // unfaded. At a flip of 0.4 the sharp contents stand at 0.6 and the soft copy is given
            // 0.2.
            g.beginTransparencyLayer (1.0f - flip);
            drawContents (g, false);
            g.endTransparencyLayer();
        }
        juce::Path circle;
        circle.addEllipse (juce::Rectangle<float> (2.0f * (r - 1.0f), 2.0f * (r - 1.0f)).withCentre (c));
        // A third of the component's size, rounded up, plus 2: a width of 400 gives 136.
        const auto w = (int) std::ceil ((float) getWidth() / 3.0f) + 2;
        const auto h = (int) std::ceil ((float) getHeight() / 3.0f) + 2;
        drawSoftCopy (g, {}, w, h, 0.5f * flip, circle, [this] (juce::Graphics& sg) { drawContents (sg, true); });
    }

    // Comes after the flip's drawing, so neither the button nor the playhead's knob is faded or
    // softened by it.
    mirrow::skin::drawRingButton (g, c, r, skin.screenLine.brighter (0.28f), hovering);

    if (shownPosition >= 0.0f)
    {
        const auto theta = toRadians (shownPosition * 360.0f - 90.0f);
        const auto knob = juce::Rectangle<float> (13.0f, 13.0f)
                              .withCentre (c + juce::Point<float> (std::cos (theta), std::sin (theta)) * r);
        g.setColour (skin.screenBottom);
        g.fillEllipse (knob);
        g.setColour (skin.screenText);
        g.drawEllipse (knob, 1.4f);
    }
}
} // namespace sorvane
