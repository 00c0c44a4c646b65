// The host's thread and the plug-in's own message thread, both busy at once, through the built TORVIK.vst3 with no
// editor: on Linux the framework's own thread inside the plug-in then runs the plug-in's messages beside the host's.
// Restores at a high rate, program changes from the host and by MIDI, parameter sets and gestures from the host's
// thread. Once the threads stop, every gesture the plug-in began is ended, none was ended without a begin, and a
// save reopened in a second instance agrees with the first on the program, the patch name and every value.
//
// A short run is part of the host tests (and of the sanitizer runs); a longer one:
//     TORVIK_HOST_THREADS_SECONDS=120 TORVIK_HOST_THREADS_SEED=3 torvik_host_tests --gtest_filter='HostThreads.*'

#include "EnvironmentNumber.h"
#include "HostSaves.h"
#include "HostStates.h"
#include "LockingHost.h"
#include "OwnParameters.h"
#include "PreparedInstance.h"
#include "plugin/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace
{
using torvikhost::environmentNumber;
using torvikhost::LockingHost;
using torvikhost::numOwnParameters;
using torvikhost::pluginXml;
using torvikhost::valueFor;

/** The gestures the plug-in tells the host, as the host sees them: the host's own (its begin and end on the parameter
    `hosts` names meanwhile) are left out, the rest are the plug-in's, which it tells on the host's own thread at the
    end of the host's calls into the controller. Counts each parameter's open gestures and every end that had no
    begin. */
class GestureBook : public juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureBook (juce::AudioPluginInstance& instanceToWatch) : instance (instanceToWatch)
    {
        for (auto* parameter : instance.getParameters())
            parameter->addListener (this);
    }

    ~GestureBook() override
    {
        for (auto* parameter : instance.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int, float) override {}

    void parameterGestureChanged (int index, bool starting) override
    {
        if (index == hosts)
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

    /** The parameters with a gesture open, by index. */
    std::map<int, int> stillOpen()
    {
        const std::lock_guard<std::mutex> held (lock);
        std::map<int, int> open;
        for (const auto& [index, count] : openGestures)
            if (count != 0)
                open[index] = count;
        return open;
    }

    std::mutex lock;
    std::map<int, int> openGestures;
    int begun = 0, endedWithoutBegin = 0;
    std::atomic<int> hosts { -1 }; // the parameter of the host's own gesture under way, on the host's thread

private:
    juce::AudioPluginInstance& instance;
};

/** Runs the host's message loop until `done` holds, or for `limitMs` at most. */
template <typename Done>
void settle (Done&& done, int limitMs)
{
    for (int waited = 0; waited < limitMs && ! done(); waited += 50)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

TEST (HostThreads, EveryGestureIsPairedAndASaveReopensAsItWas)
{
    const auto seconds = environmentNumber ("TORVIK_HOST_THREADS_SECONDS", 5);
    const auto seed = (unsigned) environmentNumber ("TORVIK_HOST_THREADS_SEED", (int) (::time (nullptr) % 100000));
    std::printf ("host threads run: seed %u, %d s\n", seed, seconds);
    std::fflush (stdout);
    RecordProperty ("seed", (int) seed);

    juce::AudioPluginFormatManager formats;
    juce::String error;
    auto instance = torvikhost::preparedInstance (formats, error);
    ASSERT_NE (instance, nullptr) << error;

    const auto& parameters = instance->getParameters();
    const auto numPrograms = instance->getNumPrograms();
    ASSERT_GT (numPrograms, 1);
    // The plug-in's own parameters come first; those the wrapper adds (the program) after them.
    ASSERT_GE (parameters.size(), numOwnParameters);

    LockingHost host (*instance);
    GestureBook gestures (*instance);

    // The host's audio thread: notes, and program changes by MIDI. It plays on, with no events, while the threads
    // settle: the values the host sets reach the plug-in's processor in its blocks.
    std::atomic<bool> running { true }, hostBusy { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        torvikhost::LockingHost::playsAudio();
        std::mt19937 random (seed + 1);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        while (running)
        {
            midi.clear();
            const auto roll = hostBusy ? random() % 100 : 100;
            if (roll < 30)
                midi.addEvent (juce::MidiMessage::programChange (1, (int) (random() % (unsigned) numPrograms)), 1);
            else if (roll < 60)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (int) (random() % 48), (juce::uint8) 100), 2);
            else if (roll < 70)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 3);
            buffer.clear();
            instance->processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    // The host's thread: saves under its lock, restores at a high rate, program changes, and parameters moved in
    // gestures and set outright, with its own loop run between them.
    std::mt19937 random (seed);
    torvikhost::HostSaves saves (*instance, host, 6);
    int rounds = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        if (rounds % 4 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        const auto roll = random() % 100;
        if (roll < 20)
        {
            saves.save (random);
        }
        else if (roll < 60)
        {
            saves.restoreOne (random);
        }
        else if (roll < 75)
        {
            instance->setCurrentProgram ((int) (random() % (unsigned) numPrograms));
        }
        else if (roll < 90)
        {
            auto* parameter = parameters[(int) (random() % numOwnParameters)];
            gestures.hosts = parameter->getParameterIndex();
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (valueFor (*parameter, random));
            parameter->endChangeGesture();
            gestures.hosts = -1;
        }
        else
        {
            auto* parameter = parameters[(int) (random() % numOwnParameters)];
            parameter->setValueNotifyingHost (valueFor (*parameter, random));
        }
        ++rounds;
    }
    hostBusy = false;

    // What the plug-in's thread still has to tell the host reaches it, and what the host set reaches the plug-in.
    settle ([&] { return gestures.stillOpen().empty(); }, 20000);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    running = false;
    audio.join();

    std::printf ("host threads run: %d rounds, %d restores, %d blocks, %d gestures from the plug-in\n", rounds, saves.restores(),
                 blocks.load(), gestures.begun);
    EXPECT_GT (saves.restores(), 0);
    EXPECT_GT (gestures.begun, 0) << "the plug-in told the host no gesture (its program changes are gestures)";
    EXPECT_EQ (gestures.endedWithoutBegin, 0) << "the plug-in ended gestures it never began";
    for (const auto& [index, open] : gestures.stillOpen())
        ADD_FAILURE() << "a gesture on " << parameters[index]->getName (100) << " was begun " << open
                      << " time(s) more than it was ended";

    // A save, reopened in a second instance, agrees with the first on the program, the patch name and every value.
    juce::MemoryBlock saved;
    instance->getStateInformation (saved);
    const auto savedXml = pluginXml (saved);
    ASSERT_NE (savedXml, nullptr);

    juce::AudioPluginFormatManager otherFormats;
    auto reopened = torvikhost::preparedInstance (otherFormats, error);
    ASSERT_NE (reopened, nullptr) << error;
    reopened->setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    juce::MemoryBlock resaved;
    reopened->getStateInformation (resaved);
    const auto resavedXml = pluginXml (resaved);
    ASSERT_NE (resavedXml, nullptr);

    // The program and the patch: as saved, in the reopened instance's own save and in what its host sees.
    for (const auto* attribute : { "program", "userPatch", "patchFile", "initPatch", "packLabel" })
        EXPECT_EQ (resavedXml->getStringAttribute (attribute), savedXml->getStringAttribute (attribute)) << attribute;
    EXPECT_EQ (reopened->getCurrentProgram(), savedXml->getIntAttribute ("program", -1));

    // Every value: as saved, and in the reopened instance's own save.
    std::map<juce::String, juce::String> savedValues, resavedValues;
    for (auto* param : savedXml->getChildWithTagNameIterator ("PARAM"))
        savedValues[param->getStringAttribute ("id")] = param->getStringAttribute ("value");
    for (auto* param : resavedXml->getChildWithTagNameIterator ("PARAM"))
        resavedValues[param->getStringAttribute ("id")] = param->getStringAttribute ("value");
    EXPECT_FALSE (savedValues.empty());
    EXPECT_EQ (resavedValues, savedValues);

    // What the first instance's host shows is not compared with the save: the framework's host keeps the values it
    // queued for its audio thread across a restore and hands them to the plug-in after it (the host's own order, not
    // the plug-in's), so the host's view of the first instance may differ from the plug-in's by the last restore.

    reopened->releaseResources();
    instance->releaseResources();
}
} // namespace
