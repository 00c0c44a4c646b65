/*
 * Paints a vector globe with a needle whose angle is read from an attached slider at paint time.
 * The slider's change callback therefore only asks for a repaint and stores no value. Two pointers
 * refer to the same slider: a plain one for reading, and a safe one that becomes null when the
 * slider is destroyed. Both are tested before the slider is read, and without a live slider
 * nothing is drawn.
 */
#include "views/EarthCap.h"

#include "platform/Skin.h"

#include <cmath>

namespace sorvane
{
EarthCap::EarthCap()
{
    // Lets clicks and drags fall through to whatever lies beneath the cap.
    setInterceptsMouseClicks (false, false);
}

EarthCap::~EarthCap()
{
    if (auto* knob = listenedKnob.getComponent())
        knob->removeListener (this);
}

void EarthCap::attach (juce::Slider& slider)
{
    // Leaving the old knob first keeps a single registration, also when the same knob is attached
    // twice.
    if (auto* knob = listenedKnob.getComponent())
        knob->removeListener (this);
    orbitKnob = &slider;
    listenedKnob = &slider;
    slider.addListener (this);
}

void EarthCap::sliderValueChanged (juce::Slider*)
{
    repaint();
}

float EarthCap::needleAngle() const
{
    // orbitKnob keeps its old address after the knob is destroyed; listenedKnob is what reveals
    // that.
    if (orbitKnob == nullptr || listenedKnob == nullptr)
        return 0.0f;
    const auto params = orbitKnob->getRotaryParameters();
    const auto proportion = (float) orbitKnob->valueToProportionOfLength (orbitKnob->getValue());
    const auto angle = params.startAngleRadians + (params.endAngleRadians - params.startAngleRadians) * proportion;
    // JUCE measures rotary angles clockwise from twelve o'clock, while cos and sin in paint start
    // at +x. With a range of 1.2 pi to 2.8 pi, a half-way value gives 2 pi, less a quarter turn
    // 1.5 pi, which is direction (0, -1): straight up, as y grows downwards.
    return angle - juce::MathConstants<float>::halfPi;
}

void EarthCap::paint (juce::Graphics& g)
{
    if (orbitKnob == nullptr || listenedKnob == nullptr || radius <= 0.0f)
        return;

    const auto c = getLocalBounds().toFloat().getCentre();
    const auto b = radius;
    // The land and cloud points are laid out for a radius of 29 around the centre. At radius 27
    // the scale is about 0.93, so the point (-22, -16) lands near (-20.5, -14.9).
    const auto s = b / 29.0f;
    const auto globe = juce::Rectangle<float> (2.0f * b, 2.0f * b).withCentre (c);
    auto at = [&] (float x, float y) { return c + juce::Point<float> (x, y) * s; };

    {
        // The circular clip must end with this block, because the outer rim ring drawn afterwards
        // lies outside the globe and would be cut away.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addEllipse (globe);
        g.reduceClipRegion (clip);

        g.setGradientFill (
            juce::ColourGradient (juce::Colour (0xff1d3550u), c + juce::Point<float> (-0.35f * b, -0.4f * b),
                                  juce::Colour (0xff0b1724u), c + juce::Point<float> (0.9f * b, 0.9f * b), true));
        g.fillEllipse (globe);

        static const std::vector<std::vector<juce::Point<float>>> land{
            { { -22, -16 }, { -8, -21 }, { -2, -13 }, { -6, -4 }, { -3, 6 }, { -10, 10 }, { -17, 2 }, { -23, -6 } },
            { { 6, -22 }, { 20, -18 }, { 22, -9 }, { 14, -6 }, { 12, 4 }, { 4, 2 }, { 5, -10 } },
            { { 0, 16 }, { 9, 17 }, { 10, 24 }, { 2, 25 } },
        };
        g.setColour (juce::Colour ((juce::uint8) 0x2c, (juce::uint8) 0x4a, (juce::uint8) 0x43, (juce::uint8) 140));
        for (const auto& shape : land)
        {
            juce::Path p;
            // Takes the first point without a check, so a shape in the table must not be empty.
            p.startNewSubPath (at (shape.front().x, shape.front().y));
            for (size_t i = 1; i < shape.size(); ++i)
                p.lineTo (at (shape[i].x, shape[i].y));
            p.closeSubPath();
            g.fillPath (p.createPathWithRoundedCorners (6.0f * s));
        }

        // Clouds: (x2, x1, y), each from (x1, y) over ((x1 + x2) / 2, y - 3) to (x2, y + 1).
        static constexpr float clouds[3][3] = { { 4, -26, -6 }, { 16, -10, 10 }, { 6, -18, -18 } };
        g.setColour (juce::Colour ((juce::uint8) 0xc9, (juce::uint8) 0xd3, (juce::uint8) 0xdf, (juce::uint8) 41));
        for (const auto& cloud : clouds)
        {
            juce::Path p;
            p.startNewSubPath (at (cloud[1], cloud[2]));
            p.quadraticTo (at (0.5f * (cloud[0] + cloud[1]), cloud[2] - 3.0f), at (cloud[0], cloud[2] + 1.0f));
            g.strokePath (p, juce::PathStrokeType (0.7f));
        }

        // Shades from clear at the upper left to nearly opaque at the lower right, and comes last
        // so that it darkens land and clouds too.
        g.setGradientFill (
            juce::ColourGradient (juce::Colour (0x0005080cu), c + juce::Point<float> (-0.05f * b, -0.1f * b),
                                  juce::Colour (0xe605080cu), c + juce::Point<float> (0.75f * b, 0.65f * b), false));
        g.fillEllipse (globe);
    }

    const juce::Colour rim ((juce::uint8) 0x7f, (juce::uint8) 0xa8, (juce::uint8) 0xc9, (juce::uint8) 89);
    g.setColour (rim);
    g.drawEllipse (globe, 0.8f);
    g.setColour (rim.withAlpha ((juce::uint8) 26));
    g.drawEllipse (globe.expanded (1.2f), 1.6f);

    const auto& text = mirrow::skin::current().text;
    const auto angle = needleAngle();
    const juce::Point<float> direction (std::cos (angle), std::sin (angle));
    // The globe stays dark in every skin, so a dark text colour is replaced by a fixed light one
    // to keep the needle visible.
    g.setColour (text.getPerceivedBrightness() > 0.5f ? text : juce::Colour (0xfff4f6f8u));
    // At radius 27 the needle runs from about 12.5 to 24.2 px from the centre and is 1.8 px thick;
    // below a radius of about 24 the 1.6 px minimum takes over.
    g.drawLine ({ c + direction * (0.462f * b), c + direction * (0.897f * b) }, std::max (0.0667f * b, 1.6f));
}
} // namespace sorvane
