// The controller's life apart from the component's: a host may terminate and let go of the controller while the
// component goes on playing (a host that closes a track's editor side first, or drops the controller and makes another
// later), and may initialise the same controller again after its terminate(). The component must go on playing and
// take program changes (from the program parameter among the parameter changes, or a MIDI program change) with no
// controller left; a controller initialised and connected again tells the host of each program change as often as it
// did the first time.

#include "BareHostFixture.h"
#include "BareHostPlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace vst = Steinberg::Vst;
using namespace torvikhost;

enum class Via
{
    programParameter, // the program parameter's change among process()'s input parameter changes
    midiProgramChange, // a MIDI program change among process()'s input events
};

enum class Before
{
    nothing,
    disconnect,          // the two disconnected first
    secondInitialize,    // the controller terminated, initialised and connected again first
};

struct Gone
{
    const char* name;
    Via via;
    Before before;
};

void PrintTo (const Gone& gone, std::ostream* out)
{
    *out << gone.name;
}

const Gone gones[] = {
    { "ProgramParameter", Via::programParameter, Before::nothing },
    { "ProgramParameterAfterDisconnect", Via::programParameter, Before::disconnect },
    { "ProgramParameterAfterASecondInitialize", Via::programParameter, Before::secondInitialize },
    { "MidiProgramChange", Via::midiProgramChange, Before::nothing },
    { "MidiProgramChangeAfterDisconnect", Via::midiProgramChange, Before::disconnect },
    { "MidiProgramChangeAfterASecondInitialize", Via::midiProgramChange, Before::secondInitialize },
};

class BareHostControllerLetGoFirst : public BareHost, public ::testing::WithParamInterface<Gone>
{
};

TEST_P (BareHostControllerLetGoFirst, TheComponentPlaysOnAndTakesProgramChanges)
{
    const auto& gone = GetParam();
    make();
    if (HasFatalFailure())
        return;
    watchThreads();
    const auto program = instance->programParameter();
    ASSERT_NE (program, vst::kNoParamId);

    // The audio thread sends program `next` (from 1 on) once each time the host's thread asks for one.
    std::atomic<int> asked { 0 }, sent { 0 };
    ASSERT_TRUE (instance->startProcessing (256));
    BareHostPlayer player (*instance, 256, [&, via = gone.via] (std::uint64_t, BareHostParameterChanges& changes,
                                                               BareHostEventList& events)
    {
        const auto next = sent.load() + 1;
        if (next > asked.load())
            return;
        if (via == Via::programParameter)
            changes.add (program, 0, instance->programValue (next));
        else
            events.programChange (next, 0);
        sent = next;
    });
    std::optional<StallWatch> playerWatch;
    playerWatch.emplace (std::vector<StallWatch::Counter*> { &player.blocks }, stallSeconds, hangSeconds());

    // One program change sent, and its way through the plug-in waited for. A MIDI program change is the component's
    // own: its message thread applies it, and the component's state shows it. The program parameter's value is heard
    // at once; its listeners are told on the message thread (some 60 times a second), which shows nowhere the host
    // can see: the blocks of a fifth of a second are let play.
    const auto changeProgram = [&] (const char* what)
    {
        const auto before = instance->save();
        const auto blocks = player.blocks.count.load();
        step (what);
        ++asked;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        const auto start = std::chrono::steady_clock::now();
        const auto taken = [&]
        {
            if (gone.via == Via::midiProgramChange)
                return instance->save() != before;
            return sent.load() == asked.load() && player.blocks.count.load() > blocks + 20
                   && std::chrono::steady_clock::now() > start + std::chrono::milliseconds (200);
        };
        while (! taken() && std::chrono::steady_clock::now() < end)
            serve();
        EXPECT_TRUE (taken()) << what << ": the component did not take the program change within 30 s";
    };

    changeProgram ("a program change with the controller there");

    switch (gone.before)
    {
        case Before::nothing: break;
        case Before::disconnect:
            step ("disconnect");
            instance->disconnect();
            break;
        case Before::secondInitialize:
            step ("the controller's second initialize");
            ASSERT_TRUE (instance->initializeControllerAgain (application.unknown(), calls));
            instance->controller->setComponentHandler (&handler);
            calls.probeController (instance->controller, instance->parameterIds().front());
            changeProgram ("a program change after the controller's second initialize");
            break;
    }
    step ("the controller's terminate");
    instance->terminateController (calls);
    step ("the controller's release");
    instance->releaseController();

    // Twelve program changes with no controller, each one taken: the component plays on all along.
    for (int i = 0; i < 12; ++i)
        changeProgram ("a program change after the controller was let go of");
    const auto blocks = player.blocks.count.load();
    step ("playing on");
    while (player.blocks.count.load() < blocks + 50)
        serve();
    playerWatch.reset();
    step ("stopping the audio thread");
    player.stop();
    EXPECT_EQ (player.refused.load(), 0) << "the component refused to play a block";
    step ("the component's terminate");
    instance->terminateComponent();
    step ("the host lets go of the component");
    instance->release();
    settle (100);
}

INSTANTIATE_TEST_SUITE_P (Ways, BareHostControllerLetGoFirst, ::testing::ValuesIn (gones),
                          [] (const ::testing::TestParamInfo<Gone>& info) { return std::string (info.param.name); });

//======================================================================================================================
// The same controller terminated, initialised and connected again, twice: the host hears of ten program changes
// (through process(): a MIDI program change, with the program parameter's own change in the same block) exactly as
// often as the first time: the program parameter's gesture and value, and the restart.

class BareHostInitialisedAgain : public BareHost
{
};

TEST_F (BareHostInitialisedAgain, TheHostHearsOfEachProgramChangeAsOftenAsTheFirstTime)
{
    make();
    if (HasFatalFailure())
        return;
    watchThreads();
    const auto program = instance->programParameter();
    ASSERT_NE (program, vst::kNoParamId);
    ASSERT_TRUE (instance->startProcessing (256));

    // What the host hears of program changes, by callback.
    const auto heardNow = [&]
    {
        return std::vector<int> { calls.callsOf ("beginEdit", program), calls.callsOf ("performEdit", program),
                                  calls.callsOf ("endEdit", program), calls.callsOf ("restartComponent") };
    };
    BareHostParameterChanges changes;
    BareHostEventList events;
    // Blocks played on this thread (the host's user-interface thread here: one thread plays at a time), each block's
    // output parameter changes handed back to the controller as a host does (the plug-in tells the host what it
    // queued at the end of that call), until the host heard the gesture of program change `count`, or the bound; then
    // some more, for anything else the change brings.
    const auto playOne = [&]
    {
        instance->process (256, nullptr, nullptr);
        instance->handOutputChangesBack (calls);
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        step();
    };
    const auto playUntil = [&] (int count)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (calls.callsOf ("endEdit", program) < count && std::chrono::steady_clock::now() < end)
            playOne();
        for (int i = 0; i < 50; ++i)
            playOne();
    };

    std::vector<std::vector<int>> heard;
    for (int round = 0; round < 3; ++round)
    {
        if (round > 0)
        {
            step ("the controller terminated, initialised and connected again");
            ASSERT_TRUE (instance->initializeControllerAgain (application.unknown(), calls));
            instance->controller->setComponentHandler (&handler);
            calls.probeController (instance->controller, instance->parameterIds().front());
        }
        step ("ten program changes through process()");
        const auto before = heardNow();
        for (int i = 1; i <= 10; ++i)
        {
            // A program of its own for each change, none the one before.
            const auto next = 1 + round * 10 + i;
            changes.clear();
            events.clear();
            changes.add (program, 0, instance->programValue (next));
            events.programChange (next, 0);
            instance->process (256, &changes, &events);
            instance->handOutputChangesBack (calls);
            playUntil (before[2] + i);
        }
        auto now = heardNow();
        for (size_t k = 0; k < now.size(); ++k)
            now[k] -= before[k];
        heard.push_back (now);
        std::printf ("bare host initialised again: round %d, for 10 program changes the host heard %d beginEdit, %d "
                     "performEdit and %d endEdit of the program parameter and %d restartComponent\n",
                     round + 1, now[0], now[1], now[2], now[3]);
    }
    // Each program change is one value of the program parameter, inside a gesture; the values sent again after it
    // may make a second gesture, its value told already in the first. Every gesture is paired.
    EXPECT_EQ (heard[0][1], 10) << "the host did not hear each program change once: " << calls.callsText();
    EXPECT_GE (heard[0][0], 10) << "a program change was heard outside a gesture: " << calls.callsText();
    EXPECT_EQ (heard[0][0], heard[0][2]) << "a gesture was not paired: " << calls.callsText();
    EXPECT_EQ (heard[1], heard[0]) << "after a second initialize and connect the host hears of a program change "
                                      "otherwise than the first time";
    EXPECT_EQ (heard[2], heard[0]) << "after a third initialize and connect the host hears of a program change "
                                      "otherwise than the first time";

    step ("teardown");
    instance->stopProcessing();
    instance->disconnect();
    instance->terminateComponent();
    instance->terminateController (calls);
}
} // namespace
