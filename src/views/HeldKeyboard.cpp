/*
 * Draws a keyboard whose keys blend a mark colour into their own according to state, and a toggle
 * button with a keyboard icon. The constructor silences the framework's timer and routes
 * `keysClock` ticks to the same callback; changes of visibility start and stop that clock. On a
 * repaint the two note drawers take their marks from `keyColours` and the pressed or held blend
 * from `markedFill`, then add the hover mark. The marks are worked out from the current skin at
 * each paint.
 */
#include "views/HeldKeyboard.h"

#include "look/LabelStyles.h"
#include "look/WcagContrast.h"
#include "platform/Skin.h"

namespace sorvane
{
HeldKeyboard::HeldKeyboard (juce::MidiKeyboardState& keyboardState, Orientation keyboardOrientation)
    : juce::MidiKeyboardComponent (keyboardState, keyboardOrientation)
{
    // The base has already started its timer when this body runs; left running, it would call the
    // same callback beside `keysClock`.
    frameworkClock().stopTimer();
    keysClock.onTick = [this] { frameworkClock().timerCallback(); };
    keysClock.follow (*this);
}

juce::Timer& HeldKeyboard::frameworkClock() noexcept
{
    // The keyboard's timer is a private base; the cast reaches it as the language allows for a base class.
    return (juce::Timer&) *this;
}

// A new component is invisible, so the constructor starts no clock and the first change to visible
// does. Only the component's own flag counts: hiding a parent does not come through here.
void HeldKeyboard::visibilityChanged()
{
    juce::MidiKeyboardComponent::visibilityChanged();
    if (isVisible())
        keysClock.startTimer (50);
    else
        keysClock.stopTimer();
}

HeldKeyboard::~HeldKeyboard()
{
    // The tick calls the base's callback through `this`, so it ends before the base is torn down.
    keysClock.stopTimer();
    isHeld = nullptr;
}

HeldKeyboard::KeyColours HeldKeyboard::keyColours (const mirrow::skin::Skin& skin)
{
    using mirrow::skin::relativeLuminance;
    const auto textIsLighter = relativeLuminance (skin.text) >= relativeLuminance (skin.base);
    KeyColours keys;
    keys.longKey = textIsLighter ? skin.text : skin.base;
    keys.shortKey = textIsLighter ? skin.base : skin.text;
    // The lines between long keys: the panel where it is the darker (a dark skin), else the short keys' colour.
    keys.separator = relativeLuminance (skin.panel) <= relativeLuminance (keys.shortKey) ? skin.panel : keys.shortKey;
    keys.label = keys.shortKey;

    const auto standsOutMost = [&skin] (juce::Colour key)
    {
        // Two picks in a row choose among three shades: the winner of the first two meets the
        // brightened accent.
        return mirrow::skin::moreLegibleOn (key, mirrow::skin::moreLegibleOn (key, skin.accent, skin.accentDim),
                                            skin.accent.brighter (1.2f));
    };
    keys.markOnLong = standsOutMost (keys.longKey);
    keys.markOnShort = standsOutMost (keys.shortKey);
    return keys;
}

bool HeldKeyboard::tinted (int note, bool isDown) const
{
    return ! isDown && isHeld && isHeld (note);
}

juce::Colour HeldKeyboard::markedFill (juce::Colour bare, juce::Colour mark, int note, bool isDown) const
{
    // Pressed is tested first, so a key both pressed and held is marked once. On an opaque key, a
    // channel of 200 under a mark of 100 becomes about 115 pressed and 125 held.
    if (isDown)
        return bare.overlaidWith (mark.withAlpha (pressedAlpha));
    if (tinted (note, isDown))
        return bare.overlaidWith (mark.withAlpha (heldAlpha));
    return bare;
}

void HeldKeyboard::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                  juce::Colour lineColour, juce::Colour textColour)
{
    const auto keys = keyColours (mirrow::skin::current());
    const auto bare = findColour (whiteNoteColourId);
    auto fill = markedFill (bare, keys.markOnLong, note, isDown);
    // The hover mark goes over the state mark: a held key under the pointer shows 1 - 0.25 x 0.72
    // = 0.82 of the mark.
    if (isOver)
        fill = fill.overlaidWith (keys.markOnLong.withAlpha (hoverAlpha));
    if (fill != bare)
    {
        g.setColour (fill);
        g.fillRect (area);
    }
    // The octave's name stays readable on a marked key.
    const auto label = fill == bare ? textColour : mirrow::skin::moreLegibleOn (fill, textColour, keys.longKey);
    // Both state flags go in as false because the marks are already in the fill; true would lay
    // the framework's own overlays on top.
    juce::MidiKeyboardComponent::drawWhiteNote (note, g, area, false, false, lineColour, label);
}

void HeldKeyboard::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                  juce::Colour noteFillColour)
{
    const auto keys = keyColours (mirrow::skin::current());
    const auto fill = markedFill (noteFillColour, keys.markOnShort, note, isDown);
    g.setColour (fill);
    g.fillRect (area);

    // A bare short key keeps a faint raised face, as the framework draws it but dark enough that the key stays the
    // darker of the two kinds and a mark on it reads.
    if (fill == noteFillColour)
    {
        const auto w = area.getWidth(), h = area.getHeight();
        juce::Rectangle<float> face;
        // The face leaves an eighth free on both long sides and at the key's front end: a
        // horizontal keyboard's 8 x 80 key gets a 6 x 70 face from the top.
        switch (getOrientation())
        {
            case horizontalKeyboard: face = area.reduced (w / 8.0f, 0.0f).removeFromTop (h * 7.0f / 8.0f); break;
            case verticalKeyboardFacingLeft: face = area.reduced (0.0f, h / 8.0f).removeFromRight (w * 7.0f / 8.0f); break;
            case verticalKeyboardFacingRight: face = area.reduced (0.0f, h / 8.0f).removeFromLeft (w * 7.0f / 8.0f); break;
            default: break;
        }
        g.setColour (noteFillColour.brighter (0.1f));
        g.fillRect (face);
    }

    if (isOver)
    {
        g.setColour (keys.markOnShort.withAlpha (hoverAlpha));
        g.fillRect (area);
    }
}

KeyboardKey::KeyboardKey() : juce::Button ("keyboard")
{
    setClickingTogglesState (true);
}

void KeyboardKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& s = mirrow::skin::current();
    const auto bw = (float) std::max (getWidth() - 2, 0);
    const auto bh = (float) std::max (getHeight() - 2, 0);
    if (bw <= 0.0f || bh <= 0.0f)
        return;
    const auto t = s.lineWidth;
    const auto r = std::min (0.35f * bh, 0.5f * s.cornerCap);
    const auto on = getToggleState();

    // On a screen the button takes the screen's colours and lights up in the accent ink when on, so on and off
    // read apart in a light skin too, where the panel colour would look lit on the dark screen.
    const auto onScreen = (bool) getProperties().getWithDefault ("onScreen", false);
    const auto shaded = [down, highlighted] (juce::Colour c)
    {
        // Down wins over hover. A brightness of 0.5 becomes 0.35 down or 0.8 hovered, and from
        // 0.625 up the hovered value stops at 1.
        const auto factor = down ? 0.7f : (highlighted ? 1.6f : 1.0f);
        return c.withBrightness (std::min (1.0f, c.getBrightness() * factor));
    };
    juce::Colour fill, outline, icon;
    if (on && onScreen)
    {
        fill = down ? accentInk().darker (0.2f) : accentInk();
        outline = accentInk().brighter (0.3f);
        icon = s.screenMid;
    }
    else if (on)
    {
        fill = s.accentDim;
        outline = s.accent;
        icon = s.base.brighter (0.08f);
    }
    else if (onScreen)
    {
        fill = shaded (s.screenMid);
        outline = highlighted ? s.screenLine.brighter (0.45f) : s.screenLine;
        icon = highlighted ? s.screenText : s.screenDim;
    }
    else
    {
        fill = shaded (s.panel);
        outline = highlighted ? s.edge.brighter (0.45f) : s.edge;
        icon = s.textDim;
    }

    const juce::Rectangle<float> bodyArea (1.0f, 1.0f, bw, bh);
    g.setColour (fill);
    if (r > 0.0f)
        g.fillRoundedRectangle (bodyArea, r);
    else
        g.fillRect (bodyArea);
    g.setColour (outline);
    if (r > 0.0f)
        g.drawRoundedRectangle (bodyArea, r, t);
    else
        g.drawRect (bodyArea, t);

    // The icon lies 5 px inside the body, so a button 12 px or less in either direction shows the
    // body alone.
    const auto iw = std::max (bw - 10.0f, 0.0f);
    const auto ih = std::max (bh - 10.0f, 0.0f);
    if (iw <= 0.0f || ih <= 0.0f)
        return;
    const auto k = iw / 7.0f;
    g.setColour (icon);
    g.drawRect (juce::Rectangle<float> (6.0f, 6.0f, iw, ih), t);
    for (int i = 1; i <= 6; ++i)
        g.drawLine (6.0f + (float) i * k, 6.0f, 6.0f + (float) i * k, 6.0f + ih, t);
    g.setColour (juce::Colours::black);
    for (const auto i : { 1, 2, 4, 5, 6 })
        g.fillRect (juce::Rectangle<float> (6.0f + (float) i * k - 0.3f * k, 6.0f, 0.6f * k, 0.58f * ih));
}
} // namespace sorvane
