/*
 * Binds controllers to parameters in one array of atomic slots and lays hardware profiles over the
 * user's own binds. bind and selectProfile both call unbind before they store, which keeps a
 * parameter on one controller. A new map's slots hold 0, which is a parameter index, so clear has
 * to run before the map reads as empty.
 */
#include "plugin/CcMap.h"

#include "plugin/ControllerProfiles.h"

namespace sorvane
{
void CcMap::clear() noexcept
{
    for (auto& slot : slots)
        slot.exchange (-1);
}

int CcMap::boundTo (int cc) const noexcept
{
    if (cc < 0 || cc >= numControllers)
        return -1;
    return slots[(size_t) cc].load();
}

void CcMap::unbind (int index) noexcept
{
    for (auto& slot : slots)
    {
        // Only a slot that still holds index is cleared, so a bind made meanwhile by the other thread survives.
        auto expected = index;
        slot.compare_exchange_strong (expected, -1);
    }
}

void CcMap::bind (int cc, int index) noexcept
{
    if (cc < 0 || cc >= numControllers || index < 0)
        return;

    // Unbinding comes first; done afterwards it would erase the new bind too.
    unbind (index);
    slots[(size_t) cc].exchange (index);
}

int CcMap::findController (int index) const noexcept
{
    for (int cc = 0; cc < numControllers; ++cc)
        if (slots[(size_t) cc].load() == index)
            return cc;
    return -1;
}

void CcMap::selectProfile (int row, const std::function<int (const juce::String&)>& indexOf)
{
    const auto b = juce::jlimit (0, profiles::numProfiles - 1, row);
    if (b == profileIndex)
        return;

    // Going from row 3 to row 5 puts the user's slots back before row 5 is laid over them. backup
    // stays as it was, and binds made while row 3 was active are dropped.
    if (profileIndex != 0)
    {
        for (int cc = 0; cc < numControllers; ++cc)
            slots[(size_t) cc].exchange (backup[(size_t) cc]);
    }
    else
    {
        for (int cc = 0; cc < numControllers; ++cc)
            backup[(size_t) cc] = slots[(size_t) cc].load();
    }

    for (const auto& bind : profiles::table[(size_t) b].binds)
    {
        // Row 0 has no binds, so choosing it stops here with the restored slots.
        if (bind.controller < 0 || bind.parameterId == nullptr)
            break;

        const auto index = indexOf != nullptr ? indexOf (bind.parameterId) : -1;
        if (bind.controller < numControllers && index >= 0)
        {
            unbind (index);
            slots[(size_t) bind.controller].exchange (index);
        }
    }

    profileIndex = b;
}
} // namespace sorvane
