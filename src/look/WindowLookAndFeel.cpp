/*
 * Dresses windows in the current skin: title bars and their buttons, text buttons, combo boxes,
 * tick boxes and level meters. Colours arrive by two routes. `applySkin` copies a set into the
 * look-and-feel's colour table, where components find them, and has to be called again after a
 * skin change; the drawing methods also read the skin directly at each paint. Highlighted grounds
 * use `accentDim` with a mark or text from `onHighlight`, and button, combo and tick box outlines
 * go through `onPixels`.
 */
#include "look/WindowLookAndFeel.h"

#include "look/Fonts.h"
#include "look/Geometry.h"
#include "look/LabelStyles.h"
#include "look/WcagContrast.h"
#include "platform/Skin.h"

#include <cmath>

namespace sorvane
{
namespace
{
/** The text that reads on the skin's highlight colour, as the menus' highlighted rows use. */
juce::Colour onHighlight (const mirrow::skin::Skin& s)
{
    // Picks `base` or `text` by contrast ratio, so the choice follows the skin whether its
    // highlight is dark or light.
    return mirrow::skin::moreLegibleOn (s.accentDim, s.base, s.text);
}

/** The outline of an area, for a line one pixel wide: on the middles of the pixels at its edges, so that the line
    covers whole pixels and shows its full colour (one on the pixels' edges is drawn as two paler lines). */
juce::Rectangle<float> onPixels (juce::Rectangle<float> area)
{
    // A 10 x 10 area at the origin becomes 0.5 to 9.5, so a 1 px line covers pixels 0 and 9. A
    // fractional area is first grown to whole pixels. An area 1 px wide or high comes out empty,
    // which the callers test for.
    return area.getSmallestIntegerContainer().toFloat().reduced (0.5f);
}

/** A title bar's close, minimise or maximise button: its mark in the window's title colour over the window's
    background, and in the colour that reads on the skin's highlight over that highlight while the pointer is on it. */
class TitleBarButton : public juce::Button
{
public:
    TitleBarButton (const juce::String& name, juce::Path normal, juce::Path toggled)
        : juce::Button (name), normalShape (std::move (normal)), toggledShape (std::move (toggled))
    {
    }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        const auto& s = mirrow::skin::current();
        // Looked up at each paint, because the button is created before it has a parent. Without a
        // window the skin's own colours are used.
        auto* window = findParentComponentOfClass<juce::ResizableWindow>();
        auto background = window != nullptr ? window->getBackgroundColour() : s.base;
        auto mark = window != nullptr ? window->findColour (juce::DocumentWindow::textColourId) : s.text;
        if (highlighted || down)
        {
            background = down ? s.accentDim.darker (0.2f) : s.accentDim;
            mark = onHighlight (s);
        }
        g.fillAll (background);

        const auto& shape = getToggleState() ? toggledShape : normalShape;
        // A square as high as the button, centred, so that a wide button does not stretch its
        // mark. At a height of 30 px, 9 px come off each side and the mark gets 12 px.
        const auto square = juce::Rectangle<int> (getHeight(), getHeight()).withCentre (getLocalBounds().getCentre());
        const auto area = square.toFloat().reduced ((float) getHeight() * 0.3f);
        if (area.isEmpty())
            return;
        g.setColour (mark);
        // Scales by the shape's own bounds, so the shapes may be built in different units.
        g.fillPath (shape, shape.getTransformToScaleToFit (area, true));
    }

private:
    juce::Path normalShape, toggledShape;
};
} // namespace

WindowLookAndFeel::WindowLookAndFeel()
{
    applySkin();
}

void WindowLookAndFeel::applySkin()
{
    const auto& s = mirrow::skin::current();
    using Scheme = juce::LookAndFeel_V4::ColourScheme;
    // Setting a scheme rewrites the framework's default colours, so it has to come before the
    // individual colours below, which would otherwise be lost. The arguments are window, widget
    // and menu ground, outline, text, fill, highlighted text, highlighted fill and menu text.
    setColourScheme (Scheme (s.base, s.panel, s.panel, s.textDim, s.text, s.accent, onHighlight (s), s.accentDim,
                             s.text));
    applyMenuColours();

    setColour (juce::ResizableWindow::backgroundColourId, s.base);
    setColour (juce::DocumentWindow::textColourId, s.text);
    setColour (juce::Label::textColourId, s.text);
    setColour (juce::TextButton::buttonColourId, s.panel);
    setColour (juce::TextButton::textColourOffId, s.text);
    setColour (juce::ToggleButton::textColourId, s.text);
    setColour (juce::ToggleButton::tickColourId, s.text);
    setColour (juce::ToggleButton::tickDisabledColourId, s.textDim);

    // Choice boxes are screens, as in the editor: their text in the screen's ink, their edge against the window.
    setColour (juce::ComboBox::backgroundColourId, s.screenMid);
    setColour (juce::ComboBox::textColourId, s.screenText);
    setColour (juce::ComboBox::arrowColourId, s.screenDim);
    setColour (juce::ComboBox::outlineColourId, s.textDim);
    setColour (juce::ComboBox::focusedOutlineColourId, s.accent);

    // Lists are screens too, on their darkest stop: the framework writes a list's "no devices" line in a fixed mid
    // grey, which reads only on a dark ground.
    setColour (juce::ListBox::backgroundColourId, s.screenBottom);
    setColour (juce::ListBox::textColourId, s.screenText);
    setColour (juce::ListBox::outlineColourId, s.textDim);
    setColour (juce::ScrollBar::thumbColourId, s.screenDim);
}

void WindowLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int width,
                                                    int height, int titleSpaceX, int titleSpaceW,
                                                    const juce::Image* icon, bool drawTitleTextOnLeft)
{
    if (width <= 0 || height <= 0)
        return;
    const auto& s = mirrow::skin::current();
    g.fillAll (window.getBackgroundColour());
    g.setColour (s.edge);
    g.fillRect (0, height - 1, width, 1);

    const auto font = mirrow::theme::sans ((float) height * 0.58f);
    g.setFont (font);
    auto textW = font.getStringWidth (window.getName());
    auto iconW = 0, iconH = 0;
    if (icon != nullptr && icon->getHeight() > 0)
    {
        // The icon is as high as the font and its width follows in whole pixels, plus 4 px of
        // room: at 17 px, a 64 x 32 icon gets 64 * 17 / 32 + 4 = 38. The height test above
        // prevents a division by zero.
        iconH = (int) font.getHeight();
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }
    // From here until the icon is drawn, `textW` is the width of icon and title together. They are
    // centred in the whole bar, then moved left if they would pass the end of the title space.
    // With a width of 400, a space from 10 to 280 and 200 px to place, they would run from 100 to
    // 300, so they start at 80. The limit to `titleSpaceW` keeps this move from passing the left
    // end.
    textW = std::min (titleSpaceW, textW + iconW);
    auto textX = drawTitleTextOnLeft ? titleSpaceX : std::max (titleSpaceX, (width - textW) / 2);
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    if (icon != nullptr && iconW > 0)
    {
        // Fades the icon of an inactive window; the `setColour` below ends this for the title.
        g.setOpacity (window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (height - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
        textX += iconW;
        textW -= iconW;
    }

    g.setColour (window.findColour (juce::DocumentWindow::textColourId));
    g.drawText (window.getName(), textX, 0, textW, height, juce::Justification::centredLeft, true);
}

juce::Button* WindowLookAndFeel::createDocumentWindowButton (int buttonType)
{
    // The framework's marks: a cross, a bar, a plus (a frame when the window fills the screen).
    constexpr auto thickness = 0.15f;
    // The caller takes ownership of the button returned. The marks are built in a unit square, and
    // a type other than the three gives nullptr.
    juce::Path shape;
    if (buttonType == juce::DocumentWindow::closeButton)
    {
        shape.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, thickness);
        shape.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, thickness);
        return new TitleBarButton ("close", shape, shape);
    }
    if (buttonType == juce::DocumentWindow::minimiseButton)
    {
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);
        return new TitleBarButton ("minimise", shape, shape);
    }
    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        shape.addLineSegment ({ 0.5f, 0.0f, 0.5f, 1.0f }, thickness);
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);
        juce::Path frame;
        // An open outline with a rectangle over its missing corner. With its stroke it is about
        // 175 units across, so a stroke of 30 comes out about as heavy as 0.15 in the unit square.
        frame.startNewSubPath (45.0f, 100.0f);
        frame.lineTo (0.0f, 100.0f);
        frame.lineTo (0.0f, 0.0f);
        frame.lineTo (100.0f, 0.0f);
        frame.lineTo (100.0f, 45.0f);
        frame.addRectangle (45.0f, 45.0f, 100.0f, 100.0f);
        juce::PathStrokeType (30.0f).createStrokedPath (frame, frame);
        return new TitleBarButton ("maximise", shape, frame);
    }
    return nullptr;
}

void WindowLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool highlighted, bool down)
{
    const auto& s = mirrow::skin::current();
    const auto b = onPixels (button.getLocalBounds().toFloat());
    if (b.isEmpty())
        return;
    const auto r = mirrow::skin::cornerRadius (b.getHeight());
    // A toggled button looks the same as a pressed one. `drawButtonText` makes the same test, and
    // the two must stay alike, or the text would take a colour meant for the other fill. The
    // background colour passed in is ignored, so a button's own `buttonColourId` has no effect
    // here.
    const auto held = down || button.getToggleState();
    g.setColour (held ? s.accentDim : s.panel);
    g.fillRoundedRectangle (b, r);
    g.setColour (highlighted || button.hasKeyboardFocus (false) ? s.accent : s.textDim);
    g.drawRoundedRectangle (b, r, s.lineWidth);
}

void WindowLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    const auto& s = mirrow::skin::current();
    const auto ink = down || button.getToggleState() ? onHighlight (s) : s.text;
    g.setColour (button.isEnabled() ? ink : ink.withMultipliedAlpha (0.5f));
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // One line without squeezing: text too long for the button is cut short.
    g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (2, 0), juce::Justification::centred, 1,
                      1.0f);
}

void WindowLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool down, int buttonX, int buttonY,
                                      int buttonW, int buttonH, juce::ComboBox& box)
{
    HaverinLookAndFeel::drawComboBox (g, width, height, down, buttonX, buttonY, buttonW, buttonH, box);
    const auto b = onPixels ({ 0.0f, 0.0f, (float) width, (float) height });
    if (b.isEmpty())
        return;
    // Also true when a child has the focus, such as the text editor of an editable box.
    const auto focused = box.hasKeyboardFocus (true);
    g.setColour (box.findColour (focused ? juce::ComboBox::focusedOutlineColourId : juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (b, 0.8f * mirrow::skin::cornerRadius (b.getHeight()), mirrow::skin::current().lineWidth);
}

void WindowLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                     float h, bool ticked, bool enabled, bool, bool)
{
    const auto box = onPixels ({ x, y, w, h });
    if (box.isEmpty())
        return;
    const auto& s = mirrow::skin::current();
    // The framework's device lists pass themselves as the component when they draw tick boxes. A
    // list has the dark screen ground set in `applySkin`, so its boxes take the screen's inks
    // instead of the toggle button's, which are meant for the window.
    const auto inList = dynamic_cast<juce::ListBox*> (&component) != nullptr;
    const auto edge = inList ? s.screenDim : component.findColour (juce::ToggleButton::tickDisabledColourId);
    const auto tick = inList ? component.findColour (juce::ListBox::textColourId)
                             : component.findColour (juce::ToggleButton::tickColourId);

    g.setColour (edge);
    g.drawRoundedRectangle (box, std::min (4.0f, 0.25f * w), 1.0f);
    if (! ticked)
        return;
    g.setColour (enabled ? tick : edge);
    const auto shape = getTickShape (0.75f);
    g.fillPath (shape, shape.getTransformToScaleToFit (box.reduced (0.2f * w, 0.24f * h), false));
}

void WindowLookAndFeel::drawLevelMeter (juce::Graphics& g, int width, int height, float level)
{
    if (width <= 0 || height <= 0)
        return;
    const auto& s = mirrow::skin::current();
    constexpr auto blocks = 7;
    constexpr auto border = 2.0f;
    g.setColour (s.screenBottom);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);

    // Rounded to whole blocks: a level of 0.6 gives 4.2, so 4 are lit. The last one, in the hazard
    // colour, needs about 0.93 (6.5 / 7).
    const auto lit = std::isfinite (level) ? juce::roundToInt ((float) blocks * juce::jlimit (0.0f, 1.0f, level)) : 0;
    const auto blockW = ((float) width - 2.0f * border) / (float) blocks;
    const auto blockH = (float) height - 2.0f * border;
    if (blockW <= 0.0f || blockH <= 0.0f)
        return;
    const auto ink = accentInk();
    for (int i = 0; i < blocks; ++i)
    {
        const auto on = i < lit;
        g.setColour (on ? (i == blocks - 1 ? s.hazard : ink) : ink.withAlpha (0.25f));
        // At a width of 74 the blocks are 10 px apart and 9.4 px wide, with 3% of the step free on
        // both sides.
        g.fillRoundedRectangle (border + (float) i * blockW + 0.03f * blockW, border, 0.94f * blockW, blockH,
                                0.1f * blockW);
    }
}

juce::Font WindowLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto font = label.getFont();
    // Compared by typeface name only, so a label already in this face keeps its style and
    // tracking. From a font in another face only the height is kept.
    if (font.getTypefaceName() == mirrow::theme::sans (font.getHeight()).getTypefaceName())
        return font;
    return mirrow::theme::sans (font.getHeight());
}
} // namespace sorvane
