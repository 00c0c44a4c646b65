#include "editor/KeyPreview.h"

#include <utility>

namespace sorvane
{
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
    if (auto* before = heard.getComponent())
        before->removeKeyListener (this);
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

    if (target == heard.getComponent())
        return;
    if (auto* before = heard.getComponent())
        before->removeKeyListener (this);
    heard = target;
    if (target != nullptr)
        target->addKeyListener (this);
}

bool KeyPreview::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return wants != nullptr && wants (key);
}
} // namespace sorvane
