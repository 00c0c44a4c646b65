/*
 * Runs raiseAroundCall on a bool that lives inside a component, crossing the flag's earlier value
 * with whether the callback deletes that component. Each case checks the flag during the call, the
 * returned result, and, if the component survived, the flag's value afterwards.
 */
#include "boundary/FlagAroundCall.h"

#include <gtest/gtest.h>

#include <memory>

namespace sorvane::boundary
{
namespace
{
struct Owner : juce::Component
{
    bool resizing = false;
};

TEST (FlagAroundCall, TheFlagIsRaisedForTheCallAndPutBackOnlyWhenItsOwnerOutlivedIt)
{
    struct Case
    {
        const char* name;
        bool raisedBefore, deletedInside;
    };
    const Case cases[] = {
        { "kept, lowered before", false, false },
        { "kept, raised before", true, false },
        { "deleted inside the call", false, true },
        { "deleted inside the call, raised before", true, true },
    };
    for (const auto& c : cases)
    {
        auto owner = std::make_unique<Owner>();
        owner->resizing = c.raisedBefore;
        auto raisedInside = false;
        const auto outlived = raiseAroundCall (*owner, owner->resizing, [&]
        {
            // Read before the reset below, since the flag goes with its owner; owner is null from
            // then on, which the last check relies on.
            raisedInside = owner->resizing;
            if (c.deletedInside)
                owner.reset(); // a write to its flag after this is a use after free (AddressSanitizer)
        });
        EXPECT_TRUE (raisedInside) << c.name;
        EXPECT_EQ (outlived, ! c.deletedInside) << c.name;
        if (owner != nullptr)
            EXPECT_EQ (owner->resizing, c.raisedBefore) << c.name;
    }
}
} // namespace
} // namespace sorvane::boundary
