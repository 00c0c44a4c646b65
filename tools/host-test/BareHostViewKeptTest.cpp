// A host that closes the editor's window and keeps its view to show it again: after removed() the instrument's own work
// (MIDI program changes, the values automated in process() reaching a save) goes on, and once the view is attached
// again it goes on in the host's loop, over and over.
//
// The editor's cases need a display: xvfb-run -a -s "-screen 0 1920x1080x24" build/tools/host-test/torvik_bare_host_tests

#include "BareHostFixture.h"
#include "BareHostPlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace vst = Steinberg::Vst;
using namespace torvikhost;

TEST_F (BareHost, AViewKeptAfterRemovedLeavesTheInstrumentsWorkGoingAndWorksWhenAttachedAgain)
{
    make();
    if (HasFatalFailure())
        return;
    watchThreads();
    const auto space = instance->parameterTitled (u"Space");
    ASSERT_NE (space, vst::kNoParamId);
    ASSERT_NE (instance->programParameter(), vst::kNoParamId);
    BareHostInstance reader (*bareHostModule, application.unknown(), true);
    ASSERT_EQ (reader.error(), "");

    ASSERT_TRUE (openEditor());
    auto* view = instance->editor();
    ASSERT_TRUE (instance->startProcessing (256));
    // What the audio thread plays: a MIDI program change when asked for, and Space automated to the value asked for.
    std::atomic<int> program { -1 };
    std::atomic<double> automated { 0.5 };
    BareHostPlayer player (*instance, 256, [&, space] (std::uint64_t, BareHostParameterChanges& changes,
                                                       BareHostEventList& events)
    {
        if (const auto p = program.exchange (-1); p >= 0)
            events.programChange (p, 0);
        changes.add (space, 0, automated.load());
    });
    std::optional<StallWatch> threadsWatch;
    threadsWatch.emplace (std::vector<StallWatch::Counter*> { &player.blocks }, stallSeconds, hangSeconds());

    // The program the controller's copy holds: what the instrument applied, told to the controller on its thread.
    const auto programHeld = [this]
    {
        return instance->controller->getParamNormalized (instance->programParameter());
    };
    const auto x11 = Steinberg::kPlatformTypeX11EmbedWindowID;
    const double values[] = { 0.8125, 0.25, 0.625 };
    for (int round = 0; round < 3; ++round)
    {
        const auto attachedNow = round % 2 == 1; // removed, attached again, removed again
        step (attachedNow ? "the view attached again" : "the view removed and kept");
        if (attachedNow)
        {
            const auto before = frame->resizes.load();
            ASSERT_EQ (view->attached (window->parent(), x11), Steinberg::kResultTrue);
            ASSERT_TRUE (pumpUntil ([&] { return frame->resizes.load() > before; }, 30));
        }
        else
        {
            view->removed();
        }

        // A MIDI program change reaches the instrument (a bound on a hang, not a time limit).
        const auto chosen = 3 + round;
        program = chosen;
        EXPECT_TRUE (pumpUntil ([&] { return std::abs (programHeld() - instance->programValue (chosen)) < 1.0e-6; }, 20))
            << "round " << round << ": the MIDI program change " << chosen << " was never applied (the controller holds "
            << programHeld() << ")";

        // A value automated in process() reaches a save: restored elsewhere, it is the value played.
        automated = values[round];
        const auto until = player.blocks.count.load() + 10;
        ASSERT_TRUE (pumpUntil ([&] { return player.blocks.count.load() >= until; }, 30));
        auto held = false;
        EXPECT_TRUE (pumpUntil ([&]
        {
            reader.restore (instance->save());
            held = std::abs (reader.controller->getParamNormalized (space) - values[round]) < 1.0e-6;
            return held;
        }, 20)) << "round " << round << ": a save holds Space at " << reader.controller->getParamNormalized (space)
                << ", not the " << values[round] << " automated";
    }
    threadsWatch.reset();
    player.stop();
    instance->stopProcessing();
}
} // namespace
