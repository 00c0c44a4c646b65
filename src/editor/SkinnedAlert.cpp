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
} // namespace sorvane
