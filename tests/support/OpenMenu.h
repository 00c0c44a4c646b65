#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvik::testing
{
/** The popup menu window showing on the desktop, null when none is open. */
inline juce::Component* openMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            return c;
    return nullptr;
}
} // namespace torvik::testing
