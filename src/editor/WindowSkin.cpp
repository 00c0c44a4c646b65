#include "editor/WindowSkin.h"

namespace sorvane
{
WindowSkin::WindowSkin (juce::ResizableWindow& windowToSkin) : window (windowToSkin)
{
    window.setLookAndFeel (&lookAndFeel);
    window.setBackgroundColour (mirrow::skin::current().base);
    mirrow::skin::addListener (this);
}

WindowSkin::~WindowSkin()
{
    mirrow::skin::removeListener (this);
    // A menu still open in this look (the window goes as the application ends) falls back to the default look
    // rather than keep a look that is gone.
    for (auto* other : otherWindowsInLook())
        other->setLookAndFeel (nullptr);
    window.setLookAndFeel (nullptr);
}

juce::Array<juce::Component*> WindowSkin::otherWindowsInLook() const
{
    juce::Array<juce::Component*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* component = desktop.getComponent (i);
            component != nullptr && component != &window && &component->getLookAndFeel() == &lookAndFeel)
            found.add (component);
    return found;
}

void WindowSkin::skinChanged()
{
    lookAndFeel.applySkin();
    // Repaints the whole window: its title bar, the buttons on it and whatever the window holds.
    window.setBackgroundColour (mirrow::skin::current().base);
    for (auto* other : otherWindowsInLook())
        other->repaint();
    if (onSkinChanged)
        onSkinChanged();
}
} // namespace sorvane
