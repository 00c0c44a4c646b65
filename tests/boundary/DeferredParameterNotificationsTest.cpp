// label: threads (values set on another thread, their listeners told on the message thread)
#include "boundary/DeferredParameterNotifications.h"

#include "support/PumpUntil.h"
#include "support/RealtimeWatch.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

namespace sorvane::boundary
{
namespace
{
/** Records every value its parameter's listeners were told. */
struct Told : juce::AudioProcessorParameter::Listener
{
    // One entry for each notification, so the tests can check how often a listener was told as
    // well as which value.
    std::vector<float> values;
    void parameterValueChanged (int, float value) override { values.push_back (value); }
    void parameterGestureChanged (int, bool) override {}
};

// JUCE keeps `getValue` private in its concrete parameter classes; it can be called through the
// base class, which is why this takes a base reference.
float valueOf (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getValue();
}

struct DeferredParameterNotificationsTest : testing::Test
{
    // With the range 0 to 1 the normalised value and the real one are the same number, so the
    // tests need no conversion.
    juce::AudioParameterFloat gain { juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 1.0f, 0.5f };
    juce::AudioParameterBool bypass { juce::ParameterID { "bypass", 1 }, "Bypass", false };
    juce::AudioParameterFloat outside { juce::ParameterID { "outside", 1 }, "Outside", 0.0f, 1.0f, 0.5f };
    Told toldGain, toldBypass, toldOutside;

    void SetUp() override
    {
        gain.addListener (&toldGain);
        bypass.addListener (&toldBypass);
        outside.addListener (&toldOutside);
    }

    // The listeners are members declared after the parameters and so are destroyed before them;
    // removing them here leaves no parameter with a pointer to a dead listener.
    void TearDown() override
    {
        gain.removeListener (&toldGain);
        bypass.removeListener (&toldBypass);
        outside.removeListener (&toldOutside);
    }
};

// Two sets before one serve give a single notification: 0.25 is overwritten and only 0.75 is told.
// `serve` returns whether it told anything, hence false the second time.
TEST_F (DeferredParameterNotificationsTest, AValueIsSetAtOnceAndItsListenersAreToldOnceTheLatestValueAtTheNextServe)
{
    DeferredParameterNotifications deferred ({ &gain, &bypass });

    EXPECT_TRUE (deferred.setValue (gain, 0.25f));
    EXPECT_FLOAT_EQ (valueOf (gain), 0.25f); // readers of the parameter see it at once
    EXPECT_TRUE (deferred.setValue (gain, 0.75f));
    EXPECT_TRUE (toldGain.values.empty());
    EXPECT_TRUE (deferred.isPending());

    EXPECT_TRUE (deferred.serve());
    EXPECT_EQ (toldGain.values, std::vector<float> { 0.75f });
    EXPECT_TRUE (toldBypass.values.empty()); // never set: never told
    EXPECT_FALSE (deferred.isPending());

    EXPECT_FALSE (deferred.serve());
    EXPECT_EQ (toldGain.values.size(), 1u);
}

// The result of `setValue` says whether the parameter belongs to the set, not whether it changed:
// true for the unchanged gain, false for the outside one, which stays at 0.5.
TEST_F (DeferredParameterNotificationsTest, AnUnchangedValueMarksNothingAndAParameterOutsideTheSetIsLeftAlone)
{
    DeferredParameterNotifications deferred ({ &gain, &bypass });

    EXPECT_TRUE (deferred.setValue (gain, valueOf (gain)));
    EXPECT_FALSE (deferred.isPending());

    EXPECT_FALSE (deferred.setValue (outside, 0.125f));
    EXPECT_FLOAT_EQ (valueOf (outside), 0.5f);
    EXPECT_FALSE (deferred.serve());
    EXPECT_TRUE (toldOutside.values.empty());
}

TEST_F (DeferredParameterNotificationsTest, AHostsNaNLeavesTheValueAndAnythingOutsideTheRangeIsLimited)
{
    struct Case
    {
        float sent, expected;
        bool marked;
    };
    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        { nan, 0.25f, false }, { -nan, 0.25f, false }, { inf, 1.0f, true },  { -inf, 0.0f, true },
        { 1.5f, 1.0f, true },  { -0.5f, 0.0f, true },  { 1.0e30f, 1.0f, true }, { 0.75f, 0.75f, true },
    };
    for (const auto& c : cases)
    {
        DeferredParameterNotifications deferred ({ &gain });
        // Set directly on the parameter, past the deferred object, so each row starts from 0.25
        // with nothing pending and a mark can only come from the value sent.
        static_cast<juce::AudioProcessorParameter&> (gain).setValue (0.25f);
        EXPECT_TRUE (deferred.setValue (gain, c.sent)) << c.sent;
        EXPECT_EQ (valueOf (gain), c.expected) << c.sent;
        EXPECT_EQ (deferred.isPending(), c.marked) << c.sent;
        deferred.serve();
    }
}

TEST_F (DeferredParameterNotificationsTest, ListenersAreToldThroughTheGivenNotifyAndAChangeDuringItIsToldAtTheNextServe)
{
    std::vector<juce::AudioProcessorParameter*> order;
    // The callback needs the object it is handed to while that is being built, so it goes through
    // this pointer, filled in before the first serve.
    DeferredParameterNotifications* self = nullptr;
    DeferredParameterNotifications deferred ({ &gain, &bypass }, [&] (juce::AudioProcessorParameter& p)
    {
        order.push_back (&p);
        // Only on the very first notification, or every serve would mark the gain again and the
        // last one could never return false.
        if (order.size() == 1)
            self->setValue (gain, 0.5f); // changed again while the listeners are told
        p.sendValueChangedMessageToListeners (p.getValue());
    });
    self = &deferred;

    deferred.setValue (bypass, 1.0f);
    deferred.setValue (gain, 0.1f);
    EXPECT_TRUE (deferred.serve());
    // The bypass was set first but the gain is told first: the order is that of the list given at
    // construction, not that of the sets.
    EXPECT_EQ (order, (std::vector<juce::AudioProcessorParameter*> { &gain, &bypass }));
    EXPECT_EQ (toldBypass.values, std::vector<float> { 1.0f });

    EXPECT_TRUE (deferred.serve());
    // Both entries are 0.5. The first notification reads the gain after the callback changed it
    // from 0.1, and that change has marked it again for the second serve.
    EXPECT_EQ (toldGain.values, (std::vector<float> { 0.5f, 0.5f }));
    EXPECT_FALSE (deferred.serve());
}

TEST_F (DeferredParameterNotificationsTest, SettingFromAnotherThreadAllocatesAndLocksNothingAndThePollTellsTheListeners)
{
    DeferredParameterNotifications deferred ({ &gain, &bypass });
    long allocations = -1;
    // Both results start at values that fail the checks, so a thread that never filled them in
    // would not pass.
    size_t locks = 1;

    std::thread audio ([&]
    {
        torvik::testing::ScopedRealtimeWatch watch;
        for (int i = 1; i <= 1000; ++i)
        {
            // The last round is 1000, where 1000 % 100 and 1000 % 2 are both 0, so gain and bypass
            // end at 0.
            deferred.setValue (gain, (float) (i % 100) / 100.0f);
            deferred.setValue (bypass, (float) (i % 2));
        }
        allocations = watch.allocations();
        locks = watch.locks().size();
    });
    audio.join();

    EXPECT_EQ (allocations, 0);
    if (torvik::testing::ScopedRealtimeWatch::recordsLocks())
        EXPECT_EQ (locks, 0u);
    EXPECT_TRUE (toldGain.values.empty());

    // Nobody calls `serve` here; running the message loop lets the object's own poll do it.
    EXPECT_TRUE (torvik::testing::pumpUntil ([&] { return ! toldGain.values.empty(); }));
    EXPECT_EQ (toldGain.values, std::vector<float> { 0.0f });
    // The bypass ends where it started, at 0, and is still told once, because the changes in
    // between marked it.
    EXPECT_EQ (toldBypass.values, std::vector<float> { 0.0f });
}
} // namespace
} // namespace sorvane::boundary
