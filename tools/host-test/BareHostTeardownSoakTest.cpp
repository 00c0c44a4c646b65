// Teardown again and again while everything is under way: an instance made, played (process() on the host's audio
// thread, program changes among its parameter changes and MIDI events), its programs chosen, its values set and its
// project restored (setState) by the host's worker under the host's lock, then torn down at once, with the plug-in's
// values still on their way to the host, in every order a host may choose: component first, controller first, each
// with and without a disconnect first, and both terminated on two threads at once. Each cycle must end, the plug-in must
// begin no call to the host after the controller's terminate() returned (BareHostCalls) and must let go of every object
// of the host's it was given.
//
// TORVIK_BARE_HOST_TEARDOWN_CYCLES sets the cycles of each order (40 by default); the time a cycle takes is printed.

#include "BareHostFixture.h"
#include "BareHostPlayer.h"
#include "BareHostWorker.h"

#include <gtest/gtest.h>

#include <memory>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace vst = Steinberg::Vst;
using namespace torvikhost;

enum class Order
{
    componentFirst,
    controllerFirst,  // the controller terminated and let go of before the component is terminated
    bothAtOnce,       // the component and the controller terminated on two threads at once
};

struct Soak
{
    const char* name;
    bool disconnectFirst;
    Order order;
};

void PrintTo (const Soak& soak, std::ostream* out)
{
    *out << soak.name;
}

const Soak soaks[] = {
    { "ComponentFirst", false, Order::componentFirst },
    { "ComponentFirstAfterDisconnect", true, Order::componentFirst },
    { "ControllerFirst", false, Order::controllerFirst },
    { "ControllerFirstAfterDisconnect", true, Order::controllerFirst },
    { "BothAtOnce", false, Order::bothAtOnce },
    { "BothAtOnceAfterDisconnect", true, Order::bothAtOnce },
};

class BareHostTeardownSoak : public BareHost, public ::testing::WithParamInterface<Soak>
{
protected:
    /** Waits until `done` or `seconds` (a bound on a hang, not a time limit), handing what `plugin`'s process() gave
        out back to its controller meanwhile, as the host's user-interface thread does, when given. */
    template <typename Done>
    bool waitFor (Done done, int seconds, BareHostInstance* plugin = nullptr, BareHostCalls* pluginCalls = nullptr)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
        while (! done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            if (plugin != nullptr && pluginCalls != nullptr)
                plugin->handOutputChangesBack (*pluginCalls);
            step();
        }
        return true;
    }
};

TEST_P (BareHostTeardownSoak, EveryCycleEndsAndTheHostHearsNothingAfterTheControllersTerminate)
{
    const auto& soak = GetParam();
    ASSERT_NE (bareHostModule, nullptr);
    ASSERT_EQ (bareHostModule->error(), "");
    const auto cycles = environmentNumber ("TORVIK_BARE_HOST_TEARDOWN_CYCLES", 40);
    watchThreads();
    std::mt19937 random (29);
    int late = 0, begunBefore = 0, told = 0;
    // Where a cycle's time goes: making the instance, playing until the moment of teardown, and the teardown until the
    // plug-in let go of the host's objects.
    using Clock = std::chrono::steady_clock;
    Clock::duration making {}, playing {}, tearing {};
    auto mark = Clock::now();
    const auto lap = [&mark] (Clock::duration& into)
    {
        const auto now = Clock::now();
        into += now - mark;
        mark = now;
    };
    const auto start = Clock::now();

    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        // The host's objects of one cycle: the plug-in must have let go of them all when the cycle ends.
        // On the heap: a mutex on the stack is never destroyed as far as ThreadSanitizer knows (std::mutex's destructor
        // does nothing), so a later one at the same address would inherit the lock order it saw there.
        const auto cycleCallsHeld = std::make_unique<BareHostCalls>();
        auto& cycleCalls = *cycleCallsHeld;
        BareHostApplication cycleApplication { cycleCalls };
        BareHostHandler cycleHandler { cycleCalls };
        {
            step ("making the instance");
            BareHostInstance plugin (*bareHostModule, cycleApplication.unknown(), true);
            ASSERT_EQ (plugin.error(), "");
            const auto program = plugin.programParameter();
            ASSERT_NE (program, vst::kNoParamId);
            const auto ids = plugin.parameterIds();
            plugin.controller->setComponentHandler (&cycleHandler);
            cycleCalls.probeController (plugin.controller, ids.front());
            const auto saved = plugin.save();
            ASSERT_FALSE (saved.empty()) << "the component saved nothing";

            lap (making);
            step ("starting to play");
            ASSERT_TRUE (plugin.startProcessing (256));
            // The audio thread: a program change among the parameter changes every other block, a MIDI program
            // change every fifth, a note now and then, and some value moving in every block: the plug-in's message
            // thread has their listeners to tell whenever the host tears down.
            const auto firstProgram = cycle * 7;
            BareHostPlayer player (plugin, 256, [&plugin, &ids, program, firstProgram] (std::uint64_t block,
                                                                                     BareHostParameterChanges& changes,
                                                                                     BareHostEventList& events)
            {
                if (block % 2 == 0)
                    changes.add (program, 0, plugin.programValue (firstProgram + (int) block / 2));
                changes.add (ids[(size_t) (block * 5) % ids.size()], 17, (double) (block % 64) / 63.0);
                if (block % 5 == 3)
                    events.programChange (firstProgram + 3 + (int) block / 5, 31);
                if (block % 20 == 0)
                    events.noteOn ((Steinberg::int16) (48 + block % 24), 0.7f, 0);
                else if (block % 20 == 10)
                    events.noteOff ((Steinberg::int16) (48 + (block - 10) % 24), 0);
            });
            // The worker, under the host's lock: a save every round (BareHostWorker), a program chosen, a value set, and
            // every third round the project restored.
            BareHostWorker worker (cycleCalls, plugin, [&plugin, &ids, &saved, &cycleCalls, program, firstProgram] (int round)
            {
                if (round % 3 == 2)
                {
                    plugin.restore (saved);
                    return;
                }
                plugin.controller->setParamNormalized (program, plugin.programValue (firstProgram + 11 + round));
                cycleCalls.hostChoosesProgram();
                const auto id = ids[(size_t) (round * 3 + 1) % ids.size()];
                const auto value = (double) (round % 10) / 9.0;
                plugin.controller->setParamNormalized (id, value);
                cycleCalls.hostSets (id, value);
            });
            std::optional<StallWatch> threadsWatch;
            threadsWatch.emplace (std::vector<StallWatch::Counter*> { &player.blocks, &worker.rounds }, stallSeconds,
                                  hangSeconds());

            // A different moment of the flush each cycle: after some blocks, some rounds and some values told.
            const auto blocks = 4 + (std::uint64_t) (random() % 24);
            const auto rounds = 1 + (std::uint64_t) (random() % 6);
            const auto values = 1 + (int) (random() % 12);
            step ("playing, choosing programs and restoring");
            ASSERT_TRUE (waitFor ([&]
            {
                return player.blocks.count.load() >= blocks && worker.rounds.count.load() >= rounds
                       && cycleCalls.valuesTold() >= values;
            }, 60, &plugin, &cycleCalls)) << "cycle " << cycle << ": the plug-in told the host no values of the programs chosen ("
                    << player.blocks.count.load() << " blocks, " << worker.rounds.count.load() << " worker rounds, "
                    << cycleCalls.valuesTold() << " values told)";
            EXPECT_EQ (player.refused.load(), 0) << "cycle " << cycle << ": the component refused to play a block";

            // The host stops its worker and its audio thread, and tears down at once, the plug-in's values on their way.
            threadsWatch.reset();
            lap (playing);
            step ("stopping the host's worker");
            worker.stop();
            step ("stopping the host's audio thread");
            player.stop();
            if (soak.disconnectFirst)
            {
                step ("disconnect");
                plugin.disconnect();
            }
            switch (soak.order)
            {
                case Order::componentFirst:
                    step ("the component's terminate");
                    plugin.terminateComponent();
                    step ("the controller's terminate");
                    plugin.terminateController (cycleCalls);
                    break;
                case Order::controllerFirst:
                    step ("the controller's terminate");
                    plugin.terminateController (cycleCalls);
                    step ("the controller's release");
                    plugin.releaseController();
                    step ("the component's terminate");
                    plugin.terminateComponent();
                    break;
                case Order::bothAtOnce:
                {
                    step ("the component's and the controller's terminate on two threads at once");
                    std::atomic<int> ready { 0 };
                    const auto together = [&ready]
                    {
                        ++ready;
                        while (ready.load() < 2)
                            std::this_thread::yield();
                    };
                    std::thread componentSide ([&] { together(); plugin.terminateComponent(); });
                    together();
                    plugin.terminateController (cycleCalls);
                    componentSide.join();
                    break;
                }
            }
            step ("the host lets go of everything");
            plugin.release();
        }
        told += cycleCalls.valuesTold();
        late += cycleCalls.callsIn (BareHostCalls::Phase::terminated);
        begunBefore += cycleCalls.enteredLateButBegunBefore();
        // A call begun before terminate() returned may still be running: it holds the handler until it returns.
        step ("waiting for the plug-in to let go of the host's objects");
        EXPECT_TRUE (waitFor ([&]
        {
            return cycleHandler.heldByPlugin() == 0 && cycleApplication.heldByPlugin() == 0;
        }, 60)) << "cycle " << cycle << ": the plug-in still holds the host's handler (" << cycleHandler.heldByPlugin()
                << " references) or its application (" << cycleApplication.heldByPlugin()
                << ") a minute after the host let go of the component and the controller";
        lap (tearing);
        for (const auto& fault : cycleCalls.faults())
            ADD_FAILURE() << "cycle " << cycle << ": " << fault;
        if (HasFailure())
            break;
    }

    const auto perCycle = [cycles] (Clock::duration d)
    { return cycles > 0 ? std::chrono::duration<double, std::milli> (d).count() / cycles : 0.0; };
    std::printf ("bare host teardown soak, %s: %d cycles, %.1f ms a cycle (making %.1f, playing %.1f, teardown %.1f); "
                 "%d values told, %d calls entered after the controller's terminate() returned (%d of them begun before "
                 "it)\n", soak.name, cycles, perCycle (Clock::now() - start), perCycle (making), perCycle (playing),
                 perCycle (tearing), told, late, begunBefore);
}

INSTANTIATE_TEST_SUITE_P (Orders, BareHostTeardownSoak, ::testing::ValuesIn (soaks),
                          [] (const ::testing::TestParamInfo<Soak>& info) { return std::string (info.param.name); });
} // namespace
