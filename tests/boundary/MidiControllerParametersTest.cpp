/*
 * Checks how a block of parameter ids stands for MIDI messages. The block holds 16 channels of 130
 * ids: 128 controllers, then channel pressure, then pitch bend. The tests go from an id and a
 * value to a message, then ask which bus, channel and number belong to the block, and last where
 * the block starts for a given processor.
 */
#include "boundary/MidiControllerParameters.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace sorvane::boundary
{
namespace
{
// The ids 0, 5 and first - 1 are expected to lie outside the block, so this start has to stay well
// above zero.
constexpr std::uint32_t first = 0x6d636d00;

TEST (MidiControllerParameters, EachChannelsControllersFollowOneAnotherFromTheFirstId)
{
    const MidiControllerParameters controllers { first };
    struct Case
    {
        std::uint32_t id;
        int channel, controller; // controller -1: channel pressure, -2: pitch bend, 0: no message
    };
    // An id is first + (channel - 1) * 130 + number. So first + 15 * 130 + 64 is controller 64 on
    // channel 16, and first + 16 * 130 - 1 is offset 2079 = 15 * 130 + 129, the pitch bend of
    // channel 16.
    const Case cases[] = {
        { first, 1, 0 },
        { first + 7, 1, 7 },
        { first + 127, 1, 127 },
        { first + 128, 1, -1 },
        { first + 129, 1, -2 },
        { first + 130, 2, 0 },
        { first + 130 + 11, 2, 11 },
        { first + 15 * 130 + 64, 16, 64 },
        { first + 16 * 130 - 1, 16, -2 },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (controllers.contains (c.id)) << c.id - first;
        const auto message = controllers.messageFor (c.id, 1.0);
        ASSERT_TRUE (message.has_value()) << c.id - first;
        EXPECT_EQ (message->getChannel(), c.channel) << c.id - first;
        if (c.controller == -1)
            EXPECT_TRUE (message->isChannelPressure() && message->getChannelPressureValue() == 127) << c.id - first;
        else if (c.controller == -2)
            EXPECT_TRUE (message->isPitchWheel() && message->getPitchWheelValue() == 0x3fff) << c.id - first;
        else
            EXPECT_TRUE (message->isControllerOfType (c.controller) && message->getControllerValue() == 127)
                << c.id - first;
    }
    // The ids just beyond either end come first: the last offset inside is 2079, so 2080 is
    // already out.
    for (const auto outside : { first - 1, first + 16 * 130, 0u, 5u, 0xffffffffu })
    {
        EXPECT_FALSE (controllers.contains (outside)) << outside;
        EXPECT_FALSE (controllers.messageFor (outside, 0.5).has_value()) << outside;
    }
}

TEST (MidiControllerParameters, ANaNMakesNoMessageAndOtherValuesAreLimited)
{
    const MidiControllerParameters controllers { first };
    const auto nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double value;
        int controllerValue; // -1: no message
        int bend;
    };
    // Half of 127 is 63.5 and half of 0x3fff is 8191.5; the row for 0.5 expects both rounded up,
    // to 64 and 0x2000. An infinity goes to its end of the range, while a NaN has no nearest end.
    const Case cases[] = {
        { nan, -1, -1 },     { -nan, -1, -1 },   { inf, 127, 0x3fff }, { -inf, 0, 0 },      { 1.5, 127, 0x3fff },
        { -0.5, 0, 0 },      { 1.0e300, 127, 0x3fff }, { 0.0, 0, 0 },  { 0.5, 64, 0x2000 }, { 1.0, 127, 0x3fff },
    };
    for (const auto& c : cases)
    {
        const auto controller = controllers.messageFor (first + 1, c.value);
        const auto bend = controllers.messageFor (first + 129, c.value);
        // Presence is compared first and the values are read behind a check, because the NaN rows
        // leave both optionals empty.
        EXPECT_EQ (controller.has_value(), c.controllerValue >= 0) << c.value;
        EXPECT_EQ (bend.has_value(), c.bend >= 0) << c.value;
        if (controller.has_value())
            EXPECT_EQ (controller->getControllerValue(), c.controllerValue) << c.value;
        if (bend.has_value())
            EXPECT_EQ (bend->getPitchWheelValue(), c.bend) << c.value;
    }
}

TEST (MidiControllerParameters, OnlyTheOneBusesSixteenChannelsOfControllersAreControllers)
{
    struct Case
    {
        std::int32_t bus;
        std::int16_t channel, number;
        bool isController;
    };
    // Channels count from 0 here, though the messages count them from 1. Number 130 must be
    // refused for itself: added to channel 0's start it would give the id of channel 1, number 0.
    const Case cases[] = {
        { 0, 0, 0, true },    { 0, 15, 129, true }, { 0, 9, 128, true },   { 1, 0, 0, false },
        { -1, 0, 0, false },  { 0, 16, 0, false },  { 0, -1, 7, false },   { 0, 0, 130, false },
        { 0, 0, -1, false },  { 0, 0, 131, false }, { 0, 32767, 7, false }, { 0, 0, 32767, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MidiControllerParameters::isController (c.bus, c.channel, c.number), c.isController)
            << c.bus << " " << c.channel << " " << c.number;
}

/** The framework's processor, as far as the numbering of its controllers' parameters reaches it. */
struct Processor
{
    static constexpr std::uint32_t paramMidiControllerOffset = first;
    bool managed;
    std::vector<std::uint32_t> ids { 3, 4, 5 };
    bool isUsingManagedParameters() const { return managed; }
    const std::vector<std::uint32_t>& getParamIDs() const { return ids; }
};

TEST (MidiControllerParameters, AProcessorsControllersFollowItsParametersOrTheFixedIdWhenManaged)
{
    // The two differ in the flag alone and have the same ids, so the flag decides whether the
    // block starts at the fixed id or at 3.
    Processor managed { true }, unmanaged { false };
    EXPECT_TRUE (MidiControllerParameters::of (managed).contains (first));
    EXPECT_FALSE (MidiControllerParameters::of (managed).contains (3));
    EXPECT_TRUE (MidiControllerParameters::of (unmanaged).contains (3));
    EXPECT_FALSE (MidiControllerParameters::of (unmanaged).contains (2));
}
} // namespace
} // namespace sorvane::boundary
