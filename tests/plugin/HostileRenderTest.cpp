#include "plugin/SorvaneProcessor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace sorvane
{
namespace
{
using namespace torvik::testing;

/** The loudest sample the output may hold. Full-level chords with every stage driven lie far below; a runaway
    feedback path or a blown-up filter lies far above. */
constexpr float maximumPeak = 64.0f;

/** The block sizes a host may hand over, many of them odd; 0 is the flush call some hosts make. */
constexpr int blockSizes[] = { 0, 1, 2, 3, 7, 17, 31, 64, 100, 127, 256, 333, 441, 511, 512, 777, 1000, 1024, 1531 };
constexpr int maximumBlock = 2048;

struct HostileRun
{
    double rate;
    unsigned seed;
    double seconds;
};

/** A host that automates every parameter at random, sends every kind of MIDI the plug-in takes (MPE, pressure,
    program changes, controllers), changes tempo, jumps the transport and varies its block size. */
class HostileHost
{
public:
    HostileHost (SorvaneProcessor& p, unsigned seed) : processor (p), random (seed) {}

    /** Fills midi with the events of the next block of n samples and moves the host's own state on. */
    void nextBlock (juce::MidiBuffer& midi, int n)
    {
        automate();
        moveTransport (n);

        const auto events = chance (0.3) ? pick (0, 12) : 0;
        for (int e = 0; e < events && n > 0; ++e)
            midi.addEvent (randomMessage(), pick (0, n - 1));
    }

    FakePlayHead playHead;

private:
    bool chance (double p) { return std::uniform_real_distribution<double> (0.0, 1.0) (random) < p; }
    int pick (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); }
    float unit() { return std::uniform_real_distribution<float> (0.0f, 1.0f) (random); }

    void automate()
    {
        const auto& list = processor.getParameters();
        if (chance (0.002))
        {
            // Now and then a whole new patch at once, ends of the ranges included.
            for (auto* parameter : list)
                parameter->setValueNotifyingHost (chance (0.3) ? (float) pick (0, 1) : unit());
            return;
        }

        const auto moves = chance (0.5) ? pick (1, 6) : 0;
        for (int m = 0; m < moves; ++m)
        {
            auto* parameter = list[pick (0, list.size() - 1)];
            // The audio switches stay off most of the time: with them held on the instrument mostly waits.
            const auto value = chance (0.15) ? (float) pick (0, 1) : unit();
            parameter->setValueNotifyingHost (value);
        }
    }

    void moveTransport (int n)
    {
        if (chance (0.01))
            playHead.bpm = chance (0.05) ? 0.0 : std::uniform_real_distribution<double> (20.0, 400.0) (random);
        if (chance (0.005))
            playHead.bpm.reset();
        if (chance (0.01))
            playHead.playing = ! playHead.playing;
        if (chance (0.005))
            playHead.reportsPosition = ! playHead.reportsPosition;
        if (chance (0.005))
            playHead.signature = juce::AudioPlayHead::TimeSignature { pick (1, 13), 1 << pick (0, 4) };
        if (chance (0.01))
            playHead.ppq = std::uniform_real_distribution<double> (-8.0, 10000.0) (random); // loop or locate
        else if (playHead.playing && playHead.ppq && playHead.bpm)
            *playHead.ppq += n / rate * *playHead.bpm / 60.0;
        if (! playHead.ppq)
            playHead.ppq = 0.0;
    }

    juce::MidiMessage randomMessage()
    {
        const auto channel = chance (0.6) ? pick (2, 16) : 1;
        const auto note = chance (0.8) ? pick (24, 100) : pick (0, 127);
        switch (pick (0, 13))
        {
            case 0:
            case 1:
            case 2:
                return juce::MidiMessage::noteOn (channel, note, (juce::uint8) pick (0, 127));
            case 3:
            case 4:
                return juce::MidiMessage::noteOff (channel, note, (juce::uint8) pick (0, 127));
            case 5:
                return juce::MidiMessage::pitchWheel (channel, pick (0, 16383));
            case 6:
                return juce::MidiMessage::channelPressureChange (channel, pick (0, 127));
            case 7:
                return juce::MidiMessage::aftertouchChange (channel, note, pick (0, 127));
            case 8:
                // MPE timbre.
                return juce::MidiMessage::controllerEvent (channel, 74, pick (0, 127));
            case 9:
            {
                static constexpr int common[] = { 0, 1, 2, 7, 10, 11, 32, 64, 65, 66, 67, 120, 121, 123 };
                const auto cc = chance (0.5) ? common[pick (0, 13)] : pick (0, 127);
                return juce::MidiMessage::controllerEvent (channel, cc, pick (0, 127));
            }
            case 10:
                return juce::MidiMessage::programChange (channel, pick (0, 127));
            case 11:
                return juce::MidiMessage::allNotesOff (channel);
            case 12:
            {
                // A zone layout message: RPN 6 on a manager channel.
                const auto manager = chance (0.5) ? 1 : 16;
                return juce::MidiMessage::controllerEvent (manager, chance (0.5) ? 101 : 6, pick (0, 15));
            }
            default:
                return juce::MidiMessage::noteOn (channel, note, (juce::uint8) pick (1, 127));
        }
    }

public:
    double rate = 48000.0;

private:
    SorvaneProcessor& processor;
    std::mt19937 random;
};

class HostileRender : public ::testing::TestWithParam<HostileRun>
{
};

TEST_P (HostileRender, OutputStaysFiniteAndBounded)
{
    const auto run = GetParam();
    SorvaneProcessor processor;
    HostileHost host (processor, run.seed);
    host.rate = run.rate;
    processor.setPlayHead (&host.playHead);
    processor.setRateAndBufferSizeDetails (run.rate, maximumBlock);
    processor.prepareToPlay (run.rate, maximumBlock);

    std::mt19937 sizes (run.seed * 7919u);
    juce::AudioBuffer<float> block (2, maximumBlock);
    juce::MidiBuffer midi;

    const auto total = (juce::int64) (run.rate * run.seconds);
    juce::int64 done = 0;
    int blocks = 0;
    float loudest = 0.0f;

    while (done < total)
    {
        const auto n = blockSizes[std::uniform_int_distribution<int> (0, std::size (blockSizes) - 1) (sizes)];
        block.setSize (2, n, false, false, true);
        midi.clear();
        host.nextBlock (midi, n);

        processor.processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
        {
            const auto* samples = block.getReadPointer (c);
            for (int i = 0; i < n; ++i)
            {
                ASSERT_TRUE (std::isfinite (samples[i]))
                    << "channel " << c << " sample " << done + i << " after " << blocks << " blocks";
                loudest = std::max (loudest, std::abs (samples[i]));
            }
        }
        ASSERT_LE (loudest, maximumPeak) << "after " << blocks << " blocks";

        // The message thread serves what the audio thread asked for (program changes, weeks, controller moves)
        // now and then, as it would between blocks.
        if (++blocks % 16 == 0)
            processor.handleAsyncUpdate();

        // Hosts prepare again, sometimes at the same rate, while the sound is running.
        if (blocks % 1500 == 0)
            processor.prepareToPlay (run.rate, maximumBlock);

        done += n;
    }

    // The run must have played: silence throughout would prove nothing.
    EXPECT_GT (loudest, 0.01f);
    processor.setPlayHead (nullptr);
}

/** Each parameter in turn holds a value no host may send (whatever set it) for a few blocks while a chord plays, then
    goes back to where it was: the output stays finite throughout, and nothing of the bad value stays behind. */
TEST (HostileValues, ANonFiniteParameterValueLeavesNoTraceInTheOutput)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    constexpr int blockSize = 512;
    SorvaneProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    const auto play = [&] (int blocks, const juce::String& what)
    {
        for (int b = 0; b < blocks; ++b)
        {
            midi.clear();
            if (b == 0)
                for (const auto note : { 48, 55, 64 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            processor.processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (block.getSample (c, i)))
                        return ::testing::AssertionFailure() << what << ": block " << b << ", channel " << c;
        }
        return ::testing::AssertionSuccess();
    };

    for (const auto value : bad)
        for (auto* parameter : processor.getParameters())
        {
            const auto before = parameter->getValue();
            const auto what = parameter->getName (64) + " at " + juce::String (value);
            parameter->setValue (value);
            EXPECT_TRUE (play (4, what + ", held"));
            parameter->setValue (before);
            EXPECT_TRUE (play (12, what + ", then back"));
            midi.clear();
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            processor.processBlock (block, midi);
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (0, i)) && std::isfinite (block.getSample (1, i)))
                    << what << ", the notes let go of";
        }
}

INSTANTIATE_TEST_SUITE_P (Rates,
                          HostileRender,
                          ::testing::Values (HostileRun { 44100.0, 1u, 25.0 },
                                             HostileRun { 44100.0, 2u, 25.0 },
                                             HostileRun { 48000.0, 3u, 25.0 },
                                             HostileRun { 48000.0, 4u, 25.0 },
                                             HostileRun { 96000.0, 5u, 25.0 },
                                             HostileRun { 96000.0, 6u, 25.0 }),
                          [] (const auto& info)
                          { return std::to_string ((int) info.param.rate) + "Hz_seed" + std::to_string (info.param.seed); });
} // namespace
} // namespace sorvane
