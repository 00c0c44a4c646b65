// Voices run their fronts eight side by side when they can; the synth must give the same bits, and leave every voice
// in the same state, as when each front runs sample by sample.
#include "engine/CpuPaths.h"
#include "engine/Synth.h"
#include "engine/VoiceFronts.h"
#include "engine/VoiceSample.h"
#include "support/Bits.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace sorvane::engine
{
namespace
{
using torvik::testing::sameBits;

struct Scene
{
    const char* name;
    bool transit = false;
    bool temperament = false;
    bool scala = false;
    float wander = 0.0f;
    float velocityToTone = 0.0f;
    float glideSeconds = 0.0f;
    float takeLevel = 0.0f; ///< with no take loaded: the reads give 0 but the fade and gate move
    int notes = 8;
    bool mpe = false; ///< each note on its own channel, with its own moving bend
    int takeChannels = 0; ///< a take of one or two channels (0: none)
};

std::shared_ptr<ostvel::VoiceSample> makeTake (int channels)
{
    if (channels < 1)
        return {};
    juce::AudioBuffer<float> audio (channels, 24000);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < channels; ++c)
            audio.setSample (c, i, 0.5f * std::sin (0.031f * (float) i * (float) (c + 1)) * std::cos (0.0007f * (float) i));
    return ostvel::VoiceSample::create (audio, 44100.0, "fronts");
}

Voicing sceneVoicing (int block, const Scene& scene)
{
    Voicing v;
    v.drive = 0.3f;
    v.resonance = 0.6f;
    v.body = 0.4f;
    v.noiseLevel = 0.15f;
    v.ringLevel = 0.3f;
    v.pairLevel = block % 9 == 4 ? 0.0f : 0.5f; // the ring and noise switches move too
    v.takeLevel = scene.takeLevel;
    v.cutoff = 700.0f + 50.0f * (float) (block % 25);
    v.filterEnv = 0.6f;
    v.attack = block % 2 == 0 ? 0.004f : 0.006f;
    v.decay = 0.08f;
    v.sustain = 0.5f;
    v.release = 0.01f + 0.002f * (float) (block % 5); // short, so voices fall idle inside stretches
    v.driftCutoff = 0.3f;
    v.driftPitch = 0.4f;
    v.driftFrame = 0.2f;
    v.swellCutoff = 0.2f;
    v.swellLevel = 0.3f;
    v.driftRate = 4.0f;
    v.swellRate = 6.0f;
    v.keyTrack = 0.5f;
    v.waveFrame = 0.1f * (float) (block % 11);
    v.pairFrame = 0.9f - 0.05f * (float) (block % 13);
    v.waveDetune = 7.0f;
    v.pairDetune = -12.0f;
    v.pairInterval = block % 50 < 25 ? 7.0f : 12.0f;
    return v;
}

void prepareSynth (Synth& s, const Scene& scene, bool fronts, const ostvel::VoiceSample* take)
{
    s.prepare (48000.0, &sharedWaves()[3]);
    s.mono = false;
    s.mpe = scene.mpe;
    s.sideBySideFronts = fronts;
    s.wander = scene.wander;
    s.glideSeconds = scene.glideSeconds;
    if (scene.transit)
        s.setTransitWaves (&sharedWaves()[2], &sharedWaves()[7], 0.4f);
    if (scene.temperament)
    {
        for (int i = 0; i < 12; ++i)
            s.temperamentOffsets[(size_t) i] = 0.03f * (float) ((i * 5) % 7) - 0.1f;
        s.temperamentRoot = 2;
        s.temperamentOn = true;
    }
    if (scene.scala)
    {
        const float cents[] { 204.0f, 386.0f, 498.0f, 702.0f, 884.0f, 1088.0f, 1200.0f };
        mapScala (cents, 7, 0, s.scalaNotes);
        s.scalaOn = true;
    }
    for (auto& v : s.voices)
        v.velocityToTone = scene.velocityToTone;
    s.setTake (take);
}

/** Every field of a voice that the front moves, compared bit for bit. */
void expectSameVoice (const Voice& a, const Voice& b, int k)
{
    SCOPED_TRACE (::testing::Message() << "voice " << k);
    EXPECT_EQ (a.stage, b.stage);
    const float af[] { a.level, a.rightOut, a.wavePhase, a.pairPhase, a.waveFreq, a.pairFreq, a.wanderState,
                       a.takeFadeGain, a.takeGate, a.reader.rightOut, a.pitch };
    const float bf[] { b.level, b.rightOut, b.wavePhase, b.pairPhase, b.waveFreq, b.pairFreq, b.wanderState,
                       b.takeFadeGain, b.takeGate, b.reader.rightOut, b.pitch };
    for (size_t i = 0; i < std::size (af); ++i)
        EXPECT_TRUE (sameBits (af[i], bf[i])) << "field " << i << ": " << af[i] << " against " << bf[i];
    EXPECT_EQ (a.waveMip, b.waveMip);
    EXPECT_EQ (a.pairMip, b.pairMip);
    EXPECT_EQ (a.seed, b.seed);
    EXPECT_EQ (a.noiseState, b.noiseState);
    EXPECT_EQ (std::memcmp (&a.waveEnergy, &b.waveEnergy, sizeof (double)), 0);
    EXPECT_EQ (std::memcmp (&a.pairEnergy, &b.pairEnergy, sizeof (double)), 0);
    EXPECT_EQ (std::memcmp (&a.takeEnergy, &b.takeEnergy, sizeof (double)), 0);
}

/** Renders a scene with the fronts side by side and sample by sample; returns how many blocks had a group. */
int compareScene (const Scene& scene)
{
    const juce::ScopedNoDenormals noDenormals;
    auto wide = std::make_unique<Synth>();
    auto single = std::make_unique<Synth>();
    const auto take = makeTake (scene.takeChannels);
    prepareSynth (*wide, scene, true, take.get());
    prepareSynth (*single, scene, false, take.get());

    juce::AudioBuffer<float> wideOut (2, 300), singleOut (2, 300);
    auto differing = 0, blocksWithGroups = 0;
    auto loudest = 0.0f;
    for (int block = 0; block < 240; ++block)
    {
        for (auto* s : { wide.get(), single.get() })
        {
            // Chords come and go between blocks; the bend moves the pitch enough to change mip levels.
            if (block % 30 == 0)
                for (int n = 0; n < scene.notes; ++n)
                {
                    s->currentChannel = 1 + n % 15;
                    s->noteOn (30 + 5 * n + block % 7, 0.3f + 0.03f * (float) n);
                }
            for (int c = 1; c < 16; ++c)
                s->channelBends[(size_t) c] = 0.02f * std::sin (0.05f * (float) (block * c));
            if (block % 30 == 12)
                s->noteOff (30 + 5 + (block - 12) % 7); // the chord's second note
            if (block % 30 == 20)
                s->releaseAll();
            s->bendTarget = std::sin (0.07f * (float) block);
        }

        const auto members = VoiceFronts::members (wide->voices);
        for (const auto m : members)
            if (m != 0)
            {
                ++blocksWithGroups;
                break;
            }

        const auto count = 1 + (block * 41) % 300;
        const auto target = sceneVoicing (block, scene);
        wideOut.clear();
        singleOut.clear();
        wide->render (wideOut, 0, count, target);
        single->render (singleOut, 0, count, target);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < count; ++i)
            {
                differing += sameBits (wideOut.getSample (c, i), singleOut.getSample (c, i)) ? 0 : 1;
                loudest = std::max (loudest, std::abs (singleOut.getSample (c, i)));
            }
    }
    EXPECT_EQ (differing, 0);
    EXPECT_GT (loudest, 0.02f);
    for (int k = 0; k < numVoices; ++k)
    {
        expectSameVoice (wide->voices[(size_t) k], single->voices[(size_t) k], k);
        EXPECT_TRUE (sameBits (wide->voiceMpeBend[(size_t) k], single->voiceMpeBend[(size_t) k])) << "voice " << k;
    }
    return blocksWithGroups;
}

const Scene scenes[] {
    { "one wave, eight notes" },
    { "Transit, temperament, wander and velocity to tone", true, true, false, 0.7f, 0.8f },
    { "Scala, a take level with no take, every voice", false, false, true, 0.3f, 0.0f, 0.0f, 0.6f, 24 },
    { "glide: voices join once their glide ends", true, false, false, 0.0f, 0.5f, 0.02f, 0.0f, 12 },
    { "MPE: every voice with a bend of its own", true, false, false, 0.4f, 0.0f, 0.0f, 0.0f, 20, true },
    { "a stereo take, MPE", false, false, false, 0.0f, 0.0f, 0.0f, 0.7f, 16, true, 2 },
    { "a mono take, temperament, glide", true, true, false, 0.2f, 0.3f, 0.01f, 0.5f, 10, false, 1 },
};

TEST (VoiceFronts, SideBySideGivesTheBitsAndStatesOfOneByOne)
{
    if (! useAvx2Paths())
        GTEST_SKIP() << "this processor has no AVX2: every voice runs alone";

    for (const auto& scene : scenes)
    {
        SCOPED_TRACE (scene.name);
        // The comparison means nothing unless groups ran.
        EXPECT_GT (compareScene (scene), 20);
    }
}

TEST (VoiceFronts, WithoutAvx2EveryVoiceRunsAlone)
{
    Synth s;
    s.prepare (48000.0, &sharedWaves()[3]);
    s.mono = false;
    for (int n = 0; n < 24; ++n)
        s.noteOn (30 + n, 0.8f);
    allowAvx2Paths (false);
    for (const auto m : VoiceFronts::members (s.voices))
        EXPECT_EQ (m, 0u);
    allowAvx2Paths (true);
}

TEST (VoiceFronts, GroupsTakeOnlyVoicesTheyCanRun)
{
    if (! useAvx2Paths())
        GTEST_SKIP() << "this processor has no AVX2: every voice runs alone";

    Synth s;
    s.prepare (48000.0, &sharedWaves()[3]);
    s.mono = false;
    for (int n = 0; n < 8; ++n)
        s.noteOn (48 + n, 0.8f);
    // The voice order fills voices 8 .. 15 first: one full group.
    auto members = VoiceFronts::members (s.voices);
    EXPECT_EQ (members[0], 0u);
    EXPECT_EQ (members[1], 0xffu);
    EXPECT_EQ (members[2], 0u);

    // A glide, or another take than the group's first voice has, keeps a voice out; one voice alone runs on its own.
    s.voices[9].glideSlope = 0.01f;
    s.voices[12].take = reinterpret_cast<const ostvel::VoiceSample*> (&s); // only compared here
    members = VoiceFronts::members (s.voices);
    EXPECT_EQ (members[1], 0xffu & ~(1u << 1) & ~(1u << 4));
    for (int k = 9; k < 16; ++k)
        s.voices[(size_t) k].stage = idle;
    EXPECT_EQ (VoiceFronts::members (s.voices)[1], 0u);
    s.voices[12].take = nullptr;

    // A voice reading another wave than the group's first stays out.
    s.voices[10].stage = decay;
    s.voices[11].stage = decay;
    s.voices[11].wave = &sharedWaves()[5];
    EXPECT_EQ (VoiceFronts::members (s.voices)[1], (1u << 0) | (1u << 2));
    s.voices[13].stage = sustain;
    EXPECT_EQ (VoiceFronts::members (s.voices)[1], (1u << 0) | (1u << 2) | (1u << 5));
}
} // namespace
} // namespace sorvane::engine
