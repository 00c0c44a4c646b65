#include "editor/SkinnedAlert.h"

namespace sorvane
{
SkinnedAlert::SkinnedAlert (const juce::String& title, const juce::String& message)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon),
      look (std::make_unique<HaverinLookAndFeel>())
{
    setLookAndFeel (look.get());
}

SkinnedAlert::~SkinnedAlert()
{
    // The window lets go of its look before the look is destroyed.
    setLookAndFeel (nullptr);
}

void SkinnedAlert::show (const juce::String& title, const juce::String& message, std::function<void()> whenClosed)
{
    auto* alert = new SkinnedAlert (title, message);
    alert->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
    alert->enterModalState (
        true,
        whenClosed == nullptr ? nullptr : juce::ModalCallbackFunction::create ([whenClosed] (int) { whenClosed(); }),
        true);
}
} // namespace sorvane
