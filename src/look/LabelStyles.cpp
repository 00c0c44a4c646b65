/*
 * Copies the current skin's colours and fonts into labels, buttons and combo boxes, and draws the
 * observatory glyph. The components keep what they were given, so after a skin change the style
 * functions have to be called again. `styleHeading` and `styleCaptionSize` replace the font that
 * `styleCaption` sets, so on one label they have to come after it. The glyph's depth is held in
 * both `drawDish` and `deckScale`, which must agree.
 */
#include "look/LabelStyles.h"

#include "look/Fonts.h"
#include "platform/Skin.h"

#include <cmath>

namespace sorvane
{
void styleCaption (juce::Label& label, const juce::String& text)
{
    const auto& s = mirrow::skin::current();
    label.setInterceptsMouseClicks (false, false);
    label.getProperties().set ("caption", true);
    label.setText (text, juce::dontSendNotification);
    if (label.getJustificationType() != juce::Justification::centredLeft)
        label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, s.caption);
    label.setFont (mirrow::theme::mono (8.5f).withExtraKerningFactor (0.16f * s.letterSpacing));
}

void styleHeading (juce::Label& label, const juce::String& text)
{
    styleCaption (label, text);
    label.getProperties().set ("heading", true);
    label.setFont (mirrow::theme::sansTracked (10.0f, true, 0.15f));
}

void styleCaptionSize (juce::Label& label, float height)
{
    label.getProperties().set ("captionSize", (double) height);
    label.setFont (mirrow::theme::mono (height).withExtraKerningFactor (0.16f * mirrow::skin::current().letterSpacing));
}

void styleButton (juce::TextButton& button)
{
    const auto& s = mirrow::skin::current();
    button.setColour (juce::TextButton::buttonColourId, s.panel);
    button.setColour (juce::TextButton::textColourOffId, s.textDim);
}

void styleComboBox (juce::ComboBox& box)
{
    const auto& s = mirrow::skin::current();
    box.setColour (juce::ComboBox::backgroundColourId, s.panel);
    box.setColour (juce::ComboBox::textColourId, s.text);
    box.setColour (juce::ComboBox::outlineColourId, s.edge);
    box.setColour (juce::ComboBox::arrowColourId, s.textDim);
}

juce::Colour accentInk()
{
    const auto accent = mirrow::skin::current().accent;
    // `brighter` moves each channel towards 255: with 1.2 the distance left is divided by 2.2, so
    // a channel of 0 becomes 139 and one of 255 stays.
    return accent.getPerceivedBrightness() < 0.5f ? accent.brighter (1.2f) : accent;
}

void drawDish (juce::Graphics& g, float x, float y, float s, juce::Colour line, juce::Colour ink)
{
    if (! std::isfinite (x) || ! std::isfinite (y) || ! std::isfinite (s) || s <= 0.0f)
        return;
    // The base line and the feet: for s = 10 they lie 9.2 and 12.6 below the centre. The second is
    // 0.92 + 0.34 = 1.26 times s, the factor in `deckScale`.
    const auto b = y + 0.92f * s;
    const auto f = b + 0.34f * s;

    g.setColour (line);
    if (! g.getClipBounds().isEmpty())
    {
        juce::Path dome;
        dome.addCentredArc (x, y, s, s, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi,
                            true);
        g.strokePath (dome, juce::PathStrokeType (1.0f));
    }
    g.drawLine (x - s, y, x - s, b, 1.0f);
    g.drawLine (x + s, y, x + s, b, 1.0f);
    g.drawLine (x - 1.2f * s, b, x + 1.2f * s, b, 1.0f);
    g.drawLine (x - 1.2f * s, b, x - 1.2f * s, f, 1.0f);
    g.drawLine (x + 1.2f * s, b, x + 1.2f * s, f, 1.0f);

    // Half the slit's width, at least 1.6 px, which takes effect below a size of about 9.4. The
    // fill covers the dome's crown, so it comes after the dome and before the slit's own edges.
    const auto m = std::max (0.17f * s, 1.6f);
    g.setColour (ink);
    g.fillRect (juce::Rectangle<float> (x - m, y - 1.02f * s, 2.0f * m, 1.02f * s));
    g.setColour (line);
    g.drawLine (x - m, y - s, x - m, y, 1.0f);
    g.drawLine (x + m, y - s, x + m, y, 1.0f);
}

float deckScale (float s)
{
    return 1.26f * s;
}
} // namespace sorvane
