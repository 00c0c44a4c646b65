// The synth renders its voices in stretches, their filter paths four voices side by side; a busy scene must give
// what every voice rendered on its own, sample by sample, gives.
#include "engine/CpuPaths.h"
#include "engine/Synth.h"
#include "engine/VoiceSample.h"
#include "support/Bits.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace sorvane::engine
{
namespace
{
using torvik::testing::sameBits;

// One second of sound whose channels differ in pitch and level, so that swapped or merged channels
// would change the output.
std::shared_ptr<ostvel::VoiceSample> stereoTake()
{
    juce::AudioBuffer<float> audio (2, 48000);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const auto t = (float) i / 48000.0f;
        audio.setSample (0, i, 0.4f * std::sin (6.2831853f * 220.0f * t) + 0.1f * std::sin (6.2831853f * 661.0f * t));
        audio.setSample (1, i, 0.3f * std::sin (6.2831853f * 330.0f * t) * std::cos (t));
    }
    return ostvel::VoiceSample::create (audio, 48000.0, "lanes");
}

/** A voicing with drive, resonance, body, take, noise and ring at work, and with everything gliding a little. */
Voicing busyVoicing (int block)
{
    Voicing v;
    // Drive falls to zero in blocks 3, 10, 17 and so on, and body in blocks 1, 6, 11. Since the
    // synth glides to each target, these blocks fade the stage out and the next ones bring it
    // back.
    v.drive = block % 7 == 3 ? 0.0f : 0.3f + 0.01f * (float) (block % 20);
    v.resonance = 0.7f;
    v.body = block % 5 == 1 ? 0.0f : 0.6f;
    v.takeLevel = 0.8f;
    v.noiseLevel = 0.2f;
    v.ringLevel = 0.3f;
    // Cutoff climbs by 40 per block from 800 to 1960 and then drops back to 800, so the filter is
    // moving in nearly every block.
    v.cutoff = 800.0f + 40.0f * (float) (block % 30);
    v.filterEnv = 0.5f;
    v.attack = 0.005f;
    v.decay = 0.2f;
    v.release = 0.05f;
    v.driftCutoff = 0.3f;
    v.swellCutoff = 0.2f;
    v.driftRate = 3.0f;
    v.swellRate = 5.0f;
    v.keyTrack = 0.5f;
    return v;
}

/** The synth's render as it was before the stretches: sample by sample, each voice through Voice::render. */
void renderVoiceByVoice (Synth& s, juce::AudioBuffer<float>& buffer, int count, const Voicing& target)
{
    // The first block starts at its target instead of gliding there: with voicing equal to target,
    // the increments below come out as zero.
    if (! s.primed)
    {
        s.voicing = target;
        s.primed = true;
    }
    for (size_t f = 0; f < voicingFields.size(); ++f)
    {
        const auto field = voicingFields[f].field;
        // Each field moves in equal steps that reach the target on the block's last sample, so
        // count must be at least 1. The pair interval is left out of the glide, because it jumps
        // to its new value at once.
        s.increments[f] = field == &Voicing::pairInterval ? 0.0f : (target.*field - s.voicing.*field) / (float) count;
    }
    s.voicing.pairInterval = target.pairInterval;

    std::array<float, numVoices> panLeft, panRight;
    for (int k = 0; k < numVoices; ++k)
    {
        // Voices spread evenly from -0.6 for voice 0 to 0.6 for voice 23 before width scales them;
        // in mono, voice 0 sits in the centre. The clamp keeps the square roots below from going
        // negative when width is large.
        const auto p = (s.mono && k == 0) ? 0.0f : std::clamp (((float) k * 1.2f / 23.0f - 0.6f) * s.width, -1.0f, 1.0f);
        // Equal-power panning: the squares of the two gains add up to 1. At -0.6 they are about
        // 0.894 and 0.447.
        panLeft[(size_t) k] = std::sqrt ((1.0f - p) * 0.5f);
        panRight[(size_t) k] = std::sqrt ((1.0f + p) * 0.5f);
    }

    const auto rate = (float) s.sampleRate;
    constexpr auto twoPi = 6.28318530717958647692f;
    for (int j = 0; j < count; ++j)
    {
        // The voicing moves before the sample is computed, so the first sample is already one step
        // along and the last one sits on the target.
        for (size_t f = 0; f < voicingFields.size(); ++f)
            s.voicing.*voicingFields[f].field += s.increments[f];

        // Both sines are read before their phases advance further down; swapping the two would
        // shift the modulation by one sample against the synth.
        const auto driftLfo = std::sin (twoPi * s.driftPhase);
        const auto swellLfo = std::sin (twoPi * s.swellPhase);
        s.bendSmoothed += (s.bendTarget * s.bendRange - s.bendSmoothed) * s.bendCoef;

        VoiceContext context;
        context.driftLfo = driftLfo;
        context.swellLfo = swellLfo;
        context.bend = s.bendSmoothed;
        context.wander = s.wander;
        context.pitchRatio = std::exp2 ((s.voicing.driftPitch * driftLfo + s.bendSmoothed) / 12.0f);
        context.detuneRatio = std::exp2 (s.voicing.waveDetune / 1200.0f);
        // Pair detune is in hundredths of a semitone and the interval in semitones: 50 and 7 make
        // 7.5 semitones, a ratio of about 1.542.
        context.pairRatio = std::exp2 ((s.voicing.pairDetune / 100.0f + s.voicing.pairInterval) / 12.0f);

        s.driftPhase += s.voicing.driftRate / rate;
        if (s.driftPhase >= 1.0f)
            s.driftPhase -= 1.0f;
        s.swellPhase += s.voicing.swellRate / rate;
        if (s.swellPhase >= 1.0f)
            s.swellPhase -= 1.0f;

        float leftSum = 0.0f, rightSum = 0.0f;
        for (int k = 0; k < numVoices; ++k)
        {
            auto& voice = s.voices[(size_t) k];
            // An idle voice is passed over entirely, so its own MPE bend also stays where it was.
            if (voice.stage == idle)
                continue;
            auto voiceContext = context;
            if (s.mpe)
            {
                const auto c = s.voiceChannels[(size_t) k];
                // The channel check comes before the lookup: a voice with a channel below 1 bends
                // towards zero and never indexes channelBends.
                const auto bendTo = c < 1 ? 0.0f : s.channelBends[(size_t) c] * s.mpeBendRange;
                s.voiceMpeBend[(size_t) k] += (bendTo - s.voiceMpeBend[(size_t) k]) * s.bendCoef;
                voiceContext.bend = s.bendSmoothed + s.voiceMpeBend[(size_t) k];
                // The shared ratio was worked out without this voice's own bend, so it must not be
                // used here; zero takes its place.
                voiceContext.pitchRatio = 0.0f;
            }
            // The call returns the left sample and leaves the right one in rightOut, which
            // therefore has to be read after it.
            const auto l = voice.render (s.voicing, voiceContext);
            leftSum += panLeft[(size_t) k] * l;
            rightSum += panRight[(size_t) k] * voice.rightOut;
        }
        // The output is added to what the buffer holds, so the caller clears the buffer first.
        buffer.getWritePointer (0)[j] += 0.22f * leftSum;
        buffer.getWritePointer (1)[j] += 0.22f * rightSum;
    }
}

// What a comparison found: the largest gap between the two renders, the peak of the voice-by-voice
// one, and how many samples were compared over both channels.
struct Difference
{
    float largest = 0.0f, loudest = 0.0f;
    long samples = 0;
};

/** Renders the same scene with the synth and voice by voice, in blocks of varied lengths. */
Difference compareRenders (bool stereo, bool mpe)
{
    const juce::ScopedNoDenormals noDenormals;
    // Without stereo there is no take at all, and the synth gets a null pointer. The synth is
    // given only the raw pointer, so this variable must outlive the rendering.
    const auto take = stereo ? stereoTake() : std::shared_ptr<ostvel::VoiceSample> {};

    Synth synth;
    synth.prepare (48000.0, &sharedWaves()[3]);
    synth.mono = false;
    synth.mpe = mpe;
    synth.setTransitWaves (&sharedWaves()[1], &sharedWaves()[6], 0.3f);
    synth.setTake (take.get());
    auto twin = std::make_unique<Synth>();

    juce::AudioBuffer<float> out (2, 300), expected (2, 300);
    Difference d;
    for (int block = 0; block < 400; ++block)
    {
        // Notes come and go between blocks, so that voices start and fall silent inside the stretches.
        if (block % 40 == 0)
            for (int n = 0; n < 17; ++n)
            {
                // Seventeen notes share fifteen channels, so channels 1 and 2 are used twice and
                // end up with the bend of the later note: channel 1 goes from -0.05 to 0.1.
                synth.currentChannel = 1 + n % 15;
                synth.channelBends[(size_t) synth.currentChannel] = 0.01f * (float) n - 0.05f;
                synth.noteOn (40 + 2 * n, 0.5f + 0.02f * (float) n);
            }
        if (block % 40 == 25)
            synth.releaseAll();

        // The long way, on a copy of the synth as it stands before the block.
        *twin = synth;
        // The twin's voices read with no windows set, while the synth's own are left as they are;
        // both ways must give the same sound. Copying afresh for each block also keeps rounding
        // differences from adding up.
        for (auto& voice : twin->voices)
            voice.reader.windows = nullptr;

        // 37 and 300 share no factor, so the first 300 blocks take every length from 1 to 300
        // once, beginning with 1, 38 and 75. Many of them are not multiples of a fixed stretch
        // length.
        const auto count = 1 + (block * 37) % 300;
        const auto target = busyVoicing (block);
        out.clear();
        expected.clear();
        synth.render (out, 0, count, target);
        renderVoiceByVoice (*twin, expected, count, target);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < count; ++i)
            {
                d.largest = std::max (d.largest, std::abs (out.getSample (c, i) - expected.getSample (c, i)));
                d.loudest = std::max (d.loudest, std::abs (expected.getSample (c, i)));
                ++d.samples;
            }
        // Beyond the mixed output, the right sample each sounding voice ended on must match
        // exactly. This catches a difference in a single voice that the tolerance on the sum would
        // let through.
        for (int k = 0; k < numVoices; ++k)
            if (synth.voices[(size_t) k].isSounding())
                EXPECT_EQ (synth.voices[(size_t) k].rightOut, twin->voices[(size_t) k].rightOut);
    }
    return d;
}

TEST (FilterLanes, TheSynthGivesWhatItsVoicesGiveOneByOne)
{
    for (const auto stereo : { true, false })
        for (const auto mpe : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << "stereo take " << stereo << ", mpe " << mpe);
            const auto d = compareRenders (stereo, mpe);
            // Two silent renders would agree perfectly, so the peak has to show that there was
            // something to compare.
            EXPECT_GT (d.loudest, 0.05f); // the scene is heard
            EXPECT_GT (d.samples, 100000);
            // The same operations in the same order: the same bits wherever no fused multiply-add steps in.
            EXPECT_LE (d.largest, 1.0e-6f);
        }
}
TEST (FilterLanes, TheAvx2BuildGivesTheSameBits)
{
    if (! useAvx2Paths())
        GTEST_SKIP() << "this processor has no AVX2";

    const juce::ScopedNoDenormals noDenormals;
    for (const auto stereo : { true, false })
    {
        SCOPED_TRACE (::testing::Message() << "stereo take " << stereo);
        const auto take = stereo ? stereoTake() : std::shared_ptr<ostvel::VoiceSample> {};
        // Unlike the twin above, these synths are never copied from each other. Each keeps its own
        // state for all 200 blocks, so one differing bit can carry on into later blocks.
        Synth plain, wide;
        for (auto* s : { &plain, &wide })
        {
            s->prepare (48000.0, &sharedWaves()[3]);
            s->mono = false;
            s->mpe = true;
            s->setTransitWaves (&sharedWaves()[1], &sharedWaves()[6], 0.3f);
            s->setTake (take.get());
        }

        juce::AudioBuffer<float> plainOut (2, 300), wideOut (2, 300);
        int differing = 0;
        float loudest = 0.0f;
        for (int block = 0; block < 200; ++block)
        {
            for (auto* s : { &plain, &wide })
            {
                if (block % 40 == 0)
                    for (int n = 0; n < 24; ++n)
                    {
                        s->currentChannel = 1 + n % 15;
                        // The block number shifts the bends, so each new round of notes starts
                        // with other values: blocks 0, 40 and 80 add 0, 5 and 3 steps of 0.01.
                        s->channelBends[(size_t) s->currentChannel] = 0.01f * (float) (n + block % 7) - 0.05f;
                        s->noteOn (36 + 2 * n, 0.4f + 0.02f * (float) n);
                    }
                if (block % 40 == 30)
                    s->releaseAll();
            }

            const auto count = 1 + (block * 53) % 300;
            const auto target = busyVoicing (block);
            plainOut.clear();
            wideOut.clear();
            // The switch is shared by both synths, so it has to be set before each render;
            // otherwise both would take the same path and the comparison would prove nothing.
            allowAvx2Paths (false);
            plain.render (plainOut, 0, count, target);
            allowAvx2Paths (true);
            wide.render (wideOut, 0, count, target);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < count; ++i)
                {
                    const auto a = plainOut.getSample (c, i), b = wideOut.getSample (c, i);
                    differing += sameBits (a, b) ? 0 : 1;
                    loudest = std::max (loudest, std::abs (a));
                }
        }
        EXPECT_GT (loudest, 0.05f);
        // No tolerance here: even a difference in the last bit counts.
        EXPECT_EQ (differing, 0);
    }
    // Leaves the wide paths allowed for the tests that run afterwards.
    allowAvx2Paths (true);
}

} // namespace
} // namespace sorvane::engine
