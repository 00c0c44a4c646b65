// A host built on the framework's own VST3 hosting that guards its model of the plug-in with a lock of its own, taken
// blocking in every callback on its user-interface thread and on its worker (only its audio thread merely tries), with
// the built TORVIK.vst3, with and without the editor open:
// - its worker saves the plug-in through the VST3 preset stream (the component's and the controller's getState) while
//   holding that lock, and restores a save (setState, setComponentState) from time to time, still holding it;
// - its user-interface thread runs its event loop, brings its model up to date under the lock, chooses programs and
//   moves parameters in gestures (its listeners taking the lock);
// - its audio thread plays notes, controllers (1, 11 and a learnt one) and MIDI program changes.
// No thread may stand still (the watchdog, StallWatch.h, ends a deadlock or a hang with every thread's stack and the
// steps the threads were at), every gesture the plug-in begins it ends, and nothing of the plug-in's reaches the host
// on its worker: the preset stream makes no callback of the host's own, so every listener call on the worker is the
// plug-in calling the host there, inside the host's save or restore.
//
// A short run is part of the host tests (and of the ThreadSanitizer run); a longer one, restoring as often as it may:
//     TORVIK_HOST_WORKER_SAVE_SECONDS=300 TORVIK_HOST_WORKER_SAVE_RESTORE_EVERY=1 \
//         TORVIK_HOST_WORKER_SAVE_RESTORE_GAP_MS=0 torvik_host_tests --gtest_filter='*HostWorkerSave*'

#include "EnvironmentNumber.h"
#include "HostEditorWindow.h"
#include "HostStates.h"
#include "LockingHost.h"
#include "OwnParameters.h"
#include "PreparedInstance.h"
#include "StallWatch.h"
#include "plugin/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using torvikhost::environmentNumber;
using torvikhost::LockingHost;
using torvikhost::numOwnParameters;
using torvikhost::pluginXml;
using torvikhost::StallWatch;
using torvikhost::valueFor;

// The controller the project learns before the run, and the parameter it moves.
constexpr int learntController = 21;
constexpr const char* learntParameter = "tone";

/** The VST3 preset stream of the instance, as a host saves and restores through it: the component's and the
    controller's own getState and setState, with nothing of the framework's hosting around them (no message-manager
    lock, no re-reading of the values afterwards). */
class PresetStream : private juce::ExtensionsVisitor
{
public:
    explicit PresetStream (juce::AudioPluginInstance& instanceToUse) : instance (instanceToUse) {}

    juce::MemoryBlock save()
    {
        juce::MemoryBlock preset;
        use ([&preset] (const VST3Client& client) { preset = client.getPreset(); });
        return preset;
    }

    bool restore (const juce::MemoryBlock& preset)
    {
        bool restored = false;
        use ([&] (const VST3Client& client) { restored = client.setPreset (preset); });
        return restored;
    }

private:
    void use (std::function<void (const VST3Client&)> call)
    {
        action = std::move (call);
        instance.getExtensions (*this);
        action = nullptr;
    }

    void visitVST3Client (const VST3Client& client) override
    {
        if (action)
            action (client);
    }

    juce::AudioPluginInstance& instance;
    std::function<void (const VST3Client&)> action;
};

/** Whether the calling thread is inside a gesture call of the host's own (its beginChangeGesture, endChangeGesture). */
bool& inHostsOwnGesture()
{
    thread_local bool own = false;
    return own;
}

/** What reaches the host, by thread: every callback on the host's worker (the plug-in's, the preset stream making none
    of the host's own), and the gestures the plug-in begins and ends, each parameter's open ones counted. */
class CallbackBook : public juce::AudioProcessorListener, public juce::AudioProcessorParameter::Listener
{
public:
    explicit CallbackBook (juce::AudioPluginInstance& instanceToWatch) : instance (instanceToWatch)
    {
        instance.addListener (this);
        for (auto* parameter : instance.getParameters())
            parameter->addListener (this);
    }

    ~CallbackBook() override
    {
        for (auto* parameter : instance.getParameters())
            parameter->removeListener (this);
        instance.removeListener (this);
    }

    /** Names the calling thread as the host's worker. */
    void workerIsThisThread() { worker = std::this_thread::get_id(); }

    void parameterValueChanged (int index, float) override { onWorker ("a value of", index); }
    void parameterGestureChanged (int index, bool starting) override
    {
        onWorker (starting ? "a gesture's begin on" : "a gesture's end on", index);
        if (inHostsOwnGesture())
            return;
        const std::lock_guard<std::mutex> held (lock);
        auto& open = openGestures[index];
        if (starting)
        {
            ++open;
            ++begun;
        }
        else if (open == 0)
        {
            ++endedWithoutBegin;
        }
        else
        {
            --open;
        }
    }
    // A value or a gesture reaches the processor's listeners with the parameter's (counted above): only a change of
    // the plug-in as a whole is counted here.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { onWorker ("a change of the plug-in", -1); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override {}
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override {}

    std::map<int, int> stillOpen()
    {
        const std::lock_guard<std::mutex> held (lock);
        std::map<int, int> open;
        for (const auto& [index, count] : openGestures)
            if (count != 0)
                open[index] = count;
        return open;
    }

    int gesturesBegun()
    {
        const std::lock_guard<std::mutex> held (lock);
        return begun;
    }

    int gesturesEndedWithoutBegin()
    {
        const std::lock_guard<std::mutex> held (lock);
        return endedWithoutBegin;
    }

    /** The callbacks that reached the host on its worker, and the first few of them, named. */
    int onWorkerCount()
    {
        const std::lock_guard<std::mutex> held (lock);
        return workerCallbacks;
    }

    std::vector<std::string> firstOnWorker()
    {
        const std::lock_guard<std::mutex> held (lock);
        return firstWorkerCallbacks;
    }

private:
    void onWorker (const char* what, int index)
    {
        if (std::this_thread::get_id() != worker)
            return;
        const auto& parameters = instance.getParameters();
        std::string named = what;
        if (index >= 0)
            named += " " + (index < parameters.size() ? parameters[index]->getName (100).toStdString()
                                                      : std::to_string (index));
        const std::lock_guard<std::mutex> held (lock);
        // The first is printed at once too: a deadlock it leads to ends the process before the test's checks.
        if (++workerCallbacks == 1)
        {
            std::fprintf (stderr, "host worker save: the plug-in called the host on the host's worker thread: %s\n",
                          named.c_str());
            std::fflush (stderr);
        }
        if (firstWorkerCallbacks.size() < 8)
            firstWorkerCallbacks.push_back (named);
    }

    juce::AudioPluginInstance& instance;
    std::atomic<std::thread::id> worker { std::thread::id() };
    std::mutex lock;
    std::map<int, int> openGestures;
    int begun = 0, endedWithoutBegin = 0, workerCallbacks = 0;
    std::vector<std::string> firstWorkerCallbacks;
};

class HostWorkerSave : public ::testing::TestWithParam<bool>
{
};

TEST_P (HostWorkerSave, NoThreadStandsStillAndNothingReachesTheHostOnItsWorker)
{
    const auto withEditor = GetParam();
    if (withEditor && ! torvikhost::hasDisplay())
        GTEST_SKIP() << "needs a display: run under xvfb-run";

    const auto seconds = environmentNumber ("TORVIK_HOST_WORKER_SAVE_SECONDS", 12);
    // The worker restores one of its saves every this many turns (1: every turn), and never sooner than this many
    // milliseconds after its last restore. A host's worker saves often and restores seldom: each restore makes the
    // plug-in tell the host that every value changed, which the framework's hosting answers by reading all of the
    // instance's parameters (its MIDI controller parameters included, some two thousand) under the host's lock. Bound
    // in time, not in turns, the load is the same on a fast machine as on a slow one; in turns, a fast worker's
    // restores outran what the user-interface thread could take in between.
    const auto restoreEvery = std::max (1, environmentNumber ("TORVIK_HOST_WORKER_SAVE_RESTORE_EVERY", 3));
    const auto restoreGap = std::chrono::milliseconds (
        std::max (0, environmentNumber ("TORVIK_HOST_WORKER_SAVE_RESTORE_GAP_MS", 100)));
    // After this long without progress the watchdog looks for threads waiting on each other's locks; a stretch of the
    // hang time without progress and without such a wait is a hang (a turn of any thread here takes milliseconds, and
    // well under a second under ThreadSanitizer).
    const auto stallSeconds = environmentNumber ("TORVIK_HOST_WORKER_SAVE_STALL_SECONDS", 10);
    const auto hangSeconds = environmentNumber ("TORVIK_HOST_WORKER_SAVE_HANG_SECONDS", 60);
    const auto seed = (unsigned) environmentNumber ("TORVIK_HOST_WORKER_SAVE_SEED", (int) (::time (nullptr) % 100000));
    std::printf ("host worker save run: %s the editor, seed %u, %d s, a restore every %d turn(s) of the worker\n",
                 withEditor ? "with" : "without", seed, seconds, restoreEvery);
    std::fflush (stdout);
    RecordProperty ("seed", (int) seed);

    juce::AudioPluginFormatManager formats;
    juce::String error;
    auto instance = torvikhost::preparedInstance (formats, error);
    ASSERT_NE (instance, nullptr) << error;

    // A project that has learnt a controller, restored before the run.
    {
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        auto xml = pluginXml (state);
        ASSERT_NE (xml, nullptr);
        auto* map = xml->getChildByName ("midiMap");
        ASSERT_NE (map, nullptr);
        auto* bind = map->createNewChildElement ("bind");
        bind->setAttribute ("cc", learntController);
        bind->setAttribute ("param", learntParameter);
        const auto withBind = torvikhost::hostStateWith (*xml);
        instance->setStateInformation (withBind.getData(), (int) withBind.getSize());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    }

    const auto& parameters = instance->getParameters();
    ASSERT_GE (parameters.size(), numOwnParameters);
    const auto numPrograms = instance->getNumPrograms();
    ASSERT_GT (numPrograms, 1);

    PresetStream presets (*instance);
    ASSERT_FALSE (presets.save().isEmpty()) << "the instance gave no VST3 preset";

    std::optional<torvikhost::OpenEditor> editor;
    if (withEditor)
    {
        editor.emplace (*instance);
        ASSERT_NE (editor->editor, nullptr) << "the plug-in made no editor";
    }

    LockingHost host (*instance, LockingHost::Waiting::blocks);
    CallbackBook book (*instance);

    StallWatch::Counter uiRounds { "host's user-interface thread" }, workerTurns { "host's worker thread" },
        audioBlocks { "host's audio thread" };
    uiRounds.belongsToThisThread();
    std::atomic<bool> running { true };
    std::atomic<int> restores { 0 }, refusedRestores { 0 }, emptySaves { 0 };
    std::optional<StallWatch> watch;
    watch.emplace (std::vector<StallWatch::Counter*> { &uiRounds, &workerTurns, &audioBlocks }, stallSeconds,
                   hangSeconds);

    // The host's worker: saves through the preset stream holding the host's lock, and restores one of its saves
    // every few turns, still holding it. Between turns it leaves the lock free at least as long as the turn held it,
    // as a host's worker does that shares its lock with the user-interface thread.
    std::thread worker ([&]
    {
        workerTurns.belongsToThisThread();
        book.workerIsThisThread();
        std::mt19937 random (seed + 2);
        std::vector<juce::MemoryBlock> saves;
        auto lastRestore = std::chrono::steady_clock::now();
        for (int turn = 0; running; ++turn)
        {
            const auto began = std::chrono::steady_clock::now();
            {
                const std::lock_guard<std::recursive_mutex> held (host.lock);
                workerTurns.step = "saving through the preset stream, holding the host's lock";
                auto preset = presets.save();
                if (preset.isEmpty())
                    ++emptySaves;
                else if (saves.size() < 6)
                    saves.push_back (std::move (preset));
                else
                    saves[random() % saves.size()] = std::move (preset);

                if (turn % restoreEvery == 0 && ! saves.empty() && began - lastRestore >= restoreGap)
                {
                    lastRestore = began;
                    workerTurns.step = "restoring through the preset stream, holding the host's lock";
                    if (presets.restore (saves[random() % saves.size()]))
                        ++restores;
                    else
                        ++refusedRestores;
                }
            }
            workerTurns.step = "between turns";
            ++workerTurns.count;
            // The lock is free at least as long as the turn held it.
            std::this_thread::sleep_for (std::chrono::steady_clock::now() - began
                                         + std::chrono::milliseconds (1 + random() % 4));
        }
    });

    // The host's audio thread: notes, controllers 1 and 11 and the learnt one, and program changes. It only tries the
    // host's lock (LockingHost::playsAudio).
    std::thread audio ([&]
    {
        LockingHost::playsAudio();
        audioBlocks.belongsToThisThread();
        audioBlocks.step = "playing a block";
        std::mt19937 random (seed + 1);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        std::vector<int> down;
        while (running)
        {
            midi.clear();
            const auto roll = random() % 100;
            if (roll < 25)
            {
                const auto note = 36 + (int) (random() % 48);
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (40 + random() % 80)), 0);
                down.push_back (note);
            }
            else if (roll < 45 && ! down.empty())
            {
                midi.addEvent (juce::MidiMessage::noteOff (1, down.front()), 7);
                down.erase (down.begin());
            }
            else if (roll < 60)
            {
                midi.addEvent (juce::MidiMessage::programChange (1, (int) (random() % (unsigned) numPrograms)), 3);
            }
            else
            {
                static constexpr int controllers[] = { 1, 11, learntController };
                midi.addEvent (juce::MidiMessage::controllerEvent (1, controllers[random() % 3], (int) (random() % 128)),
                               5);
            }
            buffer.clear();
            instance->processBlock (buffer, midi);
            ++audioBlocks.count;
            std::this_thread::sleep_for (std::chrono::milliseconds (1 + random() % 3));
        }
        midi.clear();
        midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        instance->processBlock (buffer, midi);
    });

    // The host's user-interface thread: its event loop; its model of the plug-in brought up to date under its lock
    // (each parameter's value read into it, the framework's cached copy); then a program chosen or a parameter moved
    // in a gesture as a person moves it in the host. Its own changes reach its listeners, which take the lock: a host
    // does not hold its lock around them, since the framework tells the listeners under each parameter's listener lock
    // and a listener takes the host's lock (holding it around them would order the two locks both ways on this thread).
    std::mt19937 random (seed);
    std::vector<float> model ((size_t) numOwnParameters, 0.0f);
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        uiRounds.step = "running the host's event loop";
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1 + (int) (random() % 4));
        {
            uiRounds.step = "waiting for the host's lock, to bring its model up to date";
            const std::lock_guard<std::recursive_mutex> held (host.lock);
            for (int i = 0; i < numOwnParameters; ++i)
                model[(size_t) i] = parameters[i]->getValue();
        }
        if (random() % 100 < 30)
        {
            uiRounds.step = "choosing a program";
            instance->setCurrentProgram ((int) (random() % (unsigned) numPrograms));
        }
        else
        {
            uiRounds.step = "moving a parameter in a gesture";
            auto* parameter = parameters[(int) (random() % numOwnParameters)];
            inHostsOwnGesture() = true;
            parameter->beginChangeGesture();
            inHostsOwnGesture() = false;
            parameter->setValueNotifyingHost (valueFor (*parameter, random));
            inHostsOwnGesture() = true;
            parameter->endChangeGesture();
            inHostsOwnGesture() = false;
        }
        ++uiRounds.count;
    }

    uiRounds.step = "waiting for the worker and the audio thread to end";
    running = false;
    worker.join();
    audio.join();
    watch.reset();

    // What the plug-in still has to tell the host reaches it on the host's event loop.
    for (int waited = 0; waited < 20000 && ! book.stillOpen().empty(); waited += 50)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    std::printf ("host worker save run: %llu user-interface rounds, %llu worker turns (%d restores), %llu blocks, %llu "
                 "host callbacks, %d gestures from the plug-in, %d callbacks on the worker\n",
                 (unsigned long long) uiRounds.count.load(), (unsigned long long) workerTurns.count.load(),
                 restores.load(), (unsigned long long) audioBlocks.count.load(),
                 (unsigned long long) host.callbacks.load(), book.gesturesBegun(), book.onWorkerCount());
    EXPECT_GT (restores.load(), 0) << "the worker never restored a save";
    EXPECT_EQ (refusedRestores.load(), 0) << "the plug-in refused a preset it had saved";
    EXPECT_EQ (emptySaves.load(), 0) << "the plug-in gave an empty preset";

    if (book.onWorkerCount() != 0)
    {
        std::string first;
        for (const auto& callback : book.firstOnWorker())
            first += (first.empty() ? "" : "; ") + callback;
        ADD_FAILURE() << "the plug-in called the host " << book.onWorkerCount()
                      << " time(s) on the host's worker thread, inside its save or restore (first: " << first << ")";
    }

    EXPECT_EQ (book.gesturesEndedWithoutBegin(), 0) << "the plug-in ended gestures it never began";
    for (const auto& [index, open] : book.stillOpen())
        ADD_FAILURE() << "a gesture on " << parameters[index]->getName (100) << " was begun " << open
                      << " time(s) more than it was ended";

    editor.reset();
    // The instance is still whole: it saves.
    EXPECT_FALSE (presets.save().isEmpty());
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Editor, HostWorkerSave, ::testing::Values (false, true),
                          [] (const ::testing::TestParamInfo<bool>& info)
                          { return std::string (info.param ? "WithTheEditorOpen" : "WithoutAnEditor"); });
} // namespace
