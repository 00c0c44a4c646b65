/*
 * Upgrades saved plugin state in place, so that old choice indices and non-finite numbers become
 * usable parameter values. Both migrations read a choice count stored on the root and leave the
 * tree alone when it is 6. Neither updates that count, so a second run would convert an already
 * converted index again.
 */
#include "plugin/StateMigration.h"

#include "plugin/ChoiceLists.h"
#include "plugin/ParameterLayout.h"

#include <array>
#include <cmath>
#include <limits>

namespace sorvane
{
namespace
{
const juce::Identifier paramType ("PARAM");
const juce::Identifier idKey ("id");
const juce::Identifier valueKey ("value");

// The returned handle shares its data with the tree, so setting a property on it edits the saved
// state.
juce::ValueTree findParam (const juce::ValueTree& tree, const juce::String& id)
{
    for (const auto& child : tree)
        if (child.hasType (paramType) && child.getProperty (idKey).toString() == id)
            return child;
    return {};
}

/** A float held in an int without undefined behaviour: NaN gives 0 and the ends of the int range clamp. */
int toInt (float v)
{
    if (std::isnan (v))
        return 0;
    constexpr auto lo = (float) std::numeric_limits<int>::min();
    // INT_MAX rounds up to 2147483648 as a float, which no int can hold, hence the >= test below.
    constexpr auto hi = (float) std::numeric_limits<int>::max();
    if (v <= lo)
        return std::numeric_limits<int>::min();
    if (v >= hi)
        return std::numeric_limits<int>::max();
    return (int) v;
}
} // namespace

void migrateOrbitChoice (juce::ValueTree& tree)
{
    const int saved = tree.getProperty ("orbitChoices", 5);
    if (saved == 6)
        return;

    auto param = findParam (tree, "orbit");
    if (! param.isValid())
        return;

    auto k = toInt ((float) (double) param.getProperty (valueKey));
    // Index 2 of the old list means 16 bars, which is then looked up in the current list; other
    // indices are written back as whole numbers.
    if (saved == 5 && k >= 0 && k < 5)
    {
        static constexpr std::array<double, 5> oldBars { 4.0, 8.0, 16.0, 32.0, 64.0 };
        k = params::orbitIndex (oldBars[(size_t) k]);
    }
    param.setProperty (valueKey, (double) k, nullptr);
}

void migrateFileBarsChoice (juce::ValueTree& tree)
{
    const int saved = tree.getProperty ("fileBarChoices", 4);
    if (saved == 6)
        return;

    auto param = findParam (tree, "fileBars");
    if (! param.isValid())
        return;

    // nearbyint rounds halves to even in the default rounding mode.
    const auto k = toInt (std::nearbyint ((float) (double) param.getProperty (valueKey)));
    param.setProperty (valueKey, (double) params::remapFileBarsIndex (k, saved), nullptr);
}

void repairParameterValues (juce::ValueTree& tree)
{
    for (auto child : tree)
    {
        if (! child.hasType (paramType) || ! child.hasProperty (valueKey))
            continue;
        const auto* spec = params::findParameter (child.getProperty (idKey).toString());
        // Unknown ids keep their value, as there is no default to restore.
        if (spec != nullptr && ! std::isfinite ((double) child.getProperty (valueKey)))
            child.setProperty (valueKey, (double) spec->defaultValue, nullptr);
    }
}
} // namespace sorvane
