#include "views/Horizon.h"

#include "look/Painters.h"
#include "platform/Skin.h"
#include "views/RadialMixer.h"

#include <cmath>

namespace sorvane
{
namespace
{
/** The warm inner edge of the photon ring, the same in every skin. */
const juce::Colour photonWarm (0xe6ffe2b4);
} // namespace

Horizon::Horizon()
{
    setInterceptsMouseClicks (false, false);
}

void Horizon::paint (juce::Graphics& g)
{
    if (mixer == nullptr || knob == nullptr)
        return;

    // The hub changes only with the knob, the glow, the arms and the sizes, not with the mixer's frames: it is drawn
    // once for what it shows and copied while the mixer animates under it.
    juce::String key;
    key << knob->getValue() << "/" << mixer->glowLevel() << "/" << hubRadius << "/" << discRadius << "/"
        << getLocalPoint (mixer, juce::Point<int>()).toString() << "/" << mixer->getWidth() << "x"
        << mixer->getHeight();
    for (const auto& arm : mixer->arms)
        key << "/" << arm.angle << ":" << arm.level;
    picture.draw (g, getLocalBounds(), key, [this] (juce::Graphics& lg) { paintHub (lg); });
}

void Horizon::paintHub (juce::Graphics& g)
{
    const auto& skin = mirrow::skin::current();
    const auto c = getLocalBounds().toFloat().getCentre();
    const auto level = mixer->glowLevel();
    const auto hub = hubRadius;

    // Everything stays off the arms: clip to this view less the bands along them (even-odd).
    auto clip = mixer->armBandPath (hub - 2.0f, 14.0f);
    clip.applyTransform (juce::AffineTransform::translation (getLocalPoint (mixer, juce::Point<float>())));
    clip.addRectangle (getLocalBounds().toFloat());
    clip.setUsingNonZeroWinding (false);
    g.reduceClipRegion (clip);

    juce::Path arc;
    arc.addCentredArc (c.x, c.y - 0.15f * hub, 1.55f * hub, 1.25f * hub, 0.0f, -1.31946886f, 1.31946886f, true);
    g.setColour (mirrow::skin::withAlpha (skin.hint, 0.25f * level + 0.05f));
    g.strokePath (arc, juce::PathStrokeType (1.6f));

    g.setColour (juce::Colours::black);
    g.fillEllipse (juce::Rectangle<float> (2.0f * (discRadius + 1.0f), 2.0f * (discRadius + 1.0f)).withCentre (c));

    const auto glowRadius = hub + 2.5f;
    const auto glowBox = juce::Rectangle<float> (2.0f * glowRadius, 2.0f * glowRadius).withCentre (c);
    for (int n = 4; n >= 1; --n)
    {
        g.setColour (mirrow::skin::withAlpha (skin.hint, 0.05f * (float) n * level));
        g.drawEllipse (glowBox, 3.0f * (float) n);
    }

    g.setGradientFill (juce::ColourGradient (photonWarm, c.x - glowRadius, c.y,
                                             skin.accentAlt.withAlpha ((juce::uint8) 128), c.x + glowRadius, c.y,
                                             false));
    g.drawEllipse (glowBox, 1.4f);

    const auto rotary = knob->getRotaryParameters();
    const auto proportion = (float) knob->valueToProportionOfLength (knob->getValue());
    const auto angle = rotary.startAngleRadians + (rotary.endAngleRadians - rotary.startAngleRadians) * proportion;
    const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
    g.setColour (skin.screenText.withAlpha ((juce::uint8) 153));
    g.drawLine (juce::Line<float> (c + direction * (0.2f * discRadius), c + direction * (0.85f * discRadius)), 1.6f);

    RadialMixer::drawRingArcs (g, c, hub, level, true);
}
} // namespace sorvane
