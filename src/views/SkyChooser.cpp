/*
 * Places its buttons, its dial and its painted text from the centre of the panel, so the offsets
 * in resized and paint have to be changed together. When the dial moves, the listener added in the
 * constructor asks for a repaint, and paint then reads the number from the dial again through
 * valueText. A close key is passed on to the owner's callback; the panel does not hide itself.
 */
#include "views/SkyChooser.h"

#include "views/CloseKey.h"

#include "look/Fonts.h"
#include "platform/Skin.h"
#include "plugin/ValueTexts.h"

namespace sorvane
{
SkyChooser::SkyChooser()
{
    setInterceptsMouseClicks (false, true);
    setWantsKeyboardFocus (true);
    for (auto* child :
         std::initializer_list<juce::Component*>{ &prevButton, &titleButton, &nextButton, &gravitySlider })
        addAndMakeVisible (*child);
    // The value is drawn by the panel itself; a repaint follows every move of the dial. A listener leaves the dial's
    // own callback to its owner.
    gravitySlider.addListener (this);
}

SkyChooser::~SkyChooser()
{
    gravitySlider.removeListener (this);
}

void SkyChooser::resized()
{
    const auto cx = getWidth() / 2;
    const auto cy = getHeight() / 2;
    titleButton.setBounds (cx - 98, cy - 57, 196, 30);
    prevButton.setBounds (titleButton.getX() - 34, titleButton.getY(), 30, titleButton.getHeight());
    nextButton.setBounds (titleButton.getRight() + 4, titleButton.getY(), 30, titleButton.getHeight());
    gravitySlider.setBounds (cx - 105, cy + 35, 210, 22);
}

juce::String SkyChooser::valueText() const
{
    return sorvane::params::displayFixed (gravitySlider.getValue(), 2);
}

void SkyChooser::paint (juce::Graphics& g)
{
    const auto& skin = mirrow::skin::current();
    const auto cx = (float) (getWidth() / 2);
    const auto cy = (float) (getHeight() / 2);

    const auto small = mirrow::theme::sansTracked (10.0f, false, 0.26f);
    const auto large = mirrow::theme::sans (13.0f);
    g.setFont (small);
    g.setColour (skin.screenDim);
    g.drawText ("CHOOSE YOUR SKY", juce::Rectangle<float> (cx - 120.0f, cy - 85.0f, 240.0f, 14.0f),
                juce::Justification::centred, false);

    const auto value = valueText();
    // Label, a 10 px gap and value are centred as one line, so the left edge shifts with the width
    // of the number. Widths of 60 and 30 give a = cx - 50, and the value starts at cx + 20.
    const auto f = small.getStringWidthFloat ("GRAVITY");
    const auto gw = large.getStringWidthFloat (value);
    const auto a = cx - (f + 10.0f + gw) / 2.0f;
    g.drawText ("GRAVITY", juce::Rectangle<float> (a, cy + 14.0f, f + 2.0f, 16.0f), juce::Justification::centredLeft,
                false);
    g.setFont (large);
    g.setColour (skin.screenText);
    g.drawText (value, juce::Rectangle<float> (a + f + 10.0f, cy + 14.0f, gw + 2.0f, 16.0f),
                juce::Justification::centredLeft, false);
}

bool SkyChooser::keyPressed (const juce::KeyPress& key)
{
    if (! isCloseKey (key))
        return false;
    if (onClose)
        onClose();
    // The key counts as used even when no callback is set, so it does not travel on to the parent
    // component.
    return true;
}
} // namespace sorvane
