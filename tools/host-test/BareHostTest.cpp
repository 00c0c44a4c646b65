// A bare VST3 host around the built TORVIK.vst3: only the plug-in's VST3 interfaces (BareHost*.h), no framework
// hosting between, so that it may call in the orders a real host may: terminate with or without disconnecting,
// controller or component first, during the plug-in's flush of values to the host, with a slow host; resize the
// editor while another thread saves; set values between the plug-in's queueing of a value and its flush.
//
// The host takes a lock of its own in every callback and holds it on its worker thread around saves and value sets;
// in every callback a probe thread calls into the controller and must get in (BareHostCalls): a callback made with
// the plug-in's message gate held fails, named. The watchdog (StallWatch) ends a deadlock with every thread's stack.
//
// The editor's cases need a display: xvfb-run -a -s "-screen 0 1920x1080x24" build/tools/host-test/torvik_bare_host_tests

#include "BareHostFixture.h"
#include "BareHostPlayer.h"
#include "BareHostWorker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace torvikhost
{
BareHostModule* bareHostModule = nullptr;
} // namespace torvikhost

namespace
{
namespace vst = Steinberg::Vst;
using namespace torvikhost;

// The editor's keyboard button in the content's design pixels (1400 wide): its centre.
constexpr int keyboardButtonX = 179, keyboardButtonY = 537;

//======================================================================================================================
// Teardown in every order a host may choose. After the controller's terminate() returns, the plug-in begins no call to
// the host: a call begun before may still enter, one a thread at most.

enum class Step
{
    disconnect,          // both connection points let go of each other
    terminateComponent,
    terminateController,
    release,             // the host lets go of every interface
    editorOpenAndClosed, // the editor attached to an X window, resized, removed
    flushUnderWay,       // a program chosen, and the first value the plug-in tells the host heard
    restored,            // a project saved, another program chosen, and the project restored into both halves
};

struct Teardown
{
    const char* name;
    bool connect;
    int slowCallbackMs;
    std::vector<Step> steps;
};

void PrintTo (const Teardown& teardown, std::ostream* out)
{
    *out << teardown.name;
}

const Teardown teardowns[] = {
    { "ComponentThenControllerWithoutDisconnect", true, 0,
      { Step::terminateComponent, Step::terminateController, Step::release } },
    { "DisconnectedFirst", true, 0,
      { Step::disconnect, Step::terminateComponent, Step::terminateController, Step::release } },
    { "ControllerBeforeComponent", true, 0,
      { Step::terminateController, Step::terminateComponent, Step::release } },
    { "NeverConnected", false, 0, { Step::terminateComponent, Step::terminateController, Step::release } },
    { "AfterTheEditorOpenedAndClosed", true, 0,
      { Step::editorOpenAndClosed, Step::disconnect, Step::terminateComponent, Step::terminateController,
        Step::release } },
    { "DuringAFlush", true, 0,
      { Step::flushUnderWay, Step::disconnect, Step::terminateController, Step::terminateComponent, Step::release } },
    { "RightAfterARestore", true, 0,
      { Step::restored, Step::terminateController, Step::terminateComponent, Step::disconnect, Step::release } },
    { "DuringAFlushWithoutDisconnect", true, 0,
      { Step::flushUnderWay, Step::terminateComponent, Step::terminateController, Step::release } },
    // The controller is terminated, on a worker of the host's, while a slow callback of the flush runs on the host's
    // user-interface thread.
    { "DuringAFlushToASlowHost", true, 10,
      { Step::flushUnderWay, Step::terminateController, Step::disconnect, Step::terminateComponent, Step::release } },
};

class BareHostTeardown : public BareHost, public ::testing::WithParamInterface<Teardown>
{
};

TEST_P (BareHostTeardown, EndsPromptlyAndCallsTheHostNoMoreAfterTheControllersTerminate)
{
    const auto& teardown = GetParam();
    const auto needsDisplay = std::find (teardown.steps.begin(), teardown.steps.end(), Step::editorOpenAndClosed)
                              != teardown.steps.end();
    if (needsDisplay && ! BareHostWindow::displayAvailable())
        GTEST_SKIP() << "needs a display: run under xvfb-run";

    make (teardown.connect);
    if (HasFatalFailure())
        return;
    watchThreads();
    calls.slownessMs = teardown.slowCallbackMs;
    // The steps that need no display nor the instance's release, on whichever thread takes them.
    const auto take = [this] (Step s)
    {
        switch (s)
        {
            case Step::disconnect: instance->disconnect(); break;
            case Step::terminateComponent: instance->terminateComponent(); break;
            case Step::terminateController: instance->terminateController (calls); break;
            default: break;
        }
    };
    for (auto next = teardown.steps.begin(); next != teardown.steps.end(); ++next)
    {
        const auto s = *next;
        switch (s)
        {
            case Step::disconnect:
            case Step::terminateComponent:
            case Step::terminateController: take (s); break;
            case Step::release: instance->release(); break;
            case Step::editorOpenAndClosed:
                ASSERT_TRUE (openEditor()) << "the editor never joined the host's run loop or sized itself";
            {
                // The host sizes the editor as a person drags its window: asks, then tells.
                Steinberg::ViewRect size { 0, 0, 1000, 600 };
                instance->editor()->checkSizeConstraint (&size);
                window->resize (size.getWidth(), size.getHeight());
                instance->editor()->onSize (&size);
                settle (200);
                instance->closeEditor();
                EXPECT_EQ (runLoop.registered(), 0) << "the editor left descriptors or timers in the host's run loop";
                break;
            }
            case Step::restored:
            {
                const auto saved = instance->save();
                ASSERT_FALSE (saved.empty()) << "the component saved nothing";
                chooseProgram (11);
                instance->restore (saved);
                break;
            }
            case Step::flushUnderWay:
            {
                // The plug-in tells the host on its user-interface thread (this one), at the end of the host's calls
                // that change the plug-in: here its parameter view writes values back, while a worker of the host's
                // takes the teardown's next steps (up to the release) from the first value told on, so that they
                // come as the flush tells the program's values.
                chooseProgram (7);
                std::vector<Step> rest;
                while (next + 1 != teardown.steps.end() && *(next + 1) != Step::release)
                    rest.push_back (*++next);
                std::atomic<bool> tornDown { false };
                std::thread worker ([this, &rest, &tornDown, &take]
                {
                    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
                    while (calls.valuesTold() == 0 && std::chrono::steady_clock::now() < end)
                        std::this_thread::sleep_for (std::chrono::microseconds (200));
                    for (const auto r : rest)
                        take (r);
                    tornDown = true;
                });
                while (! tornDown.load())
                {
                    writeBackAValue();
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
                    step();
                }
                worker.join();
                ASSERT_GT (calls.valuesTold(), 0) << "the plug-in told the host no value of the program chosen";
                break;
            }
        }
        step();
    }
    // Whatever the plug-in still had under way has had time to reach the host.
    settle (300);
    // A second callback entering on one thread after terminate() returned is a fault (BareHostCalls, TearDown).
    std::printf ("bare host teardown: %d calls from the plug-in entered before the controller's terminate(), %d during "
                 "(%d still running as it returned), %d after (%d of them begun before it)\n",
                 calls.callsIn (BareHostCalls::Phase::open), calls.callsIn (BareHostCalls::Phase::terminating),
                 calls.runningAtTermination(), calls.callsIn (BareHostCalls::Phase::terminated),
                 calls.enteredLateButBegunBefore());
    instance.reset();
    step();
}

INSTANTIATE_TEST_SUITE_P (Orders, BareHostTeardown, ::testing::ValuesIn (teardowns),
                          [] (const ::testing::TestParamInfo<Teardown>& info) { return std::string (info.param.name); });

//======================================================================================================================
// A slow host at terminate, again and again at different moments of the flush: after the controller's terminate()
// returned, no value is told but the one the flush had begun telling.

TEST_F (BareHost, ASlowHostHearsNoValueAfterTheControllersTerminate)
{
    ASSERT_NE (bareHostModule, nullptr);
    watchThreads();
    std::mt19937 random (17);
    constexpr int rounds = 8;
    int late = 0, running = 0, begunBefore = 0;
    for (int round = 0; round < rounds; ++round)
    {
        // On the heap: a mutex on the stack is never destroyed as far as ThreadSanitizer knows (std::mutex's destructor
        // does nothing), so a later one at the same address would inherit the lock order it saw there.
        const auto roundCallsHeld = std::make_unique<BareHostCalls>();
        auto& roundCalls = *roundCallsHeld;
        BareHostApplication roundApplication { roundCalls };
        BareHostHandler roundHandler { roundCalls };
        {
            BareHostInstance plugin (*bareHostModule, roundApplication.unknown(), true);
            ASSERT_EQ (plugin.error(), "");
            ASSERT_NE (plugin.programParameter(), vst::kNoParamId);
            plugin.controller->setComponentHandler (&roundHandler);
            roundCalls.userInterfaceThreadIsThis();
            roundCalls.probeController (plugin.controller, plugin.parameterIds().front());
            roundCalls.slownessMs = 1 + (int) (random() % 8);

            plugin.controller->setParamNormalized (plugin.programParameter(), plugin.programValue (3 + round * 11));
            // The plug-in tells the host on its user-interface thread (this one), at the end of the host's calls that
            // change the plug-in: its parameter view writes a value back, again and again, while a worker of the
            // host's terminates the controller once a few values were told, a slow callback running.
            const auto wanted = 1 + (int) (random() % 6);
            const auto pause = std::chrono::microseconds (100 + random() % 900);
            std::atomic<bool> terminated { false };
            std::thread worker ([&]
            {
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
                while (roundCalls.valuesTold() < wanted && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for (pause);
                plugin.terminateController (roundCalls);
                terminated = true;
            });
            const auto& ids = plugin.parameterIds();
            const auto written = ids.front() != plugin.programParameter() ? ids.front() : ids.back();
            while (! terminated.load())
            {
                const auto value = plugin.controller->getParamNormalized (written);
                plugin.controller->setParamNormalized (written, value);
                {
                    const std::lock_guard<std::recursive_mutex> held (roundCalls.lock);
                    roundCalls.hostSets (written, value);
                }
                step();
            }
            worker.join();
            ASSERT_GT (roundCalls.valuesTold(), 0) << "the plug-in told the host no value of the program chosen";
            step();
            std::this_thread::sleep_for (std::chrono::milliseconds (150));
            plugin.disconnect();
            plugin.terminateComponent();
            plugin.release();
        }
        late += roundCalls.callsIn (BareHostCalls::Phase::terminated);
        begunBefore += roundCalls.enteredLateButBegunBefore();
        running += roundCalls.runningAtTermination();
        for (const auto& fault : roundCalls.faults())
            ADD_FAILURE() << "round " << round << ": " << fault;
        step();
    }
    // Each round's faults, a second callback entering on one thread after terminate() returned among them, are
    // failed above; a call begun before terminate() let go of the handler may enter after it returned.
    std::printf ("bare host slow teardown: %d of %d rounds had a callback still running as terminate() returned; %d "
                 "entered after it returned (%d of them begun before it)\n", running, rounds, late, begunBefore);
}

//======================================================================================================================
// The editor resized by the plug-in (the on-screen keyboard shown and hidden by a click on its button) while the host's
// worker saves and sets values holding the host's lock, which resizeView takes.

TEST_F (BareHost, TheEditorResizesWhileTheHostSavesUnderItsLock)
{
    if (! BareHostWindow::displayAvailable())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    make();
    if (HasFatalFailure())
        return;
    const auto space = instance->parameterTitled (u"Space");
    ASSERT_NE (space, vst::kNoParamId);
    watchThreads();
    ASSERT_TRUE (openEditor()) << "the editor never joined the host's run loop or sized itself";
    settle (300);

    Steinberg::ViewRect size {};
    ASSERT_EQ (instance->editor()->getSize (&size), Steinberg::kResultOk);
    const auto scale = (double) size.getWidth() / designWidth;
    const auto firstHeight = size.getHeight();

    BareHostWorker worker (calls, *instance, [this, space] (int round)
    {
        instance->controller->setParamNormalized (space, (double) (round % 100) / 99.0);
    });
    // The worker is watched while it runs (a watch looks at counters that must keep moving).
    std::optional<StallWatch> workerWatch;
    workerWatch.emplace (std::vector<StallWatch::Counter*> { &worker.rounds }, stallSeconds, hangSeconds());

    std::set<int> heights;
    for (int toggle = 0; toggle < 6; ++toggle)
    {
        const auto before = frame->resizes.load();
        ASSERT_TRUE (window->clickInEditor ((int) (keyboardButtonX * scale), (int) (keyboardButtonY * scale)));
        ASSERT_TRUE (pumpUntil ([&] { return frame->resizes.load() > before; }, 30))
            << "a click on the keyboard button did not make the editor ask the host for another size";
        heights.insert (frame->lastHeight.load());
        settle (50);
    }
    workerWatch.reset();
    worker.stop();
    EXPECT_GT (worker.rounds.count.load(), 0u);
    EXPECT_EQ (heights.size(), 2u) << "the editor did not toggle between two heights";
    EXPECT_EQ (frame->lastHeight.load(), firstHeight) << "six toggles did not bring the editor back to its first size";

    instance->closeEditor();
    instance->disconnect();
    instance->terminateComponent();
    instance->terminateController (calls);
    // A second callback entering on one thread after terminate() returned fails in TearDown.
    settle (100);
}

//======================================================================================================================
// The host sets values and chooses programs from its own thread while the plug-in changes a value itself (a learnt
// MIDI controller, on the audio thread) and tells the host: every value the host hears equals the controller's own
// copy at that moment.

TEST_F (BareHost, TheHostHearsNoValueButTheControllersOwnCopy)
{
    make();
    if (HasFatalFailure())
        return;
    watchThreads();
    const auto space = instance->parameterTitled (u"Space");
    ASSERT_NE (space, vst::kNoParamId);
    ASSERT_NE (instance->midiMapping(), nullptr);
    vst::ParamID controller11 = vst::kNoParamId;
    ASSERT_EQ (instance->midiMapping()->getMidiControllerAssignment (0, 0, 11, controller11), Steinberg::kResultTrue);
    calls.checkToldValues = true;

    ASSERT_TRUE (instance->startProcessing (256));
    std::mt19937 random (5);
    BareHostPlayer player (*instance, 256, [&random, controller11] (std::uint64_t block, BareHostParameterChanges& changes,
                                                                     BareHostEventList& events)
    {
        // Controller 11, bound to Space in a new project, moved the way a hand moves it.
        changes.add (controller11, (Steinberg::int32) (random() % 256), (double) (random() % 128) / 127.0);
        if (block % 40 == 0)
            events.noteOn ((Steinberg::int16) (48 + block % 24), 0.8f, 0);
        else if (block % 40 == 20)
            events.noteOff ((Steinberg::int16) (48 + (block - 20) % 24), 0);
    });

    // Beside Space, each round sets one other parameter in turn: a program chosen queues every value for the host,
    // and a value set while those wait must supersede its own.
    std::vector<vst::ParamID> others;
    for (const auto id : instance->parameterIds())
        if (id != space && id != instance->programParameter())
            others.push_back (id);
    ASSERT_FALSE (others.empty());
    BareHostWorker worker (calls, *instance, [this, space, &others] (int round)
    {
        if (round % 25 == 0)
        {
            chooseProgram (round / 25);
            calls.hostChoosesProgram();
        }
        else
        {
            const auto value = (double) ((round * 37) % 100) / 99.0;
            for (const auto id : { space, others[(size_t) round % others.size()] })
            {
                instance->controller->setParamNormalized (id, value);
                calls.hostSets (id, value);
            }
        }
    });
    // The audio thread and the worker are watched while they run (a watch looks at counters that must keep moving).
    std::optional<StallWatch> threadsWatch;
    threadsWatch.emplace (std::vector<StallWatch::Counter*> { &player.blocks, &worker.rounds }, stallSeconds,
                          hangSeconds());
    settle (1000 * environmentNumber ("TORVIK_BARE_HOST_VALUES_SECONDS", 3));
    threadsWatch.reset();
    worker.stop();
    player.stop();
    settle (200);

    std::printf ("bare host values: %d told (%d differing as the host set the parameter after the previous callback "
                 "on the calling thread returned), %llu host rounds, %llu blocks\n", calls.valuesTold(), calls.valuesRacedByTheHost(),
                 (unsigned long long) worker.rounds.count.load(), (unsigned long long) player.blocks.count.load());
    EXPECT_GT (calls.valuesTold(), 0) << "the plug-in told the host no value";
    instance->stopProcessing();
    instance->disconnect();
    instance->terminateComponent();
    instance->terminateController (calls);
}

//======================================================================================================================
// The MIDI controller mapping: every controller of every channel of the one event bus maps to a parameter the
// controller lists; nothing outside that range maps.

TEST_F (BareHost, MapsEveryMidiControllerOfTheEventBusAndNothingElse)
{
    make();
    if (HasFatalFailure())
        return;
    auto* mapping = instance->midiMapping();
    ASSERT_NE (mapping, nullptr) << "the controller has no MIDI mapping";
    const std::set<vst::ParamID> listed (instance->parameterIds().begin(), instance->parameterIds().end());

    int unlisted = 0;
    for (Steinberg::int16 channel = 0; channel < 16; ++channel)
        for (vst::CtrlNumber number = 0; number < vst::kCountCtrlNumber; ++number)
        {
            vst::ParamID id = vst::kNoParamId;
            ASSERT_EQ (mapping->getMidiControllerAssignment (0, channel, number, id), Steinberg::kResultTrue)
                << "channel " << channel << ", controller " << number;
            if (listed.count (id) == 0 && unlisted++ < 5)
                ADD_FAILURE() << "channel " << channel << ", controller " << number << " maps to " << id
                              << ", which the controller does not list";
        }
    EXPECT_EQ (unlisted, 0);

    struct Outside
    {
        Steinberg::int32 bus;
        Steinberg::int16 channel;
        vst::CtrlNumber number;
    };
    const Outside outside[] = {
        { 1, 0, 7 },       { -1, 0, 7 },     { 0, -1, 7 },      { 0, 16, 7 },        { 0, 17, 7 },
        { 0, 32767, 7 },   { 0, -32768, 7 }, { 0, 0, -1 },      { 0, 0, 130 },       { 0, 0, 131 },
        { 0, 0, 132 },     { 0, 0, 32767 },  { 0, 0, -32768 },  { 2147483647, 0, 7 }, { 0, 15, 130 },
    };
    for (const auto& o : outside)
    {
        vst::ParamID id = 12345;
        EXPECT_EQ (mapping->getMidiControllerAssignment (o.bus, o.channel, o.number, id), Steinberg::kResultFalse)
            << "bus " << o.bus << ", channel " << o.channel << ", controller " << o.number;
    }
    instance->disconnect();
    instance->terminateComponent();
    instance->terminateController (calls);
}
} // namespace
