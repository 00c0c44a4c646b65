// Rendering offline, what a block asks for takes effect at its sample, the same in every run: the built TORVIK.vst3,
// loaded through the framework's VST3 hosting with the host's offline flag set (VST3 kOffline), plays a held note and,
// in the middle of a block at about 2 s, a MIDI program change, a learnt controller (controller 11, bound to the
// Space by default) or the week chosen by the host's automation. Five renders of each are compared sample by sample
// with each other, and with a render without the event, whose first changed sample must lie within a block of the
// event. A state restored between two blocks plays its week from the next block, in five runs too. The host's own thread renders, as a
// host's user-interface thread may when it bounces: nothing may wait for the plug-in's message thread, and nothing
// that sounds may depend on when it runs. The runs alternate with renders on a thread of the host's own while its
// message thread runs its loop.

#include "PreparedInstance.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <optional>
#include <vector>

namespace
{
constexpr double offlineRate = 48000.0;
constexpr int offlineBlockSize = 512;
constexpr int blocks = 240;                     // 2.56 s
constexpr int eventSample = 96000 + 200;        // 2.0 s and a little: in the middle of block 187
constexpr int eventBlock = eventSample / offlineBlockSize;
constexpr int runs = 5;

/** What a render plays besides the held note. `beforeBlock` runs before each block is rendered (the host's
    automation, a restore); `midiAt` adds the block's events. */
struct Script
{
    std::function<void (juce::AudioPluginInstance&, int block)> beforeBlock;
    std::function<void (juce::MidiBuffer&, int block)> midiAt;
};

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

/** The left and right channels of a whole offline render, one after the other; empty when the plug-in did not load.
    On the host's message thread, as a host's user-interface thread may render a bounce, or (`ownThread`) on a render
    thread of the host's while its message thread runs its loop; the script's calls between blocks are then made on
    the message thread, the render thread waiting for them. */
std::vector<float> renderOffline (const Script& script, bool ownThread = false)
{
    juce::AudioPluginFormatManager formats;
    juce::String error;
    juce::OwnedArray<juce::PluginDescription> found;
    formats.addFormat (new juce::VST3PluginFormat());
    formats.getFormat (0)->findAllTypesForFile (found, TORVIK_VST3_BUNDLE);
    if (found.size() != 1)
        return {};
    auto instance = formats.createPluginInstance (*found[0], offlineRate, offlineBlockSize, error);
    if (instance == nullptr)
        return {};

    instance->enableAllBuses();
    instance->setNonRealtime (true);
    instance->prepareToPlay (offlineRate, offlineBlockSize);

    std::vector<float> out ((size_t) (2 * blocks * offlineBlockSize));
    const auto render = [&]
    {
        juce::AudioBuffer<float> buffer (2, offlineBlockSize);
        for (int block = 0; block < blocks; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
            if (script.midiAt)
                script.midiAt (midi, block);
            if (script.beforeBlock && ownThread)
            {
                struct Call { const Script& script; juce::AudioPluginInstance& instance; int block; } call { script, *instance, block };
                juce::MessageManager::getInstance()->callFunctionOnMessageThread ([] (void* c) -> void*
                {
                    auto& made = *static_cast<Call*> (c);
                    made.script.beforeBlock (made.instance, made.block);
                    return nullptr;
                }, &call);
            }
            else if (script.beforeBlock)
            {
                script.beforeBlock (*instance, block);
            }

            buffer.clear();
            instance->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                std::copy_n (buffer.getReadPointer (ch), offlineBlockSize,
                             out.begin() + (ptrdiff_t) ch * blocks * offlineBlockSize
                                 + (ptrdiff_t) block * offlineBlockSize);
        }
    };

    if (ownThread)
    {
        std::atomic<bool> done { false };
        std::thread audio ([&] { render(); done.store (true); });
        while (! done.load())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        audio.join();
    }
    else
    {
        render();
    }
    instance->releaseResources();
    return out;
}

/** The first sample (of either channel, counted from the render's start) where two renders differ; nullopt when
    they are the same. */
std::optional<int> firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    std::optional<int> first;
    const auto length = blocks * offlineBlockSize;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            if (a[(size_t) (ch * length + i)] != b[(size_t) (ch * length + i)])
            {
                if (! first.has_value() || i < *first)
                    first = i;
                break;
            }
    return first;
}

/** Five renders of the script, on the host's message thread and on a render thread in turn: each the same as the
    first, and each changed from the render without the script at a sample from `from` on and before `before`. */
void expectAtItsSampleInEveryRun (const Script& script, const char* what, int from, int before)
{
    const auto without = renderOffline ({});
    ASSERT_FALSE (without.empty()) << "the plug-in did not load";

    std::vector<float> first;
    for (int run = 0; run < runs; ++run)
    {
        // Runs on the host's message thread and on a render thread of its own alternate.
        const auto with = renderOffline (script, run % 2 == 1);
        ASSERT_FALSE (with.empty()) << "the plug-in did not load";

        const auto changed = firstDifference (without, with);
        ASSERT_TRUE (changed.has_value()) << what << " changed nothing (run " << run + 1 << ")";
        EXPECT_GE (*changed, from) << what << ": run " << run + 1 << " changed before its block";
        EXPECT_LT (*changed, before) << what << ": run " << run + 1 << " changed " << *changed - eventSample
                                     << " samples after its event";
        if (run == 0)
        {
            first = with;
            continue;
        }
        const auto differs = firstDifference (first, with);
        EXPECT_FALSE (differs.has_value()) << what << ": run " << run + 1 << " differs from the first from sample "
                                           << differs.value_or (-1) << " (the event is at " << eventSample << ")";
    }
}

/** The event's block starts at eventBlock x offlineBlockSize. The change may begin anywhere in it (the block is played
    in two parts around the event, each with its own block-rate values), and no later than a block after the event. */
constexpr int eventBlockStart = eventBlock * offlineBlockSize;
constexpr int withinABlock = eventSample + offlineBlockSize;
} // namespace

TEST (HostOffline, AMidiProgramChangeSoundsAtItsSampleInEveryRun)
{
    Script script;
    script.midiAt = [] (juce::MidiBuffer& midi, int block)
    {
        if (block == eventBlock)
            midi.addEvent (juce::MidiMessage::programChange (1, 40), eventSample - eventBlockStart);
    };
    expectAtItsSampleInEveryRun (script, "a MIDI program change", eventBlockStart, withinABlock);
}

TEST (HostOffline, ALearntControllerSoundsAtItsSampleInEveryRun)
{
    // Controller 11 moves the Space (bound so in a new instance) from its middle to the top.
    Script script;
    script.midiAt = [] (juce::MidiBuffer& midi, int block)
    {
        if (block == eventBlock)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 11, 127), eventSample - eventBlockStart);
    };
    expectAtItsSampleInEveryRun (script, "controller 11", eventBlockStart, withinABlock);
}

TEST (HostOffline, AWeekChosenByAutomationSoundsFromItsBlockInEveryRun)
{
    // The host automates the week ("Sky", 30 weeks) for the event's block: it sounds from that block's first sample.
    Script script;
    script.beforeBlock = [] (juce::AudioPluginInstance& instance, int block)
    {
        if (block != eventBlock)
            return;
        auto* week = parameterNamed (instance, "Sky");
        ASSERT_NE (week, nullptr);
        week->setValue (17.0f / 29.0f);
    };
    expectAtItsSampleInEveryRun (script, "the week's automation", eventBlockStart, eventBlockStart + offlineBlockSize);
}

TEST (HostOffline, AStateRestoredBetweenBlocksPlaysItsWeekFromTheNextBlockInEveryRun)
{
    // A project that differs from a new instance in its week alone, saved by an instance of its own. Its sound then
    // changes only once its week plays: a week loaded late changes it late.
    juce::MemoryBlock state;
    {
        juce::AudioPluginFormatManager formats;
        juce::String error;
        auto source = torvikhost::preparedInstance (formats, error);
        ASSERT_NE (source, nullptr) << error;
        auto* week = parameterNamed (*source, "Sky");
        ASSERT_NE (week, nullptr);
        week->setValueNotifyingHost (17.0f / 29.0f);
        source->getStateInformation (state);
        source->releaseResources();
    }

    Script script;
    script.beforeBlock = [&state] (juce::AudioPluginInstance& instance, int block)
    {
        if (block == eventBlock)
            instance.setStateInformation (state.getData(), (int) state.getSize());
    };
    expectAtItsSampleInEveryRun (script, "the restored state", eventBlockStart, eventBlockStart + offlineBlockSize);
}
