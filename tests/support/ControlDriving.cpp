/*
 * Swaps the shared current skin by name; nested scopes must end in reverse order.
 */
#include "support/ControlDriving.h"

#include "platform/Skin.h"

namespace torvik::testing
{
// Saves the old name before the body replaces it.
ScopedSkin::ScopedSkin (const juce::String& name) : previous (mirrow::skin::current().name)
{
    mirrow::skin::setCurrent (name);
}

ScopedSkin::~ScopedSkin()
{
    mirrow::skin::setCurrent (previous);
}
} // namespace torvik::testing
