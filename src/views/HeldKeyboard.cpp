#include "views/HeldKeyboard.h"

#include "platform/Skin.h"

namespace sorvane
{
HeldKeyboard::HeldKeyboard (juce::MidiKeyboardState& keyboardState, Orientation keyboardOrientation)
    : juce::MidiKeyboardComponent (keyboardState, keyboardOrientation)
{
    frameworkClock().stopTimer();
    keysClock.onTick = [this] { frameworkClock().timerCallback(); };
    keysClock.follow (*this);
}

juce::Timer& HeldKeyboard::frameworkClock() noexcept
{
    // The keyboard's timer is a private base; the cast reaches it as the language allows for a base class.
    return (juce::Timer&) *this;
}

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
    keysClock.stopTimer();
    isHeld = nullptr;
}

bool HeldKeyboard::tinted (int note, bool isDown) const
{
    return ! isDown && isHeld && isHeld (note);
}

void HeldKeyboard::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                  juce::Colour lineColour, juce::Colour textColour)
{
    juce::MidiKeyboardComponent::drawWhiteNote (note, g, area, isDown, isOver, lineColour, textColour);
    if (tinted (note, isDown))
    {
        g.setColour (mirrow::skin::current().accent.withAlpha ((juce::uint8) 115));
        g.fillRect (area);
    }
}

void HeldKeyboard::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                  juce::Colour noteFillColour)
{
    juce::MidiKeyboardComponent::drawBlackNote (note, g, area, isDown, isOver, noteFillColour);
    if (tinted (note, isDown))
    {
        g.setColour (mirrow::skin::current().accent.withAlpha ((juce::uint8) 115));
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

    juce::Colour fill, outline;
    if (on)
    {
        fill = s.accentDim;
        outline = s.accent;
    }
    else
    {
        const auto factor = down ? 0.7f : (highlighted ? 1.6f : 1.0f);
        fill = s.panel.withBrightness (std::min (1.0f, s.panel.getBrightness() * factor));
        outline = highlighted ? s.edge.brighter (0.45f) : s.edge;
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

    const auto iw = std::max (bw - 10.0f, 0.0f);
    const auto ih = std::max (bh - 10.0f, 0.0f);
    if (iw <= 0.0f || ih <= 0.0f)
        return;
    const auto k = iw / 7.0f;
    g.setColour (on ? s.base.brighter (0.08f) : s.textDim);
    g.drawRect (juce::Rectangle<float> (6.0f, 6.0f, iw, ih), t);
    for (int i = 1; i <= 6; ++i)
        g.drawLine (6.0f + (float) i * k, 6.0f, 6.0f + (float) i * k, 6.0f + ih, t);
    g.setColour (juce::Colours::black);
    for (const auto i : { 1, 2, 4, 5, 6 })
        g.fillRect (juce::Rectangle<float> (6.0f + (float) i * k - 0.3f * k, 6.0f, 0.6f * k, 0.58f * ih));
}
} // namespace sorvane
