/*
 * Paints JUCE buttons, text fields, popup menus, alert windows, combo boxes and knobs from the
 * skin that current() returns at that moment, with component properties choosing between variants.
 * Most shapes start from body(), which insets the component by 0.8 on each side, and take their
 * corners from cornerRadius, so fills and outlines line up. The exception to reading the skin
 * while painting is the colour table: applyMenuColours copies skin colours into it, and the menu
 * headers and dialogs read them back from there. JUCE calls the background and text methods of a
 * button separately, so both work out its state anew through isOn.
 */
#include "look/ConsoleLookAndFeel.h"

#include "look/Fonts.h"
#include "look/Geometry.h"
#include "look/Painters.h"
#include "look/WcagContrast.h"
#include "platform/Skin.h"

#include <cmath>

namespace mirrow::skin
{
namespace
{
// Either source counts: the "active" property lets a button that never toggles, such as a tab,
// look switched on without touching its toggle state.
bool isOn (const juce::Button& button)
{
    return isActive (button) || button.getToggleState();
}

bool property (const juce::Component& c, const char* name)
{
    return (bool) c.getProperties().getWithDefault (name, false);
}

// Reads a size from a property and rejects zero, negative, infinite and NaN values, so a bad
// property falls back to the proportional size instead of reaching the drawing calls.
float positiveOr (const juce::Component& c, const char* name, float fallback)
{
    const auto v = (float) (double) c.getProperties().getWithDefault (name, (double) fallback);
    return std::isfinite (v) && v > 0.0f ? v : fallback;
}

void fillDisc (juce::Graphics& g, juce::Point<float> c, float radius)
{
    g.fillEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
}

// Angles follow the JUCE rotary convention: 0 at twelve o'clock, growing clockwise. Cosine and
// sine start at three o'clock, hence the quarter turn taken off: an angle of pi/2 becomes 0 and
// lands to the right of the centre.
juce::Point<float> atClock (juce::Point<float> centre, float radius, float angle)
{
    const auto a = angle - juce::MathConstants<float>::halfPi;
    return centre + juce::Point<float> (std::cos (a), std::sin (a)) * radius;
}
} // namespace

ConsoleLookAndFeel::ConsoleLookAndFeel()
{
    applyMenuColours();
}

// These colours are copies, unlike those the draw methods fetch while painting. After a skin
// change without this call, a menu would have the new background from drawPopupMenuBackground but
// section headers in the old skin's colour.
void ConsoleLookAndFeel::applyMenuColours()
{
    const auto& s = current();
    setColour (juce::PopupMenu::backgroundColourId, s.panel);
    setColour (juce::PopupMenu::textColourId, s.text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, s.accentDim);
    // The hovered row's text is the skin's base or its text colour, whichever reads better on the highlight: the
    // base is dark in a dark skin, where it all but vanishes into the blue.
    setColour (juce::PopupMenu::highlightedTextColourId, moreLegibleOn (s.accentDim, s.base, s.text));
    setColour (juce::PopupMenu::headerTextColourId, s.caption);

    // Dialogs: the window in the base colour with the skin's text, and text fields on the panel colour.
    setColour (juce::AlertWindow::backgroundColourId, s.base);
    setColour (juce::AlertWindow::textColourId, s.text);
    setColour (juce::AlertWindow::outlineColourId, s.edge);
    setColour (juce::TextEditor::backgroundColourId, s.panel);
    setColour (juce::TextEditor::textColourId, s.text);
    setColour (juce::TextEditor::highlightColourId, s.accent.withAlpha (0.3f));
    setColour (juce::TextEditor::highlightedTextColourId, s.text);
    setColour (juce::TextEditor::outlineColourId, s.edge);
    setColour (juce::TextEditor::focusedOutlineColourId, s.accent);
    setColour (juce::CaretComponent::caretColourId, s.text);
}

// A 100 x 30 component gives a body from (0.8, 0.8) measuring 98.4 x 28.4. Callers that take w and
// h from it must add 0.8 to reach the body's right or bottom edge in component coordinates.
juce::Rectangle<float> ConsoleLookAndFeel::body (int width, int height)
{
    return { 0.8f, 0.8f, std::max (0.0f, (float) width - 1.6f), std::max (0.0f, (float) height - 1.6f) };
}

// The isColourSpecified test matters because findColour alone would fall through to the
// look-and-feel's default fill colour, and the skin's accent would not be reached.
juce::Colour ConsoleLookAndFeel::fillColour (const juce::Slider& slider)
{
    const auto id = juce::Slider::rotarySliderFillColourId;
    if (slider.isColourSpecified (id) && slider.findColour (id).getAlpha() != 0)
        return slider.findColour (id);
    return current().accent;
}

// The variants are tested in a fixed order and the first match wins: "bare" draws nothing,
// "onScreen" a flat outlined shape, "tab" or any button that does not toggle on click a flat
// strip, and what remains is a raised toggle. A button with both "onScreen" and "tab" is therefore
// drawn as an on-screen one.
void ConsoleLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool highlighted, bool down)
{
    if (property (button, "bare"))
        return;

    const auto& s = current();
    const auto b = body (button.getWidth(), button.getHeight());
    const auto w = b.getWidth(), h = b.getHeight();
    const auto r = cornerRadius (h);
    const auto on = isOn (button);
    const auto light = isLight (s);

    if (property (button, "onScreen"))
    {
        // A 1 px stroke is centred on its path, so starting 0.5 inside the body and shrinking by 1
        // puts the stroke's outer edge exactly on the body's edge. Very small buttons give an
        // empty outline, which is skipped below.
        const juce::Rectangle<float> outline (1.3f, 1.3f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f));
        if (on)
        {
            g.setColour (withAlpha (s.accent, down ? 0.42f : 0.3f));
            g.fillRoundedRectangle (b, 0.6f * r);
            g.setColour (s.accent.withAlpha ((juce::uint8) 217));
        }
        else
        {
            g.setColour (highlighted ? s.screenLine.brighter (0.55f) : s.screenLine);
        }
        if (! outline.isEmpty())
            g.drawRoundedRectangle (outline, 0.6f * r, 1.0f);
        return;
    }

    if (property (button, "tab") || ! button.getClickingTogglesState())
    {
        // The straight part of the top and bottom edges between the rounded corners. It falls to 0
        // or below when the corners meet, as with pill corners on a square button, and the
        // highlight lines are then left out.
        const auto lineWidth = w - 2.0f * r;
        if (on)
        {
            if (! b.isEmpty())
            {
                g.setGradientFill (juce::ColourGradient (s.buttonOn.brighter (0.06f), b.getCentreX(), b.getY(),
                                                         s.buttonOn.darker (0.42f), b.getCentreX(), b.getBottom(),
                                                         false));
                g.fillRoundedRectangle (b, r);
            }
            if (lineWidth > 0.0f)
            {
                g.setColour (white.withAlpha ((juce::uint8) 89));
                g.fillRect (juce::Rectangle<float> (0.8f + r, 1.3f, lineWidth, 1.0f));
            }
            const juce::Rectangle<float> outline (1.2f, 1.2f, std::max (0.0f, w - 0.8f), std::max (0.0f, h - 0.8f));
            g.setColour (black.withAlpha ((juce::uint8) 102));
            if (! outline.isEmpty())
                g.drawRoundedRectangle (outline, r, 1.0f);
            return;
        }

        // An inactive tab has no fill of its own; hovering or pressing only tints what lies behind
        // it, black on a light skin and white on a dark one, twice as strong when pressed.
        if (highlighted || down)
        {
            g.setColour (withAlpha (light ? black : white, down ? 0.1f : 0.05f));
            g.fillRoundedRectangle (b, r);
        }
        if (lineWidth > 0.0f)
        {
            g.setColour (withAlpha (white, light ? 0.55f : 0.14f));
            g.fillRect (juce::Rectangle<float> (0.8f + r, 1.3f, lineWidth, 1.0f));
            g.setColour (withAlpha (black, light ? 0.1f : 0.3f));
            // The body ends at h + 0.8, so a 1 px strip starting at h - 0.2 is its last row.
            g.fillRect (juce::Rectangle<float> (0.8f + r, h - 0.2f, lineWidth, 1.0f));
        }
        return;
    }

    drawRaisedPanel (g, b, r, on ? s.buttonOn : s.panel, down, highlighted);
    if (on)
    {
        // The accent ring sits 1.6 inside the body on every side, so the edge of the raised panel
        // stays visible around it.
        const juce::Rectangle<float> outline (2.4f, 2.4f, std::max (0.0f, w - 3.2f), std::max (0.0f, h - 3.2f));
        g.setColour (s.accent.withAlpha ((juce::uint8) 140));
        if (! outline.isEmpty())
            g.drawRoundedRectangle (outline, r, 1.1f);
    }
}

// Without a usable "fontSize" the height follows the button up to a cap of 15: a 24 px button gets
// 24 / 2 + 2 = 14, and from 26 px on it stays at 15.
juce::Font ConsoleLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    const auto size = (float) (double) button.getProperties().getWithDefault ("fontSize", 0.0);
    const auto height = std::isfinite (size) && size > 0.0f ? size : (float) std::min (buttonHeight / 2 + 2, 15);
    return mirrow::theme::sans (height).withExtraKerningFactor (0.14f * current().letterSpacing);
}

void ConsoleLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto& s = current();
    // The colour is a 32-bit ARGB value, and an opaque one does not fit a positive int. Going
    // through int64 keeps the bits whether it was stored as a negative int or as a large int64.
    // Zero means no ink.
    const auto ink = (juce::uint32) (juce::int64) button.getProperties().getWithDefault ("ink", 0);
    const auto on = isOn (button);
    const auto onScreen = property (button, "onScreen");

    // An ink overrides both the on and off colours, so the text of an inked button does not change
    // with its state.
    juce::Colour colour;
    if (ink != 0)
        colour = juce::Colour (ink);
    else if (on)
        colour = onScreen ? s.screenText : juce::Colour (0xffeef1f8);
    else
        colour = onScreen ? s.screenDim : s.caption;

    g.setColour (colour);
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);

    // A bare button with an ink of its own, when active, is underlined in that ink: the one chosen of a row of
    // such buttons is told from the others by more than its colour.
    if (ink != 0 && property (button, "bare") && isActive (button))
    {
        const auto w = (float) button.getWidth(), h = (float) button.getHeight();
        const auto line = std::min (font.getStringWidthFloat (button.getButtonText().trim()) + 2.0f, w);
        // The line goes 1 px below the font's height centred in the button, but no lower than the
        // last 1.5 px. With a 24 px button and a 14 px font that is min(12 + 7 + 1, 22.5) = 20.
        const auto y = std::min (h / 2.0f + font.getHeight() / 2.0f + 1.0f, h - 1.5f);
        if (line > 0.0f && y > 0.0f)
            g.fillRect (juce::Rectangle<float> ((w - line) / 2.0f, y, line, 1.5f));
    }
}

void ConsoleLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    const auto b = body (width, height);
    g.setColour (current().panel);
    g.fillRoundedRectangle (b, cornerRadius (b.getHeight()));
}

void ConsoleLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto& s = current();
    const auto b = body (width, height);
    if (b.isEmpty())
        return;
    // Passing true also counts focus held by a child component of the editor.
    const auto focused = editor.hasKeyboardFocus (true);
    // In a dialog every field shows its edge against the window, and the focused one its focus, in either skin.
    const auto inDialog = dynamic_cast<const juce::AlertWindow*> (editor.getParentComponent()) != nullptr;
    // Outside dialogs the focus colour is fixed; inside them it is whichever accent moreLegibleOn
    // picks against the field's panel colour.
    const auto focus = inDialog ? moreLegibleOn (s.panel, s.accentAlt, s.accent) : s.accentAlt;
    g.setColour (focused ? focus.withAlpha ((juce::uint8) 191) : (inDialog ? s.textDim : s.edge));
    g.drawRoundedRectangle (b, cornerRadius (b.getHeight()), s.lineWidth);
}

void ConsoleLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto& s = current();
    const auto b = body (width, height);
    // The radius comes from the cap alone, at most 10, since cornerRadius would round a tall menu
    // by half its height when the skin has pill corners. A cap of 12 gives 7.2; a cap of 20 gives
    // 10.
    const auto r = std::min (0.6f * s.cornerCap, 10.0f);
    g.setColour (s.panel);
    g.fillRoundedRectangle (b, r);
    if (b.isEmpty())
        return;
    g.setColour (s.edge);
    g.drawRoundedRectangle (b, r, s.lineWidth);
}

juce::Font ConsoleLookAndFeel::getPopupMenuFont()
{
    return mirrow::theme::sans (15.0f);
}

juce::Font ConsoleLookAndFeel::getPopupMenuHeaderFont()
{
    return mirrow::theme::sansTracked (12.0f, true, 0.06f);
}

// The text is set against the bottom of the upper four fifths of the row: in a 20 px row it ends
// at 16, leaving 4 px before the first item.
void ConsoleLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& sectionName)
{
    g.setFont (getPopupMenuHeaderFont());
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}

juce::Font ConsoleLookAndFeel::getAlertWindowTitleFont()
{
    return mirrow::theme::sans (17.0f, true);
}

juce::Font ConsoleLookAndFeel::getAlertWindowMessageFont()
{
    return mirrow::theme::sans (14.0f);
}

juce::Font ConsoleLookAndFeel::getAlertWindowFont()
{
    return mirrow::theme::sans (12.5f);
}

// drawAlertBox also subtracts this height when it sizes the text area, so changing it moves the
// space for the message as well as the buttons.
int ConsoleLookAndFeel::getAlertWindowButtonHeight()
{
    return 30;
}

void ConsoleLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                       juce::TextLayout& textLayout)
{
    // Only alerts without an icon are painted here; the colours set by applyMenuColours serve both
    // paths, because the framework's version looks them up too.
    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        // The framework draws the icons; the colours still come from this look.
        juce::LookAndFeel_V4::drawAlertBox (g, alert, {}, textLayout);
        return;
    }

    const auto& s = current();
    const auto b = body (alert.getWidth(), alert.getHeight());
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRect (alert.getLocalBounds());
    if (! b.isEmpty())
    {
        g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
        g.drawRect (b, s.lineWidth);
    }

    // The title and message, above the fields and buttons that the window lays out itself.
    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, juce::Rectangle<float> (0.0f, 30.0f, (float) alert.getWidth(),
                                                (float) alert.getHeight() - (float) getAlertWindowButtonHeight() - 20.0f));
}

void ConsoleLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                       juce::ComboBox&)
{
    const auto& s = current();
    const auto b = body (width, height);
    const auto w = b.getWidth(), h = b.getHeight();
    const auto r = 0.8f * cornerRadius (h);

    fillPanel (g, b, r, 1.0f);
    g.setColour (s.screenMid);
    // The fill lies 1 px inside the body, and the outline stroke that follows covers exactly that
    // margin along the straight edges.
    g.fillRoundedRectangle (juce::Rectangle<float> (1.8f, 1.8f, std::max (0.0f, w - 2.0f), std::max (0.0f, h - 2.0f)), r);
    const juce::Rectangle<float> outline (1.3f, 1.3f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f));
    g.setColour (s.screenLine);
    if (! outline.isEmpty())
        g.drawRoundedRectangle (outline, r, 1.0f);

    if (w <= 0.0f || h <= 0.0f)
        return;
    // The arrow is 9 wide and 5 high, starts 20.5 left of the body's right edge and is centred
    // vertically. For a 120 x 28 box the body is 118.4 x 26.4, so x0 = 98.7 and y0 = 11.5, with
    // the tip at y 16.5.
    const auto x0 = w + 0.8f - 20.5f;
    const auto y0 = h / 2.0f + 0.8f - 2.5f;
    juce::Path arrow;
    arrow.addTriangle (x0, y0, x0 + 9.0f, y0, x0 + 4.5f, y0 + 5.0f);
    g.setColour (s.screenDim);
    g.fillPath (arrow);
}

juce::Font ConsoleLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return mirrow::theme::sans (13.0f).withExtraKerningFactor (0.1f * current().letterSpacing);
}

// Layers are painted from back to front: ticks, track, value arc, shadow, collar, cap, rims,
// pointer. Each disc hides the middle of the one before it, so the order must stay.
void ConsoleLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                           float startAngle, float endAngle, juce::Slider& slider)
{
    if (width <= 0 || height <= 0 || ! std::isfinite (startAngle) || ! std::isfinite (endAngle))
        return;
    // This has to come before the clamp, because jlimit passes NaN through. Infinity also ends up
    // at 0 here, not at 1.
    if (! std::isfinite (position))
        position = 0.0f;
    position = juce::jlimit (0.0f, 1.0f, position);

    const auto& s = current();
    // The screens are dark in every skin: a knob on one takes the dark skin's ticks and track.
    const auto light = isLight (s) && ! property (slider, "onScreen");
    const juce::Point<float> centre ((float) x + (float) width / 2.0f, (float) y + (float) height / 2.0f);
    // All sizes scale with the shorter side unless a property sets a radius. At 100 x 100 the cap
    // radius is 32.23, the collar 35.54 and the arc 48.76, so the ticks end at about 49.6, just
    // inside the component.
    const auto m = (float) std::min (width, height);
    const auto capR = positiveOr (slider, "capRadius", 0.3223f * m);
    const auto collarR = positiveOr (slider, "collarRadius", 0.3554f * m);
    const auto arcR = positiveOr (slider, "arcRadius", 0.4876f * m);
    // With angles from 1.2 pi to 2.8 pi, a position of 0.5 gives 2 pi, which points to twelve
    // o'clock.
    const auto valueAngle = startAngle + position * (endAngle - startAngle);
    const auto t = 0.0615f * capR;

    g.setColour (light ? s.text.withAlpha ((juce::uint8) 76) : white.withAlpha ((juce::uint8) 20));
    // Eleven ticks mark tenths of the travel, both ends included.
    for (int i = 0; i <= 10; ++i)
    {
        const auto a = startAngle + (float) i * (endAngle - startAngle) / 10.0f;
        g.drawLine (juce::Line<float> (atClock (centre, 0.949f * arcR, a), atClock (centre, 1.017f * arcR, a)), 1.0f);
    }

    g.setColour (light ? s.text.withAlpha ((juce::uint8) 43) : black.withAlpha ((juce::uint8) 76));
    strokeArc (g, centre, arcR, startAngle, endAngle, t);
    // At the minimum the value arc has no length and is skipped. Otherwise it is drawn 8 % thicker
    // than the track so that it covers it.
    if (position > 0.001f)
    {
        g.setColour (fillColour (slider));
        strokeArc (g, centre, arcR, startAngle, valueAngle, 1.08f * t);
    }

    g.setColour (black.withAlpha ((juce::uint8) 76));
    // The shadow disc is as large as the collar but shifted down, so only a thin crescent shows
    // once the collar is painted.
    fillDisc (g, centre.translated (0.0f, 0.056f * collarR), collarR);

    juce::ColourGradient collar (s.collarTop, centre.x, centre.y - collarR, s.collarBottom, centre.x, centre.y + collarR,
                                 false);
    collar.addColour (0.36, s.collarMid);
    g.setGradientFill (collar);
    fillDisc (g, centre, collarR);

    juce::ColourGradient cap (s.capTop, centre.x, centre.y - capR, s.capBottom, centre.x, centre.y + capR, false);
    cap.addColour (0.48, s.capMid);
    g.setGradientFill (cap);
    fillDisc (g, centre, capR);

    g.setColour (white.withAlpha ((juce::uint8) 41));
    g.drawEllipse (centre.x - capR, centre.y - capR, 2.0f * capR, 2.0f * capR, 1.0f);
    g.setColour (black.withAlpha ((juce::uint8) 115));
    g.drawEllipse (centre.x - collarR, centre.y - collarR, 2.0f * collarR, 2.0f * collarR, 1.0f);

    // The pointer must stay light on the cap: a skin whose text is dark gets a fixed near-white
    // instead.
    g.setColour (s.text.getPerceivedBrightness() > 0.5f ? s.text : juce::Colour (0xfff4f6f8));
    // The width follows the cap but never drops below 1.6, a floor that takes effect for cap radii
    // under about 24.
    g.drawLine (juce::Line<float> (atClock (centre, 0.462f * capR, valueAngle), atClock (centre, 0.897f * capR, valueAngle)),
                std::max (0.0667f * capR, 1.6f));
}
} // namespace mirrow::skin
