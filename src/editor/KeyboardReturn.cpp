#include "editor/KeyboardReturn.h"

namespace sorvane
{
KeyboardReturn::KeyboardReturn (juce::Component& homeToKeep) : home (homeToKeep)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

KeyboardReturn::~KeyboardReturn()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void KeyboardReturn::globalFocusChanged (juce::Component* focused)
{
    auto* window = home.getTopLevelComponent();
    if (focused != nullptr && focused->getTopLevelComponent() != window)
    {
        awayInOwnWindow = true;
        return;
    }
    if (focused == &home || home.isParentOf (focused))
    {
        awayInOwnWindow = false;
        return;
    }

    // Nothing has the keys, or the window around home has them. After a dialog or a menu that is always theirs to
    // give back; otherwise only while home's window is the one the system gives keys to: one that lost the focus to
    // another application keeps none, and the framework restores what had it when the window is activated again.
    const auto* peer = home.getPeer();
    const auto windowFocused = peer != nullptr && peer->isFocused();
    if (!awayInOwnWindow && !windowFocused)
        return;
    // The framework's own controls around the editor (the Standalone's options button) keep what the musician gave
    // them while the window kept its focus.
    if (focused != nullptr && !awayInOwnWindow && !focused->isParentOf (&home))
        return;
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0 || !home.isShowing())
        return;

    awayInOwnWindow = false;
    home.grabKeyboardFocus();
}
} // namespace sorvane
