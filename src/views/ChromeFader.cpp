/*
 * Draws and lays out a vertical slider through a look-and-feel that the slider owns itself. JUCE
 * first asks the look for the track rectangle, then hands that rectangle and the value's pixel
 * position back to the drawing method on each paint. The layout and the drawing must therefore
 * agree: the margins kept free above and below the track hold the caption, the value text and the
 * overhang of the cap. Nothing is cached between paints, so a skin change shows on the next
 * repaint.
 */
#include "views/ChromeFader.h"

#include "look/Fonts.h"
#include "look/LabelStyles.h"
#include "look/Painters.h"
#include "platform/Skin.h"

#include <cmath>

namespace sorvane
{
namespace
{
using mirrow::skin::black;
using mirrow::skin::white;
} // namespace

ChromeFader::ChromeFader() : juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox)
{
    // The look is a member, so it is already built here but dies before the Slider base does; the
    // destructor has to unhook it first.
    setLookAndFeel (&look);
    setVelocityBasedMode (false);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    // There is no text box, so this title is what names the control to accessibility clients.
    setTitle ("Level");
}

ChromeFader::~ChromeFader()
{
    setLookAndFeel (nullptr);
}

juce::String ChromeFader::valueText (double value)
{
    // NaN and infinity have no whole-number form and show as 0%. Finite values are not clamped:
    // 0.756 gives "76%", and 1.2 would give "120%".
    if (! std::isfinite (value))
        value = 0.0;
    return juce::String (juce::roundToInt (value * 100.0)) + "%";
}

juce::Slider::SliderLayout ChromeFader::Look::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    // Keeps 28 px above and 30 px below the track. At a height of 200 the track runs from 28 to
    // 170; at 58 or less it collapses to zero height and only the two texts are drawn.
    layout.sliderBounds = { 0, 28, slider.getWidth(), std::max (slider.getHeight() - 58, 0) };
    return layout;
}

// The rectangle passed in is the track from getSliderLayout, while W and H span the whole
// component, which the texts are centred in. Layers are painted back to front: scale, slot, lit
// bar, cap.
void ChromeFader::Look::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                          float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto& s = mirrow::skin::current();
    const auto W = (float) slider.getWidth();
    const auto H = (float) slider.getHeight();
    if (W <= 0.0f || H <= 0.0f)
        return;
    const auto cx = (float) x + (float) width / 2.0f;
    const auto top = (float) y;
    const auto fh = (float) std::max (height, 0);
    const auto bottom = top + fh;
    // An unusable position puts the cap at the bottom end of the track instead of passing NaN into
    // the path drawing.
    if (! std::isfinite (position))
        position = bottom;

    g.setColour (s.screenText.withAlpha ((juce::uint8) 184));
    g.setFont (mirrow::theme::mono (10.5f).withExtraKerningFactor (0.16f * s.letterSpacing));
    g.drawText ("LEVEL", juce::Rectangle<float> (0.0f, 0.0f, W, 17.0f), juce::Justification::centred, false);

    if (height > 0)
    {
        for (int i = 0; i <= 10; ++i)
        {
            // Counts up from the bottom in tenths: with a 142 px track, mark 5 lies 71 px above
            // the bottom.
            const auto ty = bottom - (float) i * fh / 10.0f;
            const auto isLong = i == 0 || i == 5 || i == 10;
            g.setColour (s.screenLine.brighter (isLong ? 0.55f : 0.25f));
            g.drawLine (cx - 9.0f - (isLong ? 9.0f : 5.0f), ty, cx - 9.0f, ty, 1.0f);
        }

        g.setColour (black.withAlpha ((juce::uint8) 140));
        // The slot overruns the track by 4 px at both ends, so its rounded ends lie outside the
        // cap's range of positions.
        g.fillRoundedRectangle (cx - 3.0f, top - 4.0f, 6.0f, fh + 8.0f, 3.0f);
        g.setGradientFill (juce::ColourGradient (black.withAlpha ((juce::uint8) 153), cx - 3.0f, 0.0f,
                                                 white.withAlpha ((juce::uint8) 15), cx + 3.0f, 0.0f, false));
        g.fillRoundedRectangle (cx - 2.5f, top - 3.5f, 5.0f, std::max (0.0f, fh + 7.0f), 2.5f);
        g.setColour (white.withAlpha ((juce::uint8) 26));
        g.drawRoundedRectangle (cx - 3.5f, top - 4.5f, 7.0f, fh + 9.0f, 3.5f, 0.8f);

        // The lit bar sits on the mixer's screen: the accent as it reads there.
        g.setColour (accentInk().withAlpha ((juce::uint8) 217));
        // Reaches from the cap's centre to 2 px past the track's bottom; the cap is painted later
        // and hides the bar's upper end.
        g.fillRoundedRectangle (cx - 1.5f, position, 3.0f, std::max (0.0f, bottom + 2.0f - position), 1.5f);

        const auto left = cx - 17.0f;
        // The 34 by 18 px cap is centred on the position. In a 200 px high fader its top edge gets
        // no higher than 19, clear of the 17 px caption, and its bottom edge no lower than 179,
        // clear of the value text at 181.
        const auto capTop = position - 9.0f;
        // Three faint rectangles, largest first, overlap into a soft shadow that is darkest next
        // to the cap and reaches further below it than above.
        for (int n = 3; n >= 1; --n)
        {
            const auto k = (float) n;
            g.setColour (black.withAlpha ((juce::uint8) 33));
            g.fillRoundedRectangle (left - 0.8f * k, capTop + 0.7f * k, 34.0f + 1.6f * k, 18.0f + 1.6f * k, 4.0f);
        }

        juce::ColourGradient body (juce::Colour (0xffeef2f6), 0.0f, capTop, juce::Colour (0xff8a939d), 0.0f,
                                   capTop + 18.0f, false);
        body.addColour (0.18, juce::Colour (0xffd3d9e0));
        body.addColour (0.46, juce::Colour (0xff9aa3ad));
        // The sharp drop in brightness between 0.46 and 0.54 forms a crease across the cap's
        // middle, where the grip line is drawn.
        body.addColour (0.54, juce::Colour (0xff5d656e));
        body.addColour (0.82, juce::Colour (0xff7c858f));
        g.setGradientFill (body);
        g.fillRoundedRectangle (left, capTop, 34.0f, 18.0f, 4.0f);

        juce::ColourGradient sheen (white.withAlpha ((juce::uint8) 0), left + 1.0f, 0.0f, white.withAlpha ((juce::uint8) 0),
                                    left + 33.0f, 0.0f, false);
        sheen.addColour (0.35, white.withAlpha ((juce::uint8) 56));
        sheen.addColour (0.5, white.withAlpha ((juce::uint8) 13));
        g.setGradientFill (sheen);
        g.fillRoundedRectangle (left + 1.0f, capTop + 1.0f, 32.0f, 16.0f, 3.5f);

        g.setColour (black.withAlpha ((juce::uint8) 140));
        g.drawRoundedRectangle (left, capTop, 34.0f, 18.0f, 4.0f, 0.9f);
        g.setColour (white.withAlpha ((juce::uint8) 140));
        g.drawLine (left + 4.0f, capTop + 0.9f, left + 30.0f, capTop + 0.9f, 0.8f);
        g.setColour (black.withAlpha ((juce::uint8) 166));
        g.drawLine (left + 5.0f, position - 0.5f, left + 29.0f, position - 0.5f, 1.2f);
        // The light half of the grip line turns to the accent colour while the pointer is over the
        // fader or dragging it.
        g.setColour (slider.isMouseOverOrDragging() ? s.accent : white.withAlpha ((juce::uint8) 115));
        g.drawLine (left + 5.0f, position + 0.9f, left + 29.0f, position + 0.9f, 0.9f);
    }

    g.setColour (s.screenText);
    g.setFont (mirrow::theme::sans (13.0f));
    const auto valueTop = (float) juce::roundToInt (H - 19.0f);
    g.drawText (valueText (slider.getValue()), juce::Rectangle<float> (0.0f, valueTop, W, 19.0f),
                juce::Justification::centred, false);
}
} // namespace sorvane
