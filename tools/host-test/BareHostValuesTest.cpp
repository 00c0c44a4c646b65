// What the host hands the plug-in's process() and its controller: values no host should send (NaN, infinities, values
// outside 0..1) and changes of the parameters that stand for MIDI controllers while the controller is disconnected,
// terminated, let go of or connected again on the host's thread.

#include "BareHostFixture.h"
#include "BareHostPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace vst = Steinberg::Vst;
using namespace torvikhost;

//======================================================================================================================
// A value no host should send, in process() and through the controller: every parameter keeps a finite value (a NaN
// leaves the one it had) and the instrument's output stays finite in every block after it.

struct HostValue
{
    const char* name;
    double value;
    bool keepsThePreviousValue; // a NaN: else the value limited to 0..1
};

class BareHostValues : public BareHost, public ::testing::WithParamInterface<HostValue>
{
protected:
    /** The parameters the controller lists but those that stand for MIDI controllers (checked below). */
    std::vector<vst::ParamID> instrumentParameters() const
    {
        std::set<vst::ParamID> controllers;
        for (Steinberg::int16 channel = 0; channel < 16; ++channel)
            for (vst::CtrlNumber number = 0; number < vst::kCountCtrlNumber; ++number)
            {
                auto* mapping = instance->midiMapping();
                vst::ParamID id = vst::kNoParamId;
                if (mapping != nullptr
                    && mapping->getMidiControllerAssignment (0, channel, number, id) == Steinberg::kResultTrue)
                    controllers.insert (id);
            }
        std::vector<vst::ParamID> ids;
        for (const auto id : instance->parameterIds())
            if (controllers.count (id) == 0)
                ids.push_back (id);
        return ids;
    }
};

TEST_P (BareHostValues, EveryParameterStaysFiniteAndTheOutputToo)
{
    const auto bad = GetParam();
    make();
    if (HasFatalFailure())
        return;
    watchThreads();
    constexpr int blockSize = 256;
    ASSERT_TRUE (instance->startProcessing (blockSize));
    BareHostParameterChanges changes;
    BareHostEventList events;

    // Played on the host's thread, a chord held throughout: each parameter in turn (the program's too) gets the value
    // in one block, then its own value back in the next, as automation moves on; every block after is finite.
    const auto chord = [&events] (Steinberg::int32 offset)
    {
        for (const auto pitch : { 48, 55, 64 })
            events.noteOn ((Steinberg::int16) pitch, 0.8f, offset);
    };
    settle (300);
    chord (0);
    ASSERT_TRUE (instance->process (blockSize, &changes, &events));
    events.clear();
    int nonFinite = 0;
    for (const auto id : instrumentParameters())
    {
        const auto before = instance->controller->getParamNormalized (id);
        changes.add (id, 7, bad.value);
        events.noteOn (60, (float) bad.value, 9);
        for (int block = 0; block < 12; ++block)
        {
            ASSERT_TRUE (instance->process (blockSize, &changes, &events));
            changes.clear();
            events.clear();
            if (block == 0)
                changes.add (id, 0, before);
            if (block == 6)
                chord (0);
            if (! instance->outputFinite (blockSize) && nonFinite++ < 5)
                ADD_FAILURE() << bad.name << " in parameter " << id << ": block " << block << " is not finite";
        }
        serve();
    }
    EXPECT_EQ (nonFinite, 0) << bad.name;
    settle (100);

    // The host's own sets on its user-interface thread.
    int unfit = 0;
    for (const auto id : instrumentParameters())
    {
        const auto before = instance->controller->getParamNormalized (id);
        instance->controller->setParamNormalized (id, bad.value);
        const auto after = instance->controller->getParamNormalized (id);
        const auto expected = bad.keepsThePreviousValue ? before : std::clamp (bad.value, 0.0, 1.0);
        if ((! std::isfinite (after) || after < 0.0 || after > 1.0 || (id != instance->programParameter()
                                                                           && after != expected))
            && unfit++ < 5)
            ADD_FAILURE() << bad.name << ": parameter " << id << " holds " << after << " (was " << before << ")";
    }
    EXPECT_EQ (unfit, 0) << bad.name;
    ASSERT_TRUE (instance->process (blockSize, &changes, &events));
    EXPECT_TRUE (instance->outputFinite (blockSize)) << bad.name << ": after the host's own sets";
    settle (50);
    instance->stopProcessing();
}

INSTANTIATE_TEST_SUITE_P (FromTheHost, BareHostValues,
                          ::testing::Values (HostValue { "NaN", std::numeric_limits<double>::quiet_NaN(), true },
                                             HostValue { "negative NaN", -std::numeric_limits<double>::quiet_NaN(),
                                                         true },
                                             HostValue { "infinity", std::numeric_limits<double>::infinity(), false },
                                             HostValue { "minus infinity", -std::numeric_limits<double>::infinity(), false },
                                             HostValue { "1e30", 1.0e30, false },
                                             HostValue { "-0.5", -0.5, false },
                                             HostValue { "1.5", 1.5, false }),
                          [] (const auto& info)
                          {
                              std::string name;
                              for (const auto c : std::string (info.param.name))
                                  name += std::isalnum ((unsigned char) c) ? c : '_';
                              return name;
                          });

//======================================================================================================================
// process() plays the parameters that stand for MIDI controllers from the component's own table: they reach the
// instrument whatever the host does meanwhile with the controller on its thread, and never reach the controller.

enum class Link
{
    neverConnected,
    disconnected,                        // while the audio thread plays
    controllerLetGoOfThenDisconnected,   // terminated and let go of but its connection point, then disconnected
    disconnectedAndConnectedAgain,       // five times: each connection installs the processor in the controller anew
};

struct MappedCase
{
    const char* name;
    Link link;
};

class BareHostMappedControllers : public BareHost, public ::testing::WithParamInterface<MappedCase>
{
};

TEST_P (BareHostMappedControllers, PlayOnWhateverTheHostDoesWithTheController)
{
    const auto run = GetParam();
    // A second instance, connected, names the parameters and reads back what the first saved.
    BareHostInstance reader (*bareHostModule, application.unknown(), true);
    ASSERT_EQ (reader.error(), "");
    const auto space = reader.parameterTitled (u"Space");
    ASSERT_NE (space, vst::kNoParamId);
    vst::ParamID controller11 = vst::kNoParamId, bend = vst::kNoParamId, pressure = vst::kNoParamId;
    ASSERT_NE (reader.midiMapping(), nullptr);
    ASSERT_EQ (reader.midiMapping()->getMidiControllerAssignment (0, 0, 11, controller11), Steinberg::kResultTrue);
    ASSERT_EQ (reader.midiMapping()->getMidiControllerAssignment (0, 0, vst::kPitchBend, bend), Steinberg::kResultTrue);
    ASSERT_EQ (reader.midiMapping()->getMidiControllerAssignment (0, 1, vst::kAfterTouch, pressure),
               Steinberg::kResultTrue);
    // Controller 11 is bound to Space in a new project: moved to one end before the host changes the link, then to
    // the other end after, where it must stay.
    const auto target = reader.controller->getParamNormalized (space) < 0.5 ? 1.0 : 0.0;
    std::atomic<double> moved { 1.0 - target };

    make (run.link != Link::neverConnected);
    if (HasFatalFailure())
        return;
    watchThreads();
    ASSERT_TRUE (instance->startProcessing (256));
    BareHostPlayer player (*instance, 256, [=, &moved] (std::uint64_t block, BareHostParameterChanges& changes,
                                                        BareHostEventList& events)
    {
        changes.add (controller11, (Steinberg::int32) (block % 200), moved.load());
        changes.add (bend, 3, (double) (block % 17) / 16.0);
        changes.add (pressure, 5, (double) (block % 9) / 8.0);
        if (block % 40 == 0)
            events.noteOn ((Steinberg::int16) (48 + block % 24), 0.8f, 0);
        else if (block % 40 == 20)
            events.noteOff ((Steinberg::int16) (48 + (block - 20) % 24), 0);
    });
    const auto playOn = [this, &player] (std::uint64_t blocks)
    {
        const auto until = player.blocks.count.load() + blocks;
        return pumpUntil ([&] { return player.blocks.count.load() >= until; }, 60);
    };
    ASSERT_TRUE (playOn (20));

    switch (run.link)
    {
        case Link::neverConnected:
            break;
        case Link::disconnected:
            instance->disconnect();
            break;
        case Link::controllerLetGoOfThenDisconnected:
            instance->terminateController (calls);
            instance->releaseControllerButItsConnectionPoint();
            ASSERT_TRUE (playOn (10));
            instance->disconnect();
            break;
        case Link::disconnectedAndConnectedAgain:
            for (int i = 0; i < 5; ++i)
            {
                instance->disconnect();
                ASSERT_TRUE (playOn (3));
                instance->connect();
                ASSERT_TRUE (playOn (3));
            }
            break;
    }
    moved = target;
    ASSERT_TRUE (playOn (60));
    player.stop();
    EXPECT_EQ (player.refused.load(), 0) << run.name;
    settle (300); // the message thread applies the controller's value (the hand-over poll)

    const auto state = instance->save();
    ASSERT_FALSE (state.empty());
    reader.restore (state);
    EXPECT_NEAR (reader.controller->getParamNormalized (space), target, 0.02)
        << run.name << ": controller 11, bound to Space, did not reach the instrument";
    instance->stopProcessing();
}

INSTANTIATE_TEST_SUITE_P (Links, BareHostMappedControllers,
                          ::testing::Values (MappedCase { "neverConnected", Link::neverConnected },
                                             MappedCase { "disconnected", Link::disconnected },
                                             MappedCase { "controllerLetGoOfThenDisconnected",
                                                          Link::controllerLetGoOfThenDisconnected },
                                             MappedCase { "disconnectedAndConnectedAgain",
                                                          Link::disconnectedAndConnectedAgain }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
