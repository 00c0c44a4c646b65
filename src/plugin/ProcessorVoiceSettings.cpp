/*
 * Carries the parameter values of the current block into the synth. applyVoiceSettings reads
 * blockParameters and writes the voices, the synth and voiceSettings, handing the parts that need
 * the song timing or a table to updateTransit, updateTuning and updateTakeSync. Transit and the
 * synced take loop keep a phase between calls, so timing and renderRate must be current
 * beforehand, and a second call for the same block would advance a free-running phase twice. Both
 * publish their position in readout.
 */
#include "plugin/SorvaneProcessor.h"

#include "plugin/ChoiceLists.h"

#include "plugin/Temperament.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{
namespace
{

// Floor rounds towards minus infinity, so a position before the song's start still wraps into the
// loop: -0.25 gives 0.75, where truncation would leave it negative.
double fraction (double x) noexcept
{
    return x - std::floor (x);
}
} // namespace

void SorvaneProcessor::applyVoiceSettings() noexcept
{
    const auto& id = renderParameterIndices();
    const auto& p = blockParameters;

    // 1. Velocity response.
    const auto velocityToTone = p.rawValue (id.velocityToTone);
    for (auto& v : synth.voices)
        v.velocityToTone = velocityToTone;
    const auto curve = p.rawValue (id.velocityCurve);
    // The exponent is e^(1.2 * curve): about 0.3 at -1, exactly 1 at 0 and about 3.3 at 1.
    // Clamping does not remove a NaN, hence the separate test that falls back to 1.
    synth.velocityExponent = std::isfinite (curve) ? std::exp (1.2f * std::clamp (curve, -1.0f, 1.0f)) : 1.0f;

    // 2.-3. The wave, and Transit through the chosen waves.
    const auto* wave = &wavetables[(size_t) p.choice (id.wave, 0, engine::numWaves - 1)];
    for (auto& v : synth.voices)
        v.wave = wave;
    updateTransit();

    // 4.-5. Take retrigger and mono.
    synth.fileRetrig = p.isOn (id.fileRetrig);
    const auto mono = p.isOn (id.mono);
    // Reset only when the mode changes: doing this every block would forget the notes gathered
    // since the last one.
    if (mono != synth.mono)
    {
        synth.mono = mono;
        synth.monoStack.clear();
        synth.monoNote = -1;
    }

    // 6. Take root.
    const auto root = p.choice (id.sampleRoot, 0, 127);
    for (auto& v : synth.voices)
    {
        if (v.rootNote != root)
        {
            v.rootNote = root;
            // Equal-tempered semitones to a speed ratio: note 72 over root 60 with no tune gives
            // 2. This and step 13 both use root and tune, so either can change alone.
            v.reader.ratio = std::exp2 ((v.sampleTune + (float) (v.note - root)) / 12.0f);
        }
    }
    if (synth.rootNote != root)
    {
        synth.rootNote = root;
        synth.updateDroneRatio();
    }

    // 7. Glide and wander.
    synth.glideSeconds = p.modulatedValue (id.glide) * 0.001f;
    synth.wander = p.modulatedValue (id.wander);

    // 8.-10. Temperament and Scala.
    updateTuning();

    // 11. Width.
    synth.width = p.modulatedValue (id.width);

    // 12. Take sync and the grain length.
    updateTakeSync();

    // 13. Take tune.
    const auto tune = p.modulatedValue (id.sampleTune);
    for (auto& v : synth.voices)
    {
        // The comparison is with the tune last applied, not last read, so a slow drift adds up
        // until it passes the threshold and is not lost.
        if (std::abs (v.sampleTune - tune) >= 0.0001f)
        {
            v.sampleTune = tune;
            v.reader.ratio = std::exp2 ((tune + (float) (v.note - v.rootNote)) / 12.0f);
        }
    }
    synth.sampleTune = tune;
    synth.updateDroneRatio();

    // 14. Levels and the reads of the later steps.
    auto& s = voiceSettings;
    s.interval = p.choice (id.interval, 0, 4);
    s.pairLevel = p.isOn (id.mutePair) ? 0.0f : p.modulatedValue (id.pair);
    s.waveLevel = p.isOn (id.muteWave) ? 0.0f : p.modulatedValue (id.waveLevel);
    s.noiseLevel = p.isOn (id.muteNoise) ? 0.0f : p.modulatedValue (id.crackle);
    s.noiseTone = p.modulatedValue (id.whispTone);
    s.noiseRelease = p.modulatedValue (id.whispRelease);
    s.noiseDensity = p.modulatedValue (id.whispDensity);
    s.absorb = p.modulatedValue (id.absorb);
    s.level = p.modulatedValue (id.level);

    auto& e = s.edits;
    e.sampleLevel = p.modulatedValue (id.sampleLevel);
    // The take's mute travels as a flag beside its level, whereas the other three sources are
    // muted by a level of 0.
    e.muteFile = p.isOn (id.muteFile);
    e.fileBoost = p.isOn (id.fileBoost);
    e.edge = p.modulatedValue (id.edge);
    e.detune = p.modulatedValue (id.detune);
    e.pitch = p.modulatedValue (id.pitch);
    e.frame = p.modulatedValue (id.frame);
    e.tone = p.modulatedValue (id.tone);
    e.space = p.modulatedValue (id.space);
    e.shimmer = p.modulatedValue (id.shimmer);
    e.attack = p.modulatedValue (id.attack);
    e.release = p.modulatedValue (id.release);
    e.decay = p.modulatedValue (id.decay);
    e.body = p.modulatedValue (id.body);
    e.sustain = p.modulatedValue (id.sustain);
}

// Turns a running phase, counted in steps, into two neighbouring waves and a mix between them. The
// whole part picks the pair, the fraction the place in the crossfade.
void SorvaneProcessor::updateTransit() noexcept
{
    const auto& id = renderParameterIndices();
    const auto& p = blockParameters;

    std::array<int, engine::numWaves> list {};
    int count = 0;
    const auto set = p.choice (id.transitSet, 0, 511);
    // Packs the set bits into a list in ascending order: a set of 21 has bits 0, 2 and 4, giving
    // waves 0, 2, 4 and a count of 3.
    for (int w = 0; w < engine::numWaves; ++w)
        if ((set >> w) & 1)
            list[(size_t) count++] = w;

    // A crossfade needs two waves. Clearing transitRunning makes the next start begin again at
    // phase 0 from the wave then chosen.
    if (! p.isOn (id.transit) || count < 2)
    {
        synth.setTransitWaves (nullptr, nullptr, 0.0f);
        readout.transitPosition = -1.0f;
        transitRunning = false;
        transitStartWave = -1;
        return;
    }

    const auto songSeconds = timing.ppq * 60.0 / timing.bpm;
    // Started under a running transport, the phase counts from this moment of the song. Started
    // while stopped, the start is 0, so once the transport runs the phase follows from the song's
    // beginning.
    if (! transitRunning)
    {
        transitPhase = 0.0;
        transitStartWave = p.choice (id.wave, 0, engine::numWaves - 1);
        transitStartSeconds = timing.transportRunning() ? songSeconds : 0.0;
    }

    auto stepSeconds = std::max ((double) p.modulatedValue (id.transitRate), 0.5);
    if (p.isOn (id.transitSync))
        stepSeconds = timing.beatsPerBar * params::transitBarLengths[(size_t) p.choice (id.transitBars, 0, 12)] * 60.0 / timing.bpm;
    const auto stepsPerSecond = 1.0 / std::max (stepSeconds, 0.25);

    // With the transport running the phase is derived from the song position, so it follows jumps;
    // otherwise it accumulates block by block.
    if (timing.transportRunning())
        transitPhase = stepsPerSecond * (songSeconds - transitStartSeconds);
    else
        transitPhase += stepsPerSecond * timing.numSamples / renderRate;
    // Written as a negation so that NaN is caught along with a position before the start; a
    // negative phase would index outside the list below.
    if (! (transitPhase >= 0.0))
        transitPhase = 0.0;

    const auto whole = std::floor (transitPhase);
    const auto f = transitPhase - whole;
    const auto u = (std::int64_t) whole;
    // A raised cosine is flat at both ends, so the mix has no corner where one step hands over to
    // the next.
    const auto mix = (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * f));
    // The first step leaves from the chosen wave, which need not be in the list; later ones leave
    // from the wave just reached. With waves 0, 2, 4 and phase 2.5, left is 2, approached is 4 and
    // mix is 0.5.
    const auto left = u == 0 ? (transitStartWave >= 0 ? transitStartWave : list[(size_t) count - 1])
                             : list[(size_t) ((u - 1) % count)];
    const auto approached = list[(size_t) (u % count)];
    synth.setTransitWaves (&wavetables[(size_t) left], &wavetables[(size_t) approached], mix);

    readout.transitPosition = (float) (f + (double) (u % count));
    transitRunning = true;
}

void SorvaneProcessor::updateTuning() noexcept
{
    const auto& id = renderParameterIndices();
    const auto& p = blockParameters;

    const auto root = p.choice (id.temperRoot, 0, 11);
    synth.temperamentRoot = root;
    // Row 0 means no temperament. The offsets are still copied, from cents to semitones: 14 cents
    // becomes 0.14.
    const auto row = p.choice (id.temperament, 0, 5);
    synth.temperamentOn = row != 0;
    for (size_t k = 0; k < 12; ++k)
        synth.temperamentOffsets[k] = temperaments[(size_t) row].cents[k] / 100.0f;

    // Only tried in real time: a busy lock keeps the copy we have until the next block. Offline it is waited for.
    pullScaleTable (scalaAudioCopy, scalaSeenVersion, isNonRealtime());

    synth.scalaOn = scalaAudioCopy.count >= 1;
    // The note map is rebuilt only when the scale or its root differs from what it was built with.
    // The root is the temperament's, so moving that also remaps the scale.
    if (synth.scalaOn
        && (scalaAudioCopy.count != synth.scalaCount || scalaAudioCopy.cents != synth.scalaCents || root != synth.scalaRoot))
    {
        synth.scalaCents = scalaAudioCopy.cents;
        synth.scalaCount = scalaAudioCopy.count;
        synth.scalaRoot = root;
        engine::mapScala (synth.scalaCents.data(), synth.scalaCount, root, synth.scalaNotes);
    }
}

// Fits the steady stretch of the take to a number of bars. A speed of 0 stands for not synced, and
// a target of -1 for no known song position.
void SorvaneProcessor::updateTakeSync() noexcept
{
    const auto& id = renderParameterIndices();
    const auto& p = blockParameters;

    const auto grain = p.modulatedValue (id.grainMs);
    double speed = 0.0, steady = 0.0, takeRate = 0.0, target = -1.0;

    if (p.isOn (id.fileSync))
    {
        if (const auto* synced = takeForAudio.get())
        {
            const auto loopBeats = timing.beatsPerBar
                                   * (double) params::fileBarLengths[(size_t) p.choice (id.fileBars, 0, 5)];
            // Eight beats at 120 bpm and 48000 Hz last 192000 samples; a steady stretch of 96000
            // then needs a speed of 0.5 take samples per output sample.
            const auto loopSamples = loopBeats * 60.0 / timing.bpm * renderRate;
            steady = (double) synced->steadyLength;
            takeRate = synced->sampleRate;
            if (loopSamples > 1.0 && steady > 1.0)
            {
                speed = steady / loopSamples;
                if (timing.ppqValid)
                    target = fraction (timing.ppq / loopBeats);
            }
        }
    }

    // Written even when 0, so that switching sync off, or losing the take, releases the readers.
    for (auto& v : synth.voices)
        v.reader.syncSpeed = speed;
    synth.droneReader.syncSpeed = speed;

    if (speed > 0.0)
    {
        // A speed above 0 implies steady is above 1, so the divisor is never 0.
        takeLoopPhase = fraction (takeLoopPhase + timing.numSamples * speed / steady);
        if (timing.isPlaying && target >= 0.0)
        {
            // Distance round the loop: 0.98 and 0.01 are 0.03 apart, not 0.97. Up to 5 % of drift
            // is left alone, as each correction is a jump in the take.
            const auto distance = std::abs (takeLoopPhase - target);
            if (std::min (distance, 1.0 - distance) > 0.05)
                takeLoopPhase = target;
        }

        const auto seek = std::clamp (takeLoopPhase, 0.0, 1.0);
        for (auto& v : synth.voices)
        {
            if (v.reader.loop)
            {
                v.reader.seekPosition = seek;
                v.reader.seekRequest = true;
            }
        }
        if (synth.droneReader.loop)
        {
            synth.droneReader.seekPosition = seek;
            synth.droneReader.seekRequest = true;
        }
    }

    // The first source that applies wins: the sync phase, the drone, then the first voice that is
    // not idle.
    auto playhead = -1.0f;
    if (speed > 0.0)
        playhead = (float) takeLoopPhase;
    else if (synth.droneOn)
        playhead = (float) synth.droneReader.playhead;
    else
        for (const auto& v : synth.voices)
            if (v.stage != engine::idle)
            {
                playhead = (float) v.reader.playhead;
                break;
            }
    readout.takePlayhead = playhead;

    auto length = grain;
    if (speed > 0.0)
    {
        // The stretch is the speed relative to the take's natural one, so differing sample rates
        // alone do not count. At half speed log2 is -1, and a 100 ms grain shortens to 100 / 2.6,
        // about 38 ms; double speed gives the same.
        const auto m = takeRate > 0.0 && renderRate > 0.0 ? takeRate / renderRate : 1.0;
        const auto stretch = speed / std::max (m, 0.001);
        length = (float) (grain / (std::abs (std::log2 (std::max (stretch, 0.001))) * 1.6 + 1.0));
    }
    synth.setGrainMs (length);
}
} // namespace sorvane
