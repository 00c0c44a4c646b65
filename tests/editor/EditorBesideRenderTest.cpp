#include "editor/SorvaneEditor.h"
#include "plugin/SorvaneProcessor.h"
#include "editor/EditorFixture.h"
#include "support/ProcessorHarness.h"
#include "support/TakeFixtures.h"
#include "support/WatchedBlocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <thread>

namespace sorvane
{
namespace
{
using namespace torvik::testing;

/** One block of a busy MPE phrase: notes walking up and down the member channels (about twenty held), with
    per-note bends, pressure and slide on every channel and the mod wheel on the master channel. */
void fillPhraseBlock (juce::MidiBuffer& midi, int b, int blockSize)
{
    midi.clear();
    const auto on = 30 + (b * 7 + 11) % 60;
    const auto off = 30 + ((b - 10) * 7 + 11) % 60;
    midi.addEvent (juce::MidiMessage::noteOn (2 + ((b + 15) % 15), on, (juce::uint8) (60 + b % 60)),
                   (b * 37) % blockSize);
    if (b >= 10)
        midi.addEvent (juce::MidiMessage::noteOff (2 + ((b + 5) % 15), off), (b * 53) % blockSize);
    for (int c = 2; c <= 16; ++c)
    {
        midi.addEvent (juce::MidiMessage::pitchWheel (c, 8192 + (int) (2500.0 * std::sin (0.05 * b + c))),
                       (c * 31) % blockSize);
        midi.addEvent (juce::MidiMessage::channelPressureChange (c, (b + c) % 128), (c * 17) % blockSize);
        midi.addEvent (juce::MidiMessage::controllerEvent (c, 74, (b * 3 + c) % 128), (c * 13) % blockSize);
    }
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, b % 128), blockSize / 2);
}

/** One knob gesture through the parameter, as the content's knobs and a host's automation make them. */
void knobGesture (SorvaneProcessor& p, const char* id, float normalised)
{
    auto* parameter = p.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

/** The editor at work on the message thread (its timer, page switches, knob gestures, a patch change, a state save
    and restore, a take load) while the audio thread renders a busy MPE phrase on the same processor, as a host runs
    them. Run under ThreadSanitizer this finds the races between the two; in every build the audio thread must
    neither allocate nor free after its first block and its output must stay finite. */
TEST (EditorBesideRender, TheEditorAtWorkNeverDisturbsTheAudioThread)
{
    EditorFixture f;
    auto& p = *f.processor;

    FakePlayHead head;
    head.bpm = 124.0;
    head.ppq = 0.0;
    head.playing = true;
    p.setPlayHead (&head);
    constexpr int blockSize = 256;
    p.setRateAndBufferSizeDetails (48000.0, blockSize);
    p.prepareToPlay (48000.0, blockSize);
    for (const auto& [id, value] : std::map<juce::String, float> {
             { "mono", 0.0f }, { "mpe", 1.0f }, { "sampleLevel", 1.0f }, { "fileSync", 1.0f }, { "space", 0.8f },
             { "shimmer", 0.6f }, { "moonOn", 1.0f }, { "mutePair", 0.0f } })
        setParameter (p, id, value);

    const auto folder = torvik::testing::makeScratchFolder ("editor-beside-render");
    const auto takeFile = folder.getChildFile ("take.wav");
    ASSERT_TRUE (torvik::testing::writeAudioFile (takeFile, torvik::testing::makeSaw (110.0, 1.5, 48000.0), 48000.0));

    auto& content = f.open (0.8, true);
    ASSERT_GT (p.getNumPrograms(), 2);

    std::atomic<bool> stop { false };
    std::atomic<int> blocksDone { 0 };
    WatchedBlocks blocks;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (16384);
        for (int b = 0; ! stop.load(); ++b)
        {
            fillPhraseBlock (midi, b, blockSize);
            blocks.render (p, buffer, midi);
            head.ppq = *head.ppq + blockSize / 48000.0 * 124.0 / 60.0;
            blocksDone.fetch_add (1);
            // Roughly at the pace of a real device, so that the message thread gets its share.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    constexpr std::array<int, 5> pages { SorvaneContent::oscMixer, SorvaneContent::sky, SorvaneContent::texture,
                                         SorvaneContent::patches, SorvaneContent::midi };
    juce::MemoryBlock saved;
    bool takeLoaded = false;

    for (int tick = 0; tick < 40; ++tick)
    {
        // A little over one tick of the editor's 8 Hz timer.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (130);

        if (tick % 3 == 0)
            content.tabClicked (pages[(size_t) (tick / 3) % pages.size()]);

        knobGesture (p, tick % 2 == 0 ? "space" : "shimmer", (float) ((tick * 37) % 100) / 100.0f);

        switch (tick)
        {
            case 5: p.setCurrentProgram (1); break;
            case 12: p.getStateInformation (saved); break;
            case 18: p.setStateInformation (saved.getData(), (int) saved.getSize()); break;
            case 24: takeLoaded = p.loadTakeFile (takeFile); break;
            case 30: p.setCurrentProgram (2); break;
            default: break;
        }
    }

    // The audio thread renders at its own pace: on a slow or instrumented run it may have rendered only a few blocks
    // in the ticks above. The message loop runs on until it has rendered a hundred, and twenty since the last tick
    // (the phrase holds its voices again after the patch change), bounded only against a hang.
    const auto blocksAtLastTick = blocksDone.load();
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 300000u;
    while ((blocksDone.load() <= 100 || blocksDone.load() < blocksAtLastTick + 20)
           && juce::Time::getMillisecondCounter() < giveUpAt)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    stop.store (true);
    audio.join();
    pumpMessages();

    EXPECT_TRUE (takeLoaded);
    EXPECT_NE (p.currentTake(), nullptr);
    EXPECT_EQ (p.getCurrentProgram(), 2);
    EXPECT_GT (blocksDone.load(), 100);
    EXPECT_EQ (content.currentSection(), SorvaneContent::patches); // the last page switched to
    EXPECT_TRUE (blocks.finite);
    EXPECT_GT (p.synth.activeVoices(), 8);
    EXPECT_EQ (blocks.allocations, 0);
    // The take and the patches the editor replaced were released on the message thread.
    EXPECT_EQ (blocks.frees, 0);
    folder.deleteRecursively();
}
} // namespace
} // namespace sorvane
