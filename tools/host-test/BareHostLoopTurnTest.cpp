// A slow host with the editor in its loop: inside each restartComponent the host reads every value again, and its
// audio thread meanwhile plays a block carrying a MIDI program change, which makes the plug-in ask for another
// restart. With the editor there, the plug-in's messages are served from the host's loop, one onFDIsSet at a time:
// each call serves what was queued as it began, and what the plug-in queues inside it waits for the loop's next turn,
// so that the host's loop gets back to its own events between the restarts however long the program changes go on.
// In real time the message thread's poll applies a program change, at most one a turn of the loop; rendering offline,
// the block itself applies it, inside the host's restart. Every program change's values reach the host all the same.
//
// Needs a display: xvfb-run -a -s "-screen 0 1920x1080x24" build/tools/host-test/torvik_bare_host_tests

#include "BareHostFixture.h"
#include "BareHostPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
namespace vst = Steinberg::Vst;
using namespace torvikhost;
using RunLoopClock = BareHostRunLoop::Clock;

// How many MIDI program changes the host's audio thread plays, one inside each restart until they are all played.
constexpr int programChanges = 40;

// The most restarts one onFDIsSet may tell. A call serves the messages queued as it began: the one flush posted
// before it (the plug-in posts a flush once until it runs), which tells every restart queued by then as one call. A
// second leaves room for a restart told by another message queued before the call began; one the plug-in asks for
// inside the call, as the program change the host plays there makes it, waits for the next call.
constexpr int restartsOneCallMayTell = 2;

// A bound on one onFDIsSet: past it the call holds the host's loop for good (a hang, not a time limit).
constexpr auto callHang = std::chrono::seconds (60);

// The program of the host's n-th program change: never the one before it, nor the one the instance starts with.
int loopTurnProgram (int n)
{
    return 1 + n % 8;
}

// The processor's parameters as the controller lists them (those with a flag: the controller's own parameters that
// stand for MIDI controllers are left out, their values living in the controller alone).
std::vector<vst::ParamID> loopTurnParameters (vst::IEditController& controller)
{
    std::vector<vst::ParamID> ids;
    for (Steinberg::int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        vst::ParameterInfo info {};
        if (controller.getParameterInfo (i, info) == Steinberg::kResultOk && info.flags != 0)
            ids.push_back (info.id);
    }
    return ids;
}

struct LoopTurnCase
{
    const char* name;
    Steinberg::int32 mode; // real time: the message thread's poll applies it; offline: the block itself does
};

void PrintTo (const LoopTurnCase& run, std::ostream* out)
{
    *out << run.name;
}

class BareHostLoopTurn : public BareHost, public ::testing::WithParamInterface<LoopTurnCase>
{
};

TEST_P (BareHostLoopTurn, AProgramChangePlayedInsideASlowRestartWaitsForTheHostsNextTurn)
{
    const auto run = GetParam();
    make();
    if (HasFatalFailure())
        return;
    watchThreads();
    ASSERT_NE (instance->programParameter(), vst::kNoParamId);
    BareHostInstance reader (*bareHostModule, application.unknown(), true);
    ASSERT_EQ (reader.error(), "");
    auto* controller = instance->controller;
    const auto ids = loopTurnParameters (*controller);
    ASSERT_FALSE (ids.empty());

    ASSERT_TRUE (openEditor());
    ASSERT_TRUE (instance->startProcessing (256, run.mode));

    // The host's audio thread plays on, and carries a program change in the next block when asked for.
    std::atomic<int> toPlay { -1 };
    std::atomic<std::int64_t> playedIn { -1 };
    BareHostPlayer player (*instance, 256, [&] (std::uint64_t block, BareHostParameterChanges&,
                                                BareHostEventList& events)
    {
        if (const auto p = toPlay.exchange (-1); p >= 0)
        {
            events.programChange (p, 0);
            playedIn = (std::int64_t) block;
        }
    });
    std::optional<StallWatch> threadsWatch;
    threadsWatch.emplace (std::vector<StallWatch::Counter*> { &player.blocks }, stallSeconds, hangSeconds());

    // The host's copy of the values: read whole at each restart that says they changed, then each value the plug-in
    // tells (performEdit) or process() gives out (handed back to the controller by the host) in the order it came.
    calls.keepToldValues = true;
    std::map<vst::ParamID, double> hostCopy;
    std::size_t toldMark = calls.valuesKept();
    const auto takeTold = [&]
    {
        for (const auto& told : calls.valuesToldSince (toldMark))
            hostCopy[told.id] = told.value;
        toldMark = calls.valuesKept();
    };
    for (const auto id : ids)
        hostCopy[id] = controller->getParamNormalized (id);

    // Inside each restart (the host's user-interface thread, holding its lock): the host's audio thread plays the next
    // program change, the host waiting until that block is done (the audio thread never calls the host), and the host
    // reads every value again. The restarts are counted against the onFDIsSet they were told in.
    int played = 0;
    std::map<std::uint64_t, int> restartsPerCall;
    int restartsOutsideCalls = 0;
    auto longestCall = RunLoopClock::duration::zero();
    bool callHeldTheLoop = false, blockNeverPlayed = false;
    // The host stops doing so before what it uses goes, on every way out of the test.
    struct Undone
    {
        BareHostHandler& handler;
        ~Undone() { handler.whileRestarting = nullptr; }
    } undone { handler };
    handler.whileRestarting = [&] (Steinberg::int32 flags)
    {
        step ("a restart: a program change played, every value read again");
        if (const auto call = runLoop.descriptorCallUnderWay(); call != 0)
        {
            ++restartsPerCall[call];
            const auto inCall = RunLoopClock::now() - runLoop.descriptorCallBegan();
            longestCall = std::max (longestCall, inCall);
            callHeldTheLoop = callHeldTheLoop || inCall > callHang;
        }
        else if (played > 0)
        {
            ++restartsOutsideCalls;
        }

        if (played > 0 && played < programChanges && ! callHeldTheLoop && ! blockNeverPlayed)
        {
            playedIn = -1;
            toPlay = loopTurnProgram (played++);
            const auto end = RunLoopClock::now() + callHang;
            while (! (playedIn.load() >= 0 && (std::int64_t) player.blocks.count.load() > playedIn.load()))
            {
                if (RunLoopClock::now() > end)
                {
                    blockNeverPlayed = true;
                    break;
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        }

        if ((flags & vst::kParamValuesChanged) != 0)
        {
            takeTold();
            for (const auto id : ids)
                hostCopy[id] = controller->getParamNormalized (id);
        }
    };

    // One turn of the host's loop, its copy following what the plug-in told and what process() gave out.
    const auto hostTurn = [&]
    {
        runLoop.pump (10);
        takeTold();
        const auto out = instance->takeOutputChanges();
        for (const auto& [id, value] : out)
            hostCopy[id] = value;
        instance->handBack (calls, out);
        step();
    };
    const auto hostCopyDiffers = [&]
    {
        int differ = 0;
        for (const auto id : ids)
            differ += std::abs (hostCopy[id] - controller->getParamNormalized (id)) > 1e-6 ? 1 : 0;
        return differ;
    };
    const auto last = loopTurnProgram (programChanges - 1);
    const auto programHeld = [&] { return controller->getParamNormalized (instance->programParameter()); };

    // The first program change; each restart it brings plays the next, until every one is played. The host's loop
    // runs until the last one's values are in the controller and in the host's copy (a bound on a hang, not a time
    // limit).
    step ("the program changes played");
    played = 1;
    toPlay = loopTurnProgram (0);
    const auto end = RunLoopClock::now() + std::chrono::seconds (hangSeconds());
    const auto done = [&]
    {
        return played == programChanges && std::abs (programHeld() - instance->programValue (last)) < 1e-6
               && hostCopyDiffers() == 0;
    };
    bool settled = true;
    while (! done() && ! callHeldTheLoop && ! blockNeverPlayed)
    {
        if (RunLoopClock::now() > end)
        {
            settled = false;
            break;
        }
        hostTurn();
    }

    int most = 0;
    std::uint64_t mostIn = 0;
    for (const auto& [call, n] : restartsPerCall)
        if (n > most)
        {
            most = n;
            mostIn = call;
        }
    int toldInCalls = 0;
    for (const auto& [call, n] : restartsPerCall)
        toldInCalls += n;
    std::printf ("bare host loop turn, %s: %d program changes played, %d restarts told in %zu onFDIsSet calls, at "
                 "most %d in one (call %llu), %d outside them; the longest stretch inside one call %.0f ms\n",
                 run.name, played, toldInCalls, restartsPerCall.size(), most, (unsigned long long) mostIn,
                 restartsOutsideCalls, std::chrono::duration<double, std::milli> (longestCall).count());

    EXPECT_FALSE (callHeldTheLoop) << "one onFDIsSet held the host's loop for over " << callHang.count()
                                   << " s: the plug-in served what it queued inside the call, in the same call";
    EXPECT_FALSE (blockNeverPlayed) << "the host's audio thread never played the block with the program change";
    EXPECT_LE (most, restartsOneCallMayTell)
        << "onFDIsSet call " << mostIn << " told " << most << " restarts: what the plug-in queued inside the call "
        << "was served in it, and the host's loop waited for every program change played meanwhile";
    // The case can fail: each program change played was told as a restart, from inside the host's loop.
    EXPECT_EQ (restartsOutsideCalls, 0) << "restarts were told outside the host's loop, with the editor in it";
    EXPECT_GE (toldInCalls, programChanges);
    ASSERT_TRUE (settled) << "the last program change's values never reached the host: " << played << " played, the "
                          << "controller holds program " << programHeld() << ", the host's copy differs in "
                          << hostCopyDiffers() << " values";

    // What the host holds is what the processor holds: a save of the instance, restored into the reader.
    step ("the values compared with the processor's");
    reader.restore (instance->save());
    int differ = 0;
    for (const auto id : ids)
    {
        const auto expected = reader.controller->getParamNormalized (id);
        if (std::abs (hostCopy[id] - expected) > 1e-6)
            if (++differ <= 5)
                ADD_FAILURE() << "parameter " << id << " holds " << hostCopy[id] << " in the host, " << expected
                              << " in the processor";
    }
    EXPECT_EQ (differ, 0);

    step ("teardown");
    threadsWatch.reset();
    player.stop();
    instance->stopProcessing();
    settle (50);
}

INSTANTIATE_TEST_SUITE_P (Modes, BareHostLoopTurn,
                          ::testing::Values (LoopTurnCase { "Realtime", vst::kRealtime },
                                             LoopTurnCase { "Offline", vst::kOffline }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
