/*
 * Draws a translucent arc and a dot over a rotary slider, showing the range a value can swing
 * through around a base and where it is now. attach supplies the slider and the drawing sizes, and
 * setTilt stores the values and asks for a repaint when one has moved noticeably. paint then turns
 * them into angles through angleFor, which follows the slider's own rotary range.
 */
#include "views/TiltGhost.h"

#include "look/Painters.h"
#include "platform/Skin.h"

#include <cmath>

namespace sorvane
{
namespace
{
/** The dot on a screen when the skin's main text is dark, the same in every skin. */
const juce::Colour screenDot (0xfff4f6f8);
} // namespace

TiltGhost::TiltGhost()
{
    setInterceptsMouseClicks (false, false);
}

void TiltGhost::attach (juce::Slider* knobToUse, float radiusToUse, float strokeWidthToUse, float dotRadiusToUse,
                        bool screenStyleToUse)
{
    knob = knobToUse;
    radius = radiusToUse;
    strokeWidth = strokeWidthToUse;
    dotRadius = dotRadiusToUse;
    screenStyle = screenStyleToUse;
}

bool TiltGhost::setTilt (float newBase, float newValue, float newTilt)
{
    const bool moved = std::abs (newBase - base) > 0.002f || std::abs (newValue - value) > 0.002f
                       || std::abs (newTilt - tilt) > 0.002f;
    base = newBase;
    value = newValue;
    tilt = newTilt;
    if (moved)
        repaint();
    return moved;
}

float TiltGhost::angleFor (float v) const
{
    const auto rotary = knob != nullptr ? knob->getRotaryParameters() : juce::Slider::RotaryParameters {};
    // Values run from -1 to 1, so 0 lands halfway between the end angles, and values outside are
    // held at the ends.
    return rotary.startAngleRadians
           + (rotary.endAngleRadians - rotary.startAngleRadians) * juce::jlimit (0.0f, 1.0f, v * 0.5f + 0.5f);
}

void TiltGhost::paint (juce::Graphics& g)
{
    // Written as a negation so that a NaN tilt also draws nothing.
    if (knob == nullptr || ! (tilt > 0.004f))
        return;

    const auto& skin = mirrow::skin::current();
    const auto c = getLocalBounds().toFloat().getCentre();

    auto colour = skin.accent;
    if (screenStyle && colour.getPerceivedBrightness() < 0.4f)
        colour = colour.brighter (0.9f);
    // The opacity rises from 0.1 to 0.22 and is full from a tilt of one third.
    g.setColour (mirrow::skin::withAlpha (colour, 0.1f + 0.12f * juce::jmin (3.0f * tilt, 1.0f)));
    mirrow::skin::strokeArc (g, c, radius, angleFor (juce::jmax (base - tilt, -1.0f)),
                             angleFor (juce::jmin (base + tilt, 1.0f)), strokeWidth);

    auto dot = skin.screenText;
    if (screenStyle)
        dot = skin.text.getPerceivedBrightness() > 0.5f ? skin.text : screenDot;
    const auto a = angleFor (value);
    // Rotary angles run clockwise from the top while y grows downwards, hence sine for x and
    // negative cosine for y.
    const auto at = c + juce::Point<float> (std::sin (a), -std::cos (a)) * radius;
    g.setColour (dot.withAlpha ((juce::uint8) 235));
    g.fillEllipse (juce::Rectangle<float> (2.0f * dotRadius, 2.0f * dotRadius).withCentre (at));
}
} // namespace sorvane
