/*
 * Computes the part of a voice before its filters for several voices at once, one per vector lane,
 * over a stretch of samples. members picks the voices of each group that can share tables, take
 * and rates; run copies their state into lanes, steps them together and writes the state back. The
 * results go into FilterLanes as filter inputs, cutoffs and amplitudes, with marks for the lanes
 * that sounded. State moves on only in lanes that are running, so a voice that falls idle keeps
 * its phases and generators where they stopped.
 */
#include "engine/VoiceFronts.h"

#include "engine/CpuPaths.h"
#include "engine/Exp2.h"
#include "engine/Lanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if SORVANE_AVX2_PATHS
 #include <immintrin.h>
#endif

namespace sorvane::engine
{
#if SORVANE_AVX2_PATHS
namespace
{
using Ints8 = IntsOf<Float8>;
using Bits8 = std::uint32_t __attribute__ ((vector_size (32)));
constexpr auto width = VoiceFronts::width;

/** Bit k set where lane k of the mask is true. */
SORVANE_INLINE unsigned bitsOf (Ints8 mask) noexcept
{
    // movemask reads just the sign bit, so lanes have to be all ones or all zeros. Lane 5 alone
    // gives 32.
    __m128 low, high;
    std::memcpy (&low, &mask, sizeof low);
    std::memcpy (&high, reinterpret_cast<const char*> (&mask) + sizeof low, sizeof high);
    return (unsigned) _mm_movemask_ps (low) | ((unsigned) _mm_movemask_ps (high) << 4);
}

/** exp2Float lane by lane. */
SORVANE_INLINE Float8 exp2Lanes (Float8 x) noexcept
{
    const auto low = exp2Float4 (__builtin_shufflevector (x, x, 0, 1, 2, 3));
    const auto high = exp2Float4 (__builtin_shufflevector (x, x, 4, 5, 6, 7));
    return __builtin_shufflevector (low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

/** voiceSteps::nextNoise lane by lane. */
SORVANE_INLINE Float8 nextNoiseLanes (Bits8& state) noexcept
{
    // Unsigned lanes wrap modulo 2^32, which the generator relies on. The top 23 bits then map to
    // -1 up to just below 1: 0 gives -1 and 4194304 gives 0.
    state = state * 1664525u + 1013904223u;
    const auto high = __builtin_convertvector ((Ints8) (state >> 9), Float8); // below 2^23: exact
    return (high - 4194304.0f) * 0x1.0p-22f;
}

/** std::max and std::min lane by lane, with their answers for NaN. */
SORVANE_INLINE Float8 maxLanes (Float8 a, Float8 b) noexcept
{
    // The operand order matters: a comparison with NaN is false, so a is returned, as std::max
    // does.
    return select (a < b, b, a);
}

SORVANE_INLINE Float8 minLanes (Float8 a, Float8 b) noexcept
{
    return select (b < a, b, a);
}

/** The phase part of WaveTable::locate: the sample index and its fraction of each lane. */
struct PhasePart
{
    // Lies in 0 .. cycleLength - 1. fetchLanes also reads the sample after it, so each level needs
    // one sample beyond the cycle.
    Ints8 index;
    Float8 fraction;
};

SORVANE_INLINE PhasePart phasePart (Float8 phase) noexcept
{
    auto wrapped = phase;
    // Phases strictly between 0 and 1 need no wrapping. An exact 0, a NaN or anything outside
    // sends the whole vector through the scalar wrap.
    const auto inside = phase > 0.0f && phase < 1.0f;
    if (bitsOf (inside) != 0xffu)
        for (int k = 0; k < width; ++k)
            wrapped[k] = WaveTable::wrapForRead (phase[k]);
    const auto s = wrapped * (float) WaveTable::cycleLength;
    auto i = __builtin_convertvector (s, Ints8);
    // Should the product reach cycleLength, the index stays on the last sample and the fraction
    // becomes 1, which still blends to the following sample.
    const Ints8 last = Ints8 {} + (WaveTable::cycleLength - 1);
    i = select (last < i, last, i);
    return { i, s - __builtin_convertvector (i, Float8) };
}

/** WaveTable::fetch lane by lane, each lane at its own mip level. */
SORVANE_INLINE Float8 fetchLanes (const WaveTable& table, const WaveTable::FramePosition& f, const PhasePart& p,
                                  const int (&mips)[width]) noexcept
{
    // Every lane shares the two frames and their blend, but has its own mip level and index, so
    // the four corner samples are gathered one lane at a time. The blend then runs along the cycle
    // first and between frames second.
    Float8 a0 {}, a1 {}, b0 {}, b1 {};
    for (int k = 0; k < width; ++k)
    {
        const auto* a = table.levels[(size_t) (f.first + mips[k])].data() + p.index[k];
        const auto* b = table.levels[(size_t) (f.second + mips[k])].data() + p.index[k];
        a0[k] = a[0];
        a1[k] = a[1];
        b0[k] = b[0];
        b1[k] = b[1];
    }
    const auto y0 = a0 + (a1 - a0) * p.fraction;
    const auto y1 = b0 + (b1 - b0) * p.fraction;
    return y0 + (y1 - y0) * f.fraction;
}

/** Voice::oscillator lane by lane: the group's wave, or its Transit pair (of equal frame counts). */
SORVANE_INLINE Float8 oscillatorLanes (const Voice& reference, float frame, Float8 phase, Ints8 mipLanes) noexcept
{
    int mips[width];
    // Keeps the level lookup within one frame's mip levels, empty lanes included.
    for (int k = 0; k < width; ++k)
        mips[k] = std::clamp (mipLanes[k], 0, WaveTable::mipLevels - 1);
    const auto p = phasePart (phase);
    if (reference.transitA != nullptr && reference.transitB != nullptr)
    {
        // The position found in transitA is used for transitB too. That is valid because members
        // admits only pairs with equal frame counts.
        const auto f = reference.transitA->locateFrame (frame);
        const auto x = fetchLanes (*reference.transitA, f, p, mips);
        return x + (fetchLanes (*reference.transitB, f, p, mips) - x) * reference.transitMix;
    }
    return fetchLanes (*reference.wave, reference.wave->locateFrame (frame), p, mips);
}

/** voiceSteps::wrapPhase lane by lane. */
SORVANE_INLINE Float8 wrapLanes (Float8 phase) noexcept
{
    const auto over = phase >= 1.0f;
    // The floor is taken only when some lane has reached 1, so most samples skip the loop: 1.25
    // becomes 0.25.
    if (bitsOf (over) != 0)
        for (int k = 0; k < width; ++k)
            if (over[k])
                phase[k] -= std::floor (phase[k]);
    // Negative, NaN and infinite phases end up at 0, so a bad frequency cannot leave a lane stuck
    // outside 0 <= phase < 1.
    return select (phase >= 0.0f && phase < 1.0f, phase, splatLanes<Float8> (0.0f));
}

SORVANE_INLINE void blendRow (float* row, Ints8 mask, Float8 values) noexcept
{
    // Reads the row back first, so lanes outside the mask keep what they held. Those may belong to
    // voices rendered on their own.
    storeLanes (row, select (mask, values, loadLanes<Float8> (row)));
}

SORVANE_INLINE void runGroup (std::array<Voice, FilterLanes::voices>& voices, int g, std::uint32_t memberBits,
                              const Voicing* voicings, const VoiceContext* contexts, int length, FilterLanes& lanes,
                              std::uint64_t* entered, const VoiceFronts::OwnBends* ownBends) noexcept
{
    const auto first = g * width;
    // The first member stands for the group wherever members has checked that all agree: take,
    // waves, Transit mix and rates.
    const Voice* reference = nullptr;

    // Lanes without a member stay idle, with values that read and compute safely.
    Ints8 stage {}, waveMip {}, pairMip {}, toneOn {};
    Float8 level {}, velocity {}, toneOffset {}, noteOffset {}, pitchOffset {}, tuning {};
    Float8 wanderState {}, wanderCoef {}, wanderScale {};
    Float8 fadeGain = splatLanes<Float8> (1.0f), fadeTarget = splatLanes<Float8> (1.0f), fadeStep {};
    Float8 gate = splatLanes<Float8> (1.0f), gateStep {};
    Ints8 gateClosing {};
    // A phase of 0.5 in empty lanes passes the inside test in phasePart, so they do not force the
    // scalar wrap.
    Float8 waveFreq {}, pairFreq {}, wavePhase = splatLanes<Float8> (0.5f), pairPhase = splatLanes<Float8> (0.5f);
    Bits8 seed {}, noiseState {};
    // Meter sums are doubles, so eight lanes need two vectors: lane 6 is element 2 of the second.
    Double4 waveEnergy[2] {}, pairEnergy[2] {}, takeEnergy[2] {};
    // When voices have bends of their own, the context's shared pitchRatio cannot serve them, and
    // the pitch ratio is worked out per lane instead.
    Float8 ownBend {}, ownBendTarget {};

    for (int k = 0; k < width; ++k)
    {
        if ((memberBits & (1u << k)) == 0)
            continue;
        const auto& v = voices[(size_t) (first + k)];
        if (reference == nullptr)
            reference = &v;
        stage[k] = v.stage;
        level[k] = v.level;
        velocity[k] = v.velocity;
        // True is -1, all bits set, because select and the bit operations work on whole lane
        // masks.
        toneOn[k] = v.velocityToTone > 0.0f ? -1 : 0;
        // Velocity 0.4 is neutral. Velocity 0.9 with velocityToTone 1 opens the cutoff by 0.5 x
        // 3.2 = 1.6 octaves.
        toneOffset[k] = (v.velocity - 0.4f) * v.velocityToTone * 3.2f;
        noteOffset[k] = (float) (v.note - 60);
        // Taken once for the whole stretch, which holds because members leaves gliding voices out.
        pitchOffset[k] = v.pitch - 69.0f;
        tuning[k] = v.tuningOffset (v.note, contexts[0]); // every context of a render carries the same tables
        seed[k] = v.seed;
        wanderState[k] = v.wanderState;
        wanderCoef[k] = v.wanderCoef;
        wanderScale[k] = v.wanderScale;
        fadeGain[k] = v.takeFadeGain;
        fadeTarget[k] = v.takeFadeTarget;
        fadeStep[k] = v.takeFadeStep;
        gate[k] = v.takeGate;
        gateStep[k] = v.takeGateStep;
        gateClosing[k] = v.takeGateClosing ? -1 : 0;
        waveFreq[k] = v.waveFreq;
        pairFreq[k] = v.pairFreq;
        waveMip[k] = v.waveMip;
        pairMip[k] = v.pairMip;
        wavePhase[k] = v.wavePhase;
        pairPhase[k] = v.pairPhase;
        noiseState[k] = v.noiseState;
        waveEnergy[k / 4][k % 4] = v.waveEnergy;
        pairEnergy[k / 4][k % 4] = v.pairEnergy;
        takeEnergy[k / 4][k % 4] = v.takeEnergy;
        if (ownBends != nullptr)
        {
            ownBend[k] = ownBends->smoothed[first + k];
            ownBendTarget[k] = ownBends->targets[first + k];
        }
    }
    if (reference == nullptr)
        return;

    const auto* take = reference->take;
    const auto stereoTake = take != nullptr && take->audio.getNumChannels() > 1;
    const auto envRate = reference->envRate;
    const auto sampleRate = reference->sampleRate;
    const auto rate = (float) sampleRate;

    // These gather what happened over the stretch, for the write-back after the loop.
    Ints8 enteredCount {}, everSounded {}, readerCleared {};
    Float8 cutoffArgument {}, cutoffValue {}, baseArgument {}, baseValue {};

    for (int j = 0; j < length; ++j)
    {
        // Taken before the envelope moves, so it includes a voice that falls idle in this very
        // sample.
        const auto alive = stage != (int) idle;
        if (bitsOf (alive) == 0)
            break;
        // A true lane is -1, so subtracting the mask adds one.
        enteredCount -= alive;
        // A voice's own bend moves in every sample it enters, the one it falls idle in too.
        if (ownBends != nullptr)
            ownBend = select (alive, ownBend + (ownBendTarget - ownBend) * ownBends->coefficient, ownBend);

        const auto& v = voicings[j];
        const auto& c = contexts[j];
        const auto coefficient = [&c, envRate] (int s, float seconds)
        {
            return c.envelope != nullptr ? c.envelope->get (s, seconds, envRate)
                                         : envelopeCoefficient (seconds, envRate);
        };

        // 1. Envelope.
        auto nextLevel = level;
        auto nextStage = stage;
        auto sounding = alive;
        // All four masks come from the stage at the start of the sample. A lane that finishes its
        // attack here therefore starts its decay in the next sample, not in this one.
        const auto inAttack = stage == (int) attack, inDecay = stage == (int) decay, inSustain = stage == (int) sustain,
                   inRelease = stage == (int) release;
        if (bitsOf (inAttack) != 0)
        {
            // Aiming at 1.3 makes the curve cross 0.999 in finite time. From 0 with a steady
            // attack of at least 0.5 ms, that takes about 1.46 times the attack seconds.
            auto l = level + (1.0f - coefficient (attack, v.attack)) * (1.3f - level);
            const auto done = l >= 0.999f;
            l = select (done, splatLanes<Float8> (1.0f), l);
            nextLevel = select (inAttack, l, nextLevel);
            nextStage = select (inAttack & done, Ints8 {} + (int) decay, nextStage);
        }
        if (bitsOf (inDecay) != 0)
        {
            const auto l = level + (1.0f - coefficient (decay, v.decay)) * (v.sustain - level);
            // Clearing the sign bit gives the absolute distance. Within 0.001 of the sustain level
            // the decay is over.
            const auto distance = (Float8) ((Ints8) (l - v.sustain) & 0x7fffffff);
            nextLevel = select (inDecay, l, nextLevel);
            nextStage = select (inDecay & (distance <= 0.001f), Ints8 {} + (int) sustain, nextStage);
        }
        // Moves 0.1 % of the remaining way per sample, so a sustain level changed while the note
        // is held is followed smoothly.
        if (bitsOf (inSustain) != 0)
            nextLevel = select (inSustain, level + (v.sustain - level) * 0.001f, nextLevel);
        if (bitsOf (inRelease) != 0)
        {
            const auto l = level * coefficient (release, v.release);
            // Below 0.0002, about -74 dB, the voice ends. It leaves sounding at once, so it writes
            // no filter input for this sample although it counts as entered.
            const auto off = inRelease & (l < 0.0002f);
            nextLevel = select (inRelease, select (off, splatLanes<Float8> (0.0f), l), nextLevel);
            nextStage = select (off, Ints8 {} + (int) idle, nextStage);
            sounding &= ~off;
        }
        level = nextLevel;
        stage = nextStage;
        everSounded |= sounding;
        if (bitsOf (sounding) == 0)
            continue;

        // 3. Wander.
        auto wanderOffset = splatLanes<Float8> (0.0f);
        if (c.wander > 0.0f)
        {
            // The generator steps on a copy and is kept only for sounding lanes, so each voice's
            // random sequence depends on its own samples and not on its neighbours.
            auto nextSeed = seed;
            const auto u = nextNoiseLanes (nextSeed);
            seed = (Bits8) select (sounding, (Ints8) nextSeed, (Ints8) seed);
            wanderState = select (sounding, wanderState + (u - wanderState) * wanderCoef, wanderState);
            wanderOffset = wanderState * c.wander * wanderScale;
        }

        // 15. Cutoff.
        auto octaves = voiceSteps::cutoffOctaves (v, c, level);
        octaves = select (toneOn, octaves + toneOffset, octaves);
        // With keyTrack 1, note 72 adds (72 - 60) / 12 = 1 octave, which doubles the cutoff.
        const auto cutoffArg = noteOffset * v.keyTrack / 12.0f + octaves;
        const auto cutoffExp = exp2Lanes (cutoffArg);
        // The last argument and result of each sounding lane are kept as a pair, to refill the
        // voice's cutoffExp2 afterwards.
        cutoffArgument = select (sounding, cutoffArg, cutoffArgument);
        cutoffValue = select (sounding, cutoffExp, cutoffValue);
        const auto cutoff = v.cutoff * cutoffExp;

        // 10.-12. The take's fade and gate, and the take: each lane's reader reads for it.
        fadeGain = select (sounding & (fadeTarget < fadeGain), maxLanes (fadeGain - fadeStep, fadeTarget), fadeGain);
        const auto gateDown = maxLanes (gate - gateStep, splatLanes<Float8> (0.0f));
        const auto gateUp = minLanes (gate + gateStep, splatLanes<Float8> (1.0f));
        gate = select (sounding, select (gateClosing, gateDown, gateUp), gate);
        auto takeLeft = splatLanes<Float8> (0.0f);
        auto takeRight = takeLeft;
        if (v.takeLevel > 0.0f)
        {
            // A take that is faded out or gated shut is not read, so its reader stands still
            // meanwhile.
            const auto reads = sounding & (fadeGain > 0.0f) & (gate > 0.0f);
            const auto scale = v.takeLevel * v.takeGain * fadeGain * gate;
            if (take == nullptr)
            {
                // With no take a read gives 0 and clears the reader's right sample.
                readerCleared |= reads;
                takeLeft = takeRight = select (reads, 0.0f * scale, takeLeft);
            }
            else if (const auto bits = bitsOf (reads); bits != 0)
            {
                // Readers hold a position of their own in each voice, so they advance in place,
                // one by one, and need no write-back. next() has to run before rightOut is read,
                // as it sets that sample.
                for (int k = 0; k < width; ++k)
                    if (bits & (1u << k))
                    {
                        auto& reader = voices[(size_t) (first + k)].reader;
                        takeLeft[k] = reader.next (take) * scale[k];
                        takeRight[k] = stereoTake ? reader.rightOut * scale[k] : takeLeft[k];
                    }
            }
        }

        // 4.-6. Pitch.
        const auto shared = ownBends != nullptr
                                ? exp2Lanes ((v.driftPitch * c.driftLfo + (c.bend + ownBend)) / 12.0f)
                                : splatLanes<Float8> (c.pitchRatio > 0.0f ? c.pitchRatio
                                                            : exp2Float ((v.driftPitch * c.driftLfo + c.bend) / 12.0f));
        // Counts octaves from A 440: pitch 81 with no wander or tuning gives 1, hence 880 Hz
        // before the shared ratio.
        const auto baseArg = (pitchOffset + wanderOffset + tuning) / 12.0f;
        const auto baseExp = exp2Lanes (baseArg);
        baseArgument = select (sounding, baseArg, baseArgument);
        baseValue = select (sounding, baseExp, baseValue);
        const auto base = baseExp * 440.0f * shared;
        const auto fm = (c.detuneRatio > 0.0f ? c.detuneRatio : std::exp2 (v.waveDetune / 1200.0f)) * base;
        // pairDetune is in cents and pairInterval in semitones. An interval of 7 with no detune
        // gives a ratio of about 1.498.
        const auto fp = (c.pairRatio > 0.0f ? c.pairRatio : std::exp2 ((v.pairDetune / 100.0f + v.pairInterval) / 12.0f))
                        * base;

        // 7. Mip levels.
        const auto absolute = [] (Float8 x) { return (Float8) ((Ints8) x & 0x7fffffff); };
        // A mip level is kept until the frequency moves more than 2 %: one chosen at 440 Hz holds
        // from 431.2 to 448.8. Negating the <= test also counts NaN as moved, and the waveFreq of
        // 0 that Voice::start leaves fails it for any real pitch, so a new note chooses afresh.
        const auto mainMoved = sounding & ~(absolute (fm - waveFreq) <= 0.02f * waveFreq);
        const auto pairMoved = sounding & ~(absolute (fp - pairFreq) <= 0.02f * pairFreq);
        if (bitsOf (mainMoved | pairMoved) != 0)
            for (int k = 0; k < width; ++k)
            {
                if (mainMoved[k])
                {
                    waveMip[k] = voiceSteps::chooseMip (sampleRate, fm[k]);
                    waveFreq[k] = fm[k];
                }
                if (pairMoved[k])
                {
                    pairMip[k] = voiceSteps::chooseMip (sampleRate, fp[k]);
                    pairFreq[k] = fp[k];
                }
            }

        // 8.-9. Oscillators.
        const auto frameOffset = v.driftFrame * c.driftLfo;
        // Both oscillators read at the current phase, and the phases advance only afterwards, so a
        // fresh note's first sample is at phase 0.
        const auto main = oscillatorLanes (*reference, frameOffset + v.waveFrame, wavePhase, waveMip);
        const auto pair = oscillatorLanes (*reference, frameOffset + v.pairFrame, pairPhase, pairMip);
        wavePhase = select (sounding, wrapLanes (wavePhase + fm / rate), wavePhase);
        pairPhase = select (sounding, wrapLanes (pairPhase + fp / rate), pairPhase);

        // 11. Noise.
        auto nextNoise = noiseState;
        // One step per sounding sample, whatever the noise level, keeps the sequence in step with
        // the samples.
        const auto noise = nextNoiseLanes (nextNoise);
        noiseState = (Bits8) select (sounding, (Ints8) nextNoise, (Ints8) noiseState);

        // 13. Mix.
        const auto mix = voiceSteps::mixSources (v, noise, main, pair);

        // 16.-17. Amplitude and meters.
        const auto a = v.waveLevel, p = v.pairLevel;
        const auto amplitude = voiceSteps::voiceAmplitude (v, c, level, velocity);
        const auto meter = [sounding] (Double4 (&energy)[2], Float8 x)
        {
            // Silent lanes are zeroed before squaring, so their sums stay as they were.
            x = select (sounding, x, splatLanes<Float8> (0.0f));
            const auto low = __builtin_convertvector (__builtin_shufflevector (x, x, 0, 1, 2, 3), Double4);
            const auto high = __builtin_convertvector (__builtin_shufflevector (x, x, 4, 5, 6, 7), Double4);
            energy[0] += low * low;
            energy[1] += high * high;
        };
        // Metered ahead of drive, ladder and body, so these sums show the sources' energy and not
        // the voice's final output.
        meter (waveEnergy, a * main * amplitude);
        meter (pairEnergy, p * pair * amplitude);
        meter (takeEnergy, amplitude * takeLeft);

        // The filter lanes' inputs and marks.
        blendRow (&lanes.input[0][j][first], sounding, mix + takeLeft);
        // Without a stereo take takeRight equals takeLeft, so both inputs match.
        blendRow (&lanes.input[1][j][first], sounding, mix + takeRight);
        blendRow (&lanes.cutoff[j][first], sounding, cutoff);
        blendRow (&lanes.amplitude[j][first], sounding, amplitude);
        auto* runs = &lanes.runs[0][j][first];
        // Or-ing keeps marks already set for other lanes in the row.
        storeLanes (runs, loadLanes<Ints8> (runs) | sounding);
        if (stereoTake)
        {
            auto* rightRuns = &lanes.runs[1][j][first];
            storeLanes (rightRuns, loadLanes<Ints8> (rightRuns) | sounding);
        }
    }

    for (int k = 0; k < width; ++k)
    {
        if ((memberBits & (1u << k)) == 0)
            continue;
        auto& v = voices[(size_t) (first + k)];
        const auto count = enteredCount[k];
        // An idle lane does not wake within a stretch, so the samples entered are the first ones
        // and the mask is a run of low bits: 5 samples give 31. A shift by 64 would be undefined,
        // hence the separate case.
        entered[first + k] = count >= 64 ? ~std::uint64_t (0) : (std::uint64_t (1) << count) - 1;
        v.stage = (EnvelopeStage) stage[k];
        v.level = level[k];
        if (v.stage == idle)
            v.rightOut = 0.0f;
        if (readerCleared[k])
            v.reader.rightOut = 0.0f;
        // A voice that never sounded keeps its old exponent pairs. The starting zeros would claim
        // that 2^0 is 0.
        if (everSounded[k])
        {
            // One flag covers four voices. The first half of the flags is for left paths and the
            // second half for right paths, which run for a stereo take.
            lanes.active[(size_t) ((first + k) / 4)] = true;
            if (stereoTake)
                lanes.active[(size_t) (FilterLanes::groups / 2 + (first + k) / 4)] = true;
            v.cutoffExp2.argument = cutoffArgument[k];
            v.cutoffExp2.value = cutoffValue[k];
            v.baseExp2.argument = baseArgument[k];
            v.baseExp2.value = baseValue[k];
        }
        // Only state that the loop changes is written back; velocity, targets and step sizes stay
        // as the voice has them.
        v.seed = seed[k];
        v.wanderState = wanderState[k];
        v.takeFadeGain = fadeGain[k];
        v.takeGate = gate[k];
        v.waveFreq = waveFreq[k];
        v.pairFreq = pairFreq[k];
        v.waveMip = waveMip[k];
        v.pairMip = pairMip[k];
        v.wavePhase = wavePhase[k];
        v.pairPhase = pairPhase[k];
        v.noiseState = noiseState[k];
        v.waveEnergy = waveEnergy[k / 4][k % 4];
        v.pairEnergy = pairEnergy[k / 4][k % 4];
        v.takeEnergy = takeEnergy[k / 4][k % 4];
        if (ownBends != nullptr)
            ownBends->smoothed[first + k] = ownBend[k];
    }
}

// Entered from run() only when useAvx2Paths() is true.
SORVANE_AVX2 void runGroupAvx2 (std::array<Voice, FilterLanes::voices>& voices, int g, std::uint32_t memberBits,
                                const Voicing* voicings, const VoiceContext* contexts, int length, FilterLanes& lanes,
                                std::uint64_t* entered, const VoiceFronts::OwnBends* ownBends) noexcept
{
    runGroup (voices, g, memberBits, voicings, contexts, length, lanes, entered, ownBends);
}
} // namespace
#endif

std::array<std::uint32_t, VoiceFronts::groups> VoiceFronts::members (
    const std::array<Voice, FilterLanes::voices>& voices) noexcept
{
    std::array<std::uint32_t, groups> bits {};
    // Side by side pays only in the AVX2 build: in the baseline one the lane-by-lane loads and picks cost more than
    // the vectors save (the 8-voice scene took a fifth longer than sample by sample), so every voice runs alone.
    if (! useAvx2Paths())
        return bits;

    // oscillatorLanes follows these pointers without checking them, so a voice without usable
    // tables must not become the reference. Later members need no such test, as their pointers
    // equal the reference's.
    const auto readsTables = [] (const Voice& v)
    {
        if (v.transitA != nullptr && v.transitB != nullptr)
            return v.transitA->frameCount > 0 && v.transitA->frameCount == v.transitB->frameCount;
        return v.wave != nullptr && v.wave->frameCount > 0;
    };

    for (int g = 0; g < groups; ++g)
    {
        const Voice* reference = nullptr;
        auto count = 0;
        for (int k = 0; k < width; ++k)
        {
            const auto& v = voices[(size_t) (g * width + k)];
            // runGroup holds the pitch fixed over a stretch, so a gliding voice has to be rendered
            // alone.
            if (v.stage == idle || v.glideSlope != 0.0f)
                continue;
            if (reference == nullptr)
            {
                if (! readsTables (v))
                    continue;
                reference = &v;
            }
            else if (v.take != reference->take || v.wave != reference->wave || v.transitA != reference->transitA
                     || v.transitB != reference->transitB || v.transitMix != reference->transitMix
                     || v.envRate != reference->envRate || v.sampleRate != reference->sampleRate)
            {
                // A voice that differs is left out, not the whole group: if lanes 0, 1 and 3 match
                // and lane 2 has another wave, the bits are 1011, or 11.
                continue;
            }
            bits[(size_t) g] |= 1u << k;
            ++count;
        }
        // One voice alone runs faster sample by sample.
        if (count < 2)
            bits[(size_t) g] = 0;
    }
    return bits;
}

void VoiceFronts::run (std::array<Voice, FilterLanes::voices>& voices, int g, std::uint32_t memberBits,
                       const Voicing* voicings, const VoiceContext* contexts, int length, FilterLanes& lanes,
                       std::uint64_t* entered, const VoiceFronts::OwnBends* ownBends) noexcept
{
    // Returns without touching entered, so the caller cannot read a result there for a group with
    // no members.
    if (g < 0 || g >= groups || memberBits == 0)
        return;
    // Keeps j within the rows of FilterLanes. voicings and contexts need an element for each
    // sample that remains.
    length = std::clamp (length, 0, FilterLanes::stretch);
#if SORVANE_AVX2_PATHS
    if (useAvx2Paths())
        runGroupAvx2 (voices, g, memberBits, voicings, contexts, length, lanes, entered, ownBends);
#else
    (void) voices, (void) voicings, (void) contexts, (void) lanes, (void) entered, (void) ownBends;
#endif
}
} // namespace sorvane::engine
