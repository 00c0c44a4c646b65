#include "editor/KeyPreview.h"

#include <utility>

namespace sorvane
{
void moveKeyListener (juce::KeyListener& listener, juce::Component::SafePointer<juce::Component>& listened,
                      juce::Component* to)
{
    if (to == listened.getComponent())
        return;
    if (auto* before = listened.getComponent())
        before->removeKeyListener (&listener);
    listened = to;
    if (to != nullptr)
        to->addKeyListener (&listener);
}

KeyPreview::KeyPreview (juce::Component& homeToWatch, std::function<bool (const juce::KeyPress&)> wantsKey)
    : home (homeToWatch), wants (std::move (wantsKey))
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
    // Heard after the pressed component's own handler, which is where the framework has moved the focus by then.
    home.addMouseListener (this, true);
}

KeyPreview::~KeyPreview()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    home.removeMouseListener (this);
    moveKeyListener (*this, heard, nullptr);
}

void KeyPreview::follow()
{
    // A home in no window hears nothing: its window, once it has one, calls again through the home.
    juce::Component* window = home.getParentComponent() != nullptr || home.isOnDesktop() ? home.getTopLevelComponent()
                                                                                          : nullptr;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* target = window != nullptr && focused != nullptr && (focused == window || window->isParentOf (focused))
                       ? focused
                       : window;

    moveKeyListener (*this, heard, target);
}

bool KeyPreview::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return wants != nullptr && wants (key);
}
} // namespace sorvane
