#include "engine/Synth.h"

#include "engine/Pi.h"
#include "engine/SilentPaths.h"
#include "engine/SineFloat.h"
#include "engine/VoiceFronts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace sorvane::engine
{
Synth::Synth()
{
    monoStack.reserve (128);
    voiceNotes.fill (-1);

    // Where each field of the voicing table lies among the Voicing's floats.
    for (size_t f = 0; f < voicingFields.size(); ++f)
    {
        Voicing probe;
        for (const auto& row : voicingFields)
            probe.*row.field = 0.0f;
        probe.*voicingFields[f].field = 1.0f;
        std::array<float, numVoicingFields> marked;
        std::memcpy (marked.data(), &probe, sizeof probe);
        fieldSlots[f] = (int) (std::find (marked.begin(), marked.end(), 1.0f) - marked.begin());
    }
}

void Synth::prepare (double newSampleRate, const WaveTable* wave0)
{
    // A host that reports no usable rate gets the fallback everywhere, so no coefficient divides by zero.
    const auto rate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 48000.0;
    // The longest grain is 200 ms.
    grainWindows.prepare ((int) std::ceil (0.2 * rate) + 2);
    droneReader.windows = &grainWindows;
    lanes.sampleRate = rate;

    for (int i = 0; i < numVoices; ++i)
    {
        auto& v = voices[(size_t) i];
        v.seed = 12345u + (std::uint32_t) (i + 1) * 2654435761u;
        v.sampleRate = rate;
        v.envRate = rate;
        v.wave = wave0;
        v.ladderLeft.sampleRate = v.ladderRight.sampleRate = rate;
        v.ladderLeft.reset();
        v.ladderRight.reset();
        v.reader.prepare (rate);
        v.reader.windows = &grainWindows;
        v.noiseState = (std::uint32_t) (std::int64_t) rate + 22222u;
        v.wanderCoef = (float) (2.0734511513692637 / std::max (rate, 1.0));
        v.wanderState = 0.0f;
        v.wanderScale = 0.12f / (3.0f * std::max (std::sqrt (v.wanderCoef / 2.0f) / std::sqrt (3.0f), 1.0e-9f));
        v.bodyLeft.prepare (rate, v.seed);
        v.bodyRight.prepare (rate, 99u - v.seed * 1640531535u);
        v.takeFadeStep = (float) (1.0 / (0.02 * std::max (rate, 1.0)));
        v.takeGateStep = (float) (1.0 / (0.03 * std::max (rate, 1.0)));
        v.stage = idle;
        v.level = 0.0f;
    }

    sampleRate = rate;
    driftPhase = 0.0f;
    swellPhase = 0.25f;
    primed = false;
    voiceAges.fill (0);
    voiceNotes.fill (-1);
    forgetHeldNotes(); // the voices fall silent: no later release may return to a note held before
    ageCounter = 0;
    bendTarget = 0.0f;
    bendSmoothed = 0.0f;
    bendCoef = (float) (1.0 - std::exp (-1.0 / (0.005 * rate)));

    droneReader.prepare (rate);
    droneReader.loop = true;
    droneReader.finished = false;
    droneLadderLeft.sampleRate = droneLadderRight.sampleRate = rate;
    droneLadderLeft.reset();
    droneLadderRight.reset();
    droneGateStep = (float) (1.0 / (0.03 * rate));
}

void Synth::render (juce::AudioBuffer<float>& buffer, int start, int count, const Voicing& target) noexcept
{
    if (buffer.getNumChannels() < 2 || count <= 0)
        return;

    auto* outLeft = buffer.getWritePointer (0);
    auto* outRight = buffer.getWritePointer (1);

    if (! primed)
    {
        voicing = target;
        primed = true;
    }

    for (size_t f = 0; f < voicingFields.size(); ++f)
    {
        const auto field = voicingFields[f].field;
        increments[f] = field == &Voicing::pairInterval ? 0.0f : (target.*field - voicing.*field) / (float) count;
    }
    voicing.pairInterval = target.pairInterval;

    if (useSilentPaths() && renderSilence (count))
        return;

    // Constant over the stretch: the pan gains of every voice.
    std::array<float, numVoices> panLeft, panRight;
    for (int k = 0; k < numVoices; ++k)
    {
        // The clamp keeps the square roots real even for a width beyond its range.
        const auto p = (mono && k == 0) ? 0.0f : std::clamp (((float) k * 1.2f / 23.0f - 0.6f) * width, -1.0f, 1.0f);
        panLeft[(size_t) k] = std::sqrt ((1.0f - p) * 0.5f);
        panRight[(size_t) k] = std::sqrt ((1.0f + p) * 0.5f);
    }

    const auto rate = (float) sampleRate;
    constexpr auto twoPiFloat = static_cast<float> (twoPi);
    constexpr auto stretch = FilterLanes::stretch;

    // The voicing ramps as one array of floats, its increments laid out as its fields are, so that the per-sample
    // step is one vector loop instead of a store through each field's member pointer (the same additions).
    std::array<float, numVoicingFields> fields, step;
    std::memcpy (fields.data(), &voicing, sizeof voicing);
    for (size_t f = 0; f < voicingFields.size(); ++f)
        step[(size_t) fieldSlots[f]] = increments[f];

    // With MPE each voice's own bend target, as the sample-by-sample path works it out (the channels' bends hold
    // through a render).
    std::array<float, numVoices> ownBendTargets {};
    if (mpe)
        for (int k = 0; k < numVoices; ++k)
        {
            const auto c = voiceChannels[(size_t) k];
            ownBendTargets[(size_t) k] = c < 1 ? 0.0f : channelBends[(size_t) c] * mpeBendRange;
        }
    const VoiceFronts::OwnBends ownBends { voiceMpeBend.data(), ownBendTargets.data(), bendCoef };

    // The render goes in stretches: the shared modulation of every sample first, then each voice through the
    // stretch up to its filters, then the filters of all voices side by side, then the mix in voice order.
    for (int done = 0; done < count; done += stretch)
    {
        const auto length = std::min (stretch, count - done);

        for (int j = 0; j < length; ++j)
        {
            for (size_t f = 0; f < fields.size(); ++f)
                fields[f] += step[f];
            auto& ramped = stretchVoicings[(size_t) j];
            std::memcpy (static_cast<void*> (&ramped), fields.data(), sizeof ramped);

            const auto driftLfo = sinFloat (twoPiFloat * driftPhase);
            const auto swellLfo = sinFloat (twoPiFloat * swellPhase);
            bendSmoothed += (bendTarget * bendRange - bendSmoothed) * bendCoef;

            auto& context = stretchContexts[(size_t) j];
            context = VoiceContext {};
            context.driftLfo = driftLfo;
            context.swellLfo = swellLfo;
            context.bend = bendSmoothed;
            context.wander = wander;
            context.temperament = temperamentOn ? temperamentOffsets.data() : nullptr;
            context.temperamentRoot = temperamentRoot;
            context.scala = scalaOn ? scalaNotes.data() : nullptr;
            context.pitchRatio = exp2Float ((ramped.driftPitch * driftLfo + bendSmoothed) / 12.0f);
            // The detune and the pair interval seldom move: their exp2 is kept while the argument holds.
            context.detuneRatio = detuneExp2 (ramped.waveDetune / 1200.0f);
            context.pairRatio = pairExp2 ((ramped.pairDetune / 100.0f + ramped.pairInterval) / 12.0f);
            context.envelope = &stretchEnvelopes[(size_t) j];

            lanes.drive[j] = ramped.drive;
            lanes.feedback[j] = LadderFilter::feedbackFor (ramped.resonance);
            lanes.body[j] = ramped.body;

            driftPhase += ramped.driftRate / rate;
            if (driftPhase >= 1.0f)
                driftPhase -= 1.0f;
            swellPhase += ramped.swellRate / rate;
            if (swellPhase >= 1.0f)
                swellPhase -= 1.0f;
        }

        lanes.active.fill (false);
        // Voices that can run their fronts side by side do so after this loop.
        const auto groupMembers = sideBySideFronts ? VoiceFronts::members (voices)
                                                   : std::array<std::uint32_t, VoiceFronts::groups> {};
        for (int k = 0; k < numVoices; ++k)
        {
            auto& voice = voices[(size_t) k];
            auto& entered = voiceEntered[(size_t) k];
            // A voice idle at the start stays idle through the stretch (notes start between renders): once a
            // stretch has cleared all its run marks it costs nothing.
            if (voice.stage == idle && entered == 0)
                continue;
            entered = 0;
            for (int j = 0; j < stretch; ++j)
                lanes.runs[0][j][k] = lanes.runs[1][j][k] = 0;
            if ((groupMembers[(size_t) (k / VoiceFronts::width)] & (1u << (k % VoiceFronts::width))) != 0)
                continue;
            for (int j = 0; j < length; ++j)
            {
                if (voice.stage == idle)
                    continue;
                entered |= std::uint64_t (1) << j;

                const auto* voiceContext = &stretchContexts[(size_t) j];
                VoiceContext own;
                if (mpe)
                {
                    const auto c = voiceChannels[(size_t) k];
                    const auto bendTo = c < 1 ? 0.0f : channelBends[(size_t) c] * mpeBendRange;
                    voiceMpeBend[(size_t) k] += (bendTo - voiceMpeBend[(size_t) k]) * bendCoef;
                    own = *voiceContext;
                    own.bend = own.bend + voiceMpeBend[(size_t) k];
                    own.pitchRatio = 0.0f; // the voice's own bend: it works the ratio out itself
                    voiceContext = &own;
                }

                VoiceSource in;
                if (! voice.source (stretchVoicings[(size_t) j], *voiceContext, in))
                    continue;

                lanes.input[0][j][k] = in.left;
                lanes.input[1][j][k] = in.right;
                lanes.cutoff[j][k] = in.cutoff;
                lanes.amplitude[j][k] = in.amplitude;
                lanes.runs[0][j][k] = -1;
                lanes.runs[1][j][k] = in.stereo ? -1 : 0;
                lanes.active[(size_t) (k / 4)] = true;
                if (in.stereo)
                    lanes.active[(size_t) (6 + k / 4)] = true;
            }
        }

        for (int g = 0; g < VoiceFronts::groups; ++g)
            VoiceFronts::run (voices, g, groupMembers[(size_t) g], stretchVoicings.data(), stretchContexts.data(),
                              length, lanes, voiceEntered.data(), mpe ? &ownBends : nullptr);

        lanes.gather (voices);
        lanes.run (length);
        lanes.scatter (voices);

        // The voices that sounded anywhere in the stretch, in voice order: the mix visits only these.
        std::array<int, numVoices> entered;
        auto enteredCount = 0;
        for (int k = 0; k < numVoices; ++k)
            if (voiceEntered[(size_t) k] != 0)
                entered[(size_t) enteredCount++] = k;

        for (int j = 0; j < length; ++j)
        {
            const auto& v = stretchVoicings[(size_t) j];
            float leftSum = 0.0f, rightSum = 0.0f;
            for (int a = 0; a < enteredCount; ++a)
            {
                const auto k = entered[(size_t) a];
                if ((voiceEntered[(size_t) k] & (std::uint64_t (1) << j)) == 0)
                    continue;

                // A path that did not run gives 0; a mono take's right path is its left one.
                auto l = lanes.output[0][j][k];
                auto r = lanes.runs[1][j][k] != 0 ? lanes.output[1][j][k] : l;
                if (newVoiceGainOn && voiceAges[(size_t) k] > newVoiceStamp)
                {
                    l *= newVoiceGain;
                    r *= newVoiceGain;
                }

                leftSum += panLeft[(size_t) k] * l;
                rightSum += panRight[(size_t) k] * r;
            }

            if (droneOn)
                droneGate = std::min (droneGate + droneGateStep, 1.0f);
            else if (droneGate > 0.0f)
                droneGate = std::max (droneGate - droneGateStep, 0.0f);

            if (droneTake != nullptr && droneGate > 0.0f)
            {
                const auto m = v.takeGain * v.takeLevel * droneGate * 0.56f;
                const auto dl = droneReader.next (droneTake);
                const auto dr = droneTake->audio.getNumChannels() > 1 ? droneReader.rightOut : dl;
                const auto left = droneLadderLeft.process (dl * m, v.cutoff, v.resonance);
                const auto right = droneLadderRight.process (dr * m, v.cutoff, v.resonance);
                droneEnergy += (double) (dl * m * v.gain) * (double) (dl * m * v.gain);
                leftSum += left * v.gain * 0.70710677f;
                rightSum += right * v.gain * 0.70710677f;
            }

            outLeft[start + done + j] += 0.22f * leftSum;
            outRight[start + done + j] += 0.22f * rightSum;
        }

        // rightOut keeps the right sample of the last render, as Voice::render leaves it.
        for (int a = 0; a < enteredCount; ++a)
        {
            const auto k = entered[(size_t) a];
            if (voiceEntered[(size_t) k] & (std::uint64_t (1) << (length - 1)))
                voices[(size_t) k].rightOut = lanes.runs[1][length - 1][k] != 0 ? lanes.output[1][length - 1][k]
                                                                                 : lanes.output[0][length - 1][k];
        }
    }

    std::memcpy (static_cast<void*> (&voicing), fields.data(), sizeof voicing);
}

bool Synth::renderSilence (int count) noexcept
{
    if (droneOn || droneGate > 0.0f)
        return false;
    for (size_t k = 0; k < voices.size(); ++k)
        if (voices[k].stage != idle || voiceEntered[k] != 0)
            return false;

    // No voice sounds and none left marks in the lanes: the full render would add exact zeros and run no filter
    // path. Only the shared state moves on, sample by sample with the same operations: the voicing ramp, the
    // global bend and the two voice LFO phases.
    std::array<float, numVoicingFields> fields;
    std::memcpy (fields.data(), &voicing, sizeof voicing);
    constexpr auto driftRate = offsetof (Voicing, driftRate) / sizeof (float);
    constexpr auto swellRate = offsetof (Voicing, swellRate) / sizeof (float);
    const auto rate = (float) sampleRate;
    const auto bendTo = bendTarget * bendRange;

    for (int j = 0; j < count; ++j)
    {
        for (size_t f = 0; f < fields.size(); ++f)
            fields[f] += increments[f];

        bendSmoothed += (bendTo - bendSmoothed) * bendCoef;

        driftPhase += fields[driftRate] / rate;
        if (driftPhase >= 1.0f)
            driftPhase -= 1.0f;
        swellPhase += fields[swellRate] / rate;
        if (swellPhase >= 1.0f)
            swellPhase -= 1.0f;
    }

    static_assert (std::is_trivially_copyable_v<Voicing> && sizeof (Voicing) == sizeof (float) * std::tuple_size_v<decltype (fields)>);
    std::memcpy (static_cast<void*> (&voicing), fields.data(), sizeof voicing);
    return true;
}

void Synth::setGrainMs (float milliseconds) noexcept
{
    const auto ms = std::clamp (milliseconds, 20.0f, 200.0f);
    const auto apply = [ms] (TakeReader& reader)
    {
        // Smaller changes are ignored so that a modulated grain does not keep moving every reader.
        if (std::abs (reader.grainMs - ms) >= 0.01f)
        {
            reader.grainMs = ms;
            reader.grainLength = (float) (ms * 0.001 * reader.sampleRate);
        }
    };
    for (auto& v : voices)
        apply (v.reader);
    apply (droneReader);
}

void Synth::setTransitWaves (const WaveTable* a, const WaveTable* b, float mix) noexcept
{
    for (auto& v : voices)
    {
        v.transitA = a;
        v.transitB = b;
        v.transitMix = mix;
    }
}

void Synth::assignChannel (int v) noexcept
{
    voiceChannels[(size_t) v] = currentChannel;
    voiceMpeBend[(size_t) v] = currentChannel < 1 ? 0.0f : channelBends[(size_t) currentChannel] * mpeBendRange;
}

void Synth::updateDroneRatio() noexcept
{
    droneRatio = droneNote < 0 ? 0.0f : std::exp2 (((float) (droneNote - rootNote) + sampleTune) / 12.0f);
    droneReader.ratio = droneRatio;
}

void Synth::engageDrone() noexcept
{
    droneNote = lastNote;
    updateDroneRatio();
    droneReader.reset();
    droneReader.loop = true;
    droneReader.finished = false;
    droneLadderLeft.reset();
    droneLadderRight.reset();
    droneOn = true;
    for (auto& v : voices)
        v.takeGateClosing = true;
}

void Synth::releaseDrone() noexcept
{
    droneOn = false;
    for (auto& v : voices)
        v.takeGateClosing = false;
}

void Synth::setTake (const ostvel::VoiceSample* take) noexcept
{
    for (auto& v : voices)
        v.take = take;
    droneTake = take;
}

int Synth::activeVoices() const noexcept
{
    return (int) std::count_if (voices.begin(), voices.end(), [] (const Voice& v) { return v.stage != idle; });
}

void mapScala (const float* cents, int count, int root, std::array<float, 128>& notes) noexcept
{
    if (count < 1)
    {
        notes.fill (0.0f);
        return;
    }

    const auto n = std::min (count, 128);
    const auto degreeCents = [cents] (int j) { return j == 0 ? 0.0f : cents[j - 1]; };
    const auto period = degreeCents (n);
    const auto firstNote = 60 + ((root % 12) + 12) % 12;

    for (int i = 0; i < 128; ++i)
    {
        const auto t = i - firstNote;
        const auto p = (t >= 0 ? t : t - n + 1) / n; // rounded toward minus infinity
        const auto d = t - p * n;
        notes[(size_t) i] = (degreeCents (d) + (float) p * period) / 100.0f - (float) t;
    }
}
} // namespace sorvane::engine
