/*
 * Paints a page-covering layer whose parts all fade with one shared level, and reports clicks and
 * the close key through a callback. Painting goes from back to front: page picture and tint, then,
 * if a card rectangle is set, a darkening around it, its shadows, body, glow, edges and bead. The
 * fields are plain data read at paint time, so their owner has to request the repaint after
 * changing them. The veil never hides itself; that is left to the callback.
 */
#include "views/FocusVeil.h"

#include "look/Painters.h"
#include "views/CloseKey.h"
#include "platform/Skin.h"

namespace sorvane
{
FocusVeil::FocusVeil()
{
    setWantsKeyboardFocus (true);
}

void FocusVeil::paint (juce::Graphics& g)
{
    if (level <= 0.0f)
        return;

    const auto& skin = mirrow::skin::current();
    // Caps the level so that an overshooting one cannot push the opacities derived from it above
    // their intended values.
    const auto amount = std::min (level, 1.0f);
    const auto bounds = getLocalBounds().toFloat();
    // The gradient is placed in the parent's coordinates and shifted by the veil's own position,
    // so it stays aligned with the page. For a veil at y 100 it starts at local y 18.
    const auto x = (float) getX();
    const auto y = (float) getY();

    // The page area of the design runs from 118 to 566.
    juce::ColourGradient page (skin.screenTop, 700.0f - x, 118.0f - y, skin.screenBottom, 700.0f - x, 566.0f - y,
                               false);
    page.addColour (0.6, skin.screenMid);

    if (snapshot.isValid())
    {
        g.setOpacity (amount);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (snapshot, bounds, juce::RectanglePlacement::stretchToFit);
        g.setGradientFill (page);
        // The picture already covers the page, so a lighter tint is enough here; without a picture
        // the tint alone has to do it, at 0.85.
        g.setOpacity (0.45f * amount);
        g.fillRect (bounds);
    }
    else
    {
        g.setGradientFill (page);
        g.setOpacity (0.85f * amount);
        g.fillRect (bounds);
    }

    if (card.getWidth() <= 0.0f || card.getHeight() <= 0.0f)
        return;

    // The body extends past the panel by 22 px at the sides and 20 px above and below: a 300 by
    // 200 panel gets a 344 by 240 card.
    const auto left = card.getX() - 22.0f;
    const auto top = card.getY() - 20.0f;
    const auto w = std::max (card.getWidth() + 44.0f, 0.0f);
    const auto h = std::max (card.getHeight() + 40.0f, 0.0f);
    const juce::Rectangle<float> body (left, top, w, h);

    // A gradient fill carries its own opacity, so it is set after the fill.
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, card.getCentre(),
                                             juce::Colours::black.withAlpha ((juce::uint8) 140), {}, true));
    g.setOpacity (amount);
    // The radial fill is clear at the card's centre and reaches full darkness at the distance of
    // the veil's top left corner, staying at that darkness beyond it.
    g.fillRect (bounds);

    juce::Path shape;
    shape.addRoundedRectangle (body, 12.0f);
    // Both shadows come before the body, which then covers the part of them that falls inside the
    // card.
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f * amount), 46, { 0, 18 }).drawForPath (g, shape);
    juce::DropShadow (juce::Colours::black.withAlpha (0.55f * amount), 8, { 0, 3 }).drawForPath (g, shape);

    juce::ColourGradient fill (skin.screenTop.brighter (0.1f), 0.0f, top, skin.screenBottom.darker (0.1f), 0.0f,
                               top + h, false);
    fill.addColour (0.35, skin.screenMid.brighter (0.04f));
    g.setGradientFill (fill);
    g.setOpacity (amount);
    g.fillPath (shape);

    {
        // The glow is filled as a plain rectangle, so the clip is what keeps it out of the rounded
        // corners.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);
        g.setGradientFill (juce::ColourGradient (skin.accent.withAlpha (0.13f * amount), left + w / 2.0f, top,
                                                 skin.accent.withAlpha (0.0f), left + w / 2.0f, top + 0.55f * h, true));
        g.fillRect (body);
    }

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.22f * amount), 0.0f, top,
                                             juce::Colours::white.withAlpha (0.03f * amount), 0.0f, top + h, false));
    g.strokePath (shape, juce::PathStrokeType (1.0f));

    // Starts and ends 12 px in, the corner radius, so the line stays on the straight part of the
    // top edge.
    juce::ColourGradient highlight (juce::Colours::white.withAlpha (0.0f), left + 12.0f, 0.0f,
                                    juce::Colours::white.withAlpha (0.0f), left + w - 12.0f, 0.0f, false);
    highlight.addColour (0.5, juce::Colours::white.withAlpha (0.28f * amount));
    g.setGradientFill (highlight);
    g.fillRect (juce::Rectangle<float> (left + 12.0f, top + 1.5f, w - 24.0f, 1.0f));

    // The bead sits 72% of the way down the chosen edge, about 173 px below the top of a 240 px
    // card, and points into the card.
    mirrow::skin::drawBead (g, mirrorBead ? left + w : left, mirrorBead ? -1.0f : 1.0f, top + 0.72f * h,
                            skin.screenLine.brighter (0.5f).withMultipliedAlpha (amount), beadLit);
}

void FocusVeil::mouseDown (const juce::MouseEvent&)
{
    // Clicks during the first half of a fade in, or the last half of a fade out, do nothing.
    if (level > 0.5f && onDismiss)
        onDismiss();
}

bool FocusVeil::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets the key travel on to parent components, which also happens to Escape
    // when no callback is set.
    if (! isCloseKey (key) || ! onDismiss)
        return false;
    onDismiss();
    return true;
}
} // namespace sorvane
