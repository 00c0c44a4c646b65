/*
 * Keeps two independent toggles centred in the panel and reports both states together when either
 * is clicked. States set through showOrder are not reported, so a refresh from outside does not
 * come back as a user's change.
 */
#include "views/SkyOrder.h"

#include "views/CloseKey.h"

namespace sorvane
{
SkyOrder::SkyOrder()
{
    setInterceptsMouseClicks (false, true);
    setWantsKeyboardFocus (true);
    for (auto* button : { &reverseButton, &randomButton })
    {
        // The button flips its state before onClick runs, so the callback below reads the new
        // state.
        button->setClickingTogglesState (true);
        button->onClick = [this]
        {
            if (onOrderChanged)
                onOrderChanged (reverseButton.getToggleState(), randomButton.getToggleState());
        };
        addAndMakeVisible (*button);
    }
}

void SkyOrder::resized()
{
    const auto cx = getWidth() / 2;
    const auto cy = getHeight() / 2;
    reverseButton.setBounds (cx - 75, cy - 41, 150, 30);
    randomButton.setBounds (cx - 75, cy + 1, 150, 30);
}

bool SkyOrder::keyPressed (const juce::KeyPress& key)
{
    if (! isCloseKey (key))
        return false;
    if (onClose)
        onClose();
    return true;
}

void SkyOrder::showOrder (bool reverse, bool random)
{
    reverseButton.setToggleState (reverse, juce::dontSendNotification);
    randomButton.setToggleState (random, juce::dontSendNotification);
}
} // namespace sorvane
