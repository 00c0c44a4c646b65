/*
 * Runs a stereo or mono block in place through a chain: grain cloud, reverb, tilt shelves,
 * absorber, then width, soft clipping and the dry/wet mix. setParams() limits the values and sets
 * ramp targets, and process() advances the ramps once per block and uses the values they reach for
 * the whole block. The scratch buffers carry the dry, cloud and wet signals between stages. When
 * the input is silent, some loops are skipped, each only after a check that the result would be
 * positive zero anyway. prepare() must come before rendering, while reset() clears the sound but
 * leaves the ramps alone.
 */
#include "engine/Space.h"

#include "engine/Pi.h"
#include "engine/Sanitise.h"
#include "engine/SilentPaths.h"

#include <algorithm>
#include <cmath>

namespace sorvane::engine
{
namespace
{
// Leaves values up to 0.7 as they are and bends the rest towards 1, joining without a jump in
// level or slope; 1.0 comes out at about 0.93.
float softClip (float v) noexcept
{
    const auto a = std::abs (v);
    if (a <= 0.7f)
        return v;
    return std::copysign (0.7f + 0.3f * std::tanh ((a - 0.7f) / 0.3f), v);
}
} // namespace

// Tilts by up to 9 dB each way: t = 1 gives a low gain of about 0.35 and a high gain of about
// 2.82. The exact comparison works because clampFinite() has removed NaN, which would never equal
// the stored value.
void ShelfPair::setTilt (float t) noexcept
{
    const auto s = 9.0f * clampFinite (t, -1.0f, 1.0f, 0.0f);
    // Set every few samples, mostly to the same tilt: the gains are kept while it holds.
    if (hasGains && s == gainsFor)
        return;
    hasGains = true;
    gainsFor = s;
    lowGain = std::pow (10.0f, -s / 20.0f);
    highGain = std::pow (10.0f, s / 20.0f);
}

// A NaN or infinite value becomes the default from SpaceParams, not the nearest limit; finite
// values are clamped. Later stages rely on these ranges, for instance when the size goes under a
// square root.
SpaceParams Space::limited (const SpaceParams& p) noexcept
{
    const SpaceParams d;
    SpaceParams l;
    l.cloudSend = clampFinite (p.cloudSend, 0.0f, 1.0f, d.cloudSend);
    l.cloudCharacter = clampFinite (p.cloudCharacter, 0.0f, 1.0f, d.cloudCharacter);
    l.shimmer = clampFinite (p.shimmer, 0.0f, 1.0f, d.shimmer);
    l.size = clampFinite (p.size, 0.0f, 1.0f, d.size);
    l.decay = clampFinite (p.decay, 0.0f, 1.0f, d.decay);
    l.tilt = clampFinite (p.tilt, -1.0f, 1.0f, d.tilt);
    l.stereoWidth = clampFinite (p.stereoWidth, 0.0f, 2.0f, d.stereoWidth);
    l.mix = clampFinite (p.mix, 0.0f, 1.0f, d.mix);
    l.absorb = clampFinite (p.absorb, 0.0f, 1.0f, d.absorb);
    l.modShape = clampFinite (p.modShape, 0.0f, 1.0f, d.modShape);
    l.preDelayMs = clampFinite (p.preDelayMs, 0.0f, 500.0f, d.preDelayMs);
    l.lowDecayScale = clampFinite (p.lowDecayScale, 0.0f, 1.0f, d.lowDecayScale);
    l.highDecayScale = clampFinite (p.highDecayScale, 0.0f, 1.0f, d.highDecayScale);
    l.decayScale = clampFinite (p.decayScale, 0.0f, 2.0f, d.decayScale);
    l.diffusionTrim = clampFinite (p.diffusionTrim, -1.0f, 1.0f, d.diffusionTrim);
    l.earlyTrim = clampFinite (p.earlyTrim, -1.0f, 1.0f, d.earlyTrim);
    l.dampingTrim = clampFinite (p.dampingTrim, -1.0f, 1.0f, d.dampingTrim);
    l.modRateScale = clampFinite (p.modRateScale, 0.0f, 4.0f, d.modRateScale);
    l.modDepthScale = clampFinite (p.modDepthScale, 0.0f, 2.0f, d.modDepthScale);
    return l;
}

Space::Space()
{
    const SpaceParams d;
    // The order must match the ramp indices used to read the values back, here and in setParams().
    const float targets[numRamps] { d.cloudSend, d.cloudCharacter, d.shimmer,     d.size,      d.decay,
                                    d.tilt,      d.stereoWidth,    d.mix,         d.preDelayMs };
    for (int i = 0; i < numRamps; ++i)
        ramps[(size_t) i].setCurrentAndTargetValue (targets[i]);
}

void Space::prepare (double rate, int largestBlock)
{
    sampleRate = safeRate (rate);
    cloud.prepare (sampleRate);
    reverb.prepare (sampleRate);
    // One-pole coefficient that splits the signal at 700 Hz, about 0.912 at 48000 Hz.
    const auto shelfCoef = static_cast<float> (std::clamp (std::exp (-2.0 * pi * 700.0 / sampleRate), 0.0, 0.9999));
    shelfLeft.coef = shelfRight.coef = shelfCoef;
    shelfLeft.state = shelfRight.state = 0.0f;
    absorber.prepare (sampleRate);

    // Room for at least 8192 samples, so that usual block sizes never make process() allocate.
    const auto size = (size_t) std::max ({ largestBlock, 64, 8192 });
    for (auto& channel : scratch)
        if (channel.size() != size)
            channel.assign (size, 0.0f);

    for (auto& ramp : ramps)
    {
        // Ramps last 50 ms, 2400 samples at 48000 Hz. The target is put back as the current value
        // too, so a ramp in progress jumps to its end.
        const auto target = ramp.getTargetValue();
        ramp.reset (static_cast<int> (0.05 * sampleRate));
        ramp.setCurrentAndTargetValue (target);
    }
    reset();
}

void Space::reset() noexcept
{
    cloud.reset();
    reverb.reset();
    shelfLeft.state = shelfRight.state = 0.0f;
    absorber.reset();
    for (auto& channel : scratch)
        std::fill (channel.begin(), channel.end(), 0.0f);
}

// Values that have a ramp glide to their new target; the others, such as absorb and the trims, are
// read from stored and take effect at the next block.
void Space::setParams (const SpaceParams& params) noexcept
{
    stored = limited (params);
    const float targets[numRamps] { stored.cloudSend, stored.cloudCharacter, stored.shimmer,
                                    stored.size,      stored.decay,          stored.tilt,
                                    stored.stereoWidth, stored.mix,          stored.preDelayMs };
    // An unchanged target is left alone, so calling this for every block does not restart a ramp
    // in progress.
    for (int i = 0; i < numRamps; ++i)
        if (! juce::approximatelyEqual (targets[i], ramps[(size_t) i].getTargetValue()))
            ramps[(size_t) i].setTargetValue (targets[i]);
}

// Takes size, decay, shimmer and pre-delay from the ramps and the rest from stored, so it has to
// be called after process() has advanced the ramps.
ReverbSettings Space::reverbSettings() const noexcept
{
    ReverbSettings s;
    s.size = ramps[rampSize].getCurrentValue();
    s.decay = ramps[rampDecay].getCurrentValue();
    s.shimmer = ramps[rampShimmer].getCurrentValue();
    s.modShape = stored.modShape;
    s.preDelayMs = ramps[rampPreDelay].getCurrentValue();
    s.lowDecayScale = stored.lowDecayScale;
    s.highDecayScale = stored.highDecayScale;
    s.decayScale = stored.decayScale;
    s.diffusionTrim = stored.diffusionTrim;
    s.earlyTrim = stored.earlyTrim;
    s.dampingTrim = stored.dampingTrim;
    s.modRateScale = stored.modRateScale;
    s.modDepthScale = stored.modDepthScale;
    return s;
}

void Space::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto channels = buffer.getNumChannels();
    const auto n = buffer.getNumSamples();
    if (channels < 1 || n < 1)
        return;

    // A single channel is passed with a null right pointer; channels beyond the second are
    // silenced below.
    process (buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr, n);
    if (channels > 2 && ! buffer.hasBeenCleared())
        for (int ch = 2; ch < channels; ++ch)
            buffer.clear (ch, 0, n);
}

void Space::process (float* left, float* right, int n) noexcept
{
    if (left == nullptr || n < 1)
        return;

    if ((size_t) n > scratch[0].size())
        for (auto& channel : scratch)
            channel.resize ((size_t) n); // only with a block larger than prepared, which the rules allow

    // Must come before the values are read, including those read by reverbSettings(). Each ramp
    // moves by the whole block, so a gain changes in steps of one block.
    for (auto& ramp : ramps)
        ramp.skip (n);
    const auto e = ramps[rampCloudSend].getCurrentValue();
    const auto c = ramps[rampCloudCharacter].getCurrentValue();
    const auto h = ramps[rampShimmer].getCurrentValue();
    const auto z = ramps[rampSize].getCurrentValue();
    const auto t = ramps[rampTilt].getCurrentValue();
    const auto w = ramps[rampStereoWidth].getCurrentValue();
    const auto m = ramps[rampMix].getCurrentValue();

    cloud.setAmounts (e, c, h);
    reverb.configure (Reverb::design (reverbSettings(), sampleRate), useSilentPaths());
    shelfLeft.setTilt (t);
    shelfRight.setTilt (t);

    auto* dryL = scratch[0].data();
    auto* dryR = scratch[1].data();
    auto* cloudL = scratch[2].data();
    auto* cloudR = scratch[3].data();
    auto* wetL = scratch[4].data();
    auto* wetR = scratch[5].data();

    // The dry signal is copied because left and right are overwritten at the end and the mix still
    // needs it; a mono input feeds both sides.
    std::copy (left, left + n, dryL);
    std::copy (right != nullptr ? right : left, (right != nullptr ? right : left) + n, dryR);
    cloud.process (dryL, dryR, cloudL, cloudR, n);

    // Silent stretches: a loop below whose inputs are all +0.0f and whose gains are not negative gives +0.0f and
    // leaves its states as they were, so it is skipped (each check is made on what the stage before gave).
    const auto silentPaths = useSilentPaths();
    const auto positiveZero = [n] (const float* a, const float* b)
    { return allPositiveZero (a, n) && allPositiveZero (b, n); };
    // Each test builds on the one before, so a block with sound in it stops at its first scan.
    const auto dryIsZero = silentPaths && positiveZero (dryL, dryR);
    const auto cloudIsZero = dryIsZero && positiveZero (cloudL, cloudR);

    // The cloud is heard twice: this share feeds the reverb, and cloudShare further down goes
    // straight to the shelves.
    const auto send = 0.85f * e;
    if (cloudIsZero && send >= 0.0f)
    {
        std::fill (wetL, wetL + n, 0.0f);
        std::fill (wetR, wetR + n, 0.0f);
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            wetL[i] = dryL[i] + send * cloudL[i];
            wetR[i] = dryR[i] + send * cloudR[i];
        }
    }
    // Works in place: the wet buffers go in as the reverb's feed and come back as its output.
    reverb.process (wetL, wetR, wetL, wetR, n);

    const auto cloudShare = 0.9f * e;
    // The reverb return is silent at size 0, about 0.74 at 0.25, and full from about 0.45 upwards.
    const auto returnGain = std::sqrt (std::min (2.2f * z, 1.0f));
    // The state is the low part and the remainder is the high part; they add up to the input, so a
    // tilt of 0 leaves the signal unchanged.
    auto shelve = [] (ShelfPair& shelf, float x)
    {
        shelf.state = shelf.coef * shelf.state + (1.0f - shelf.coef) * x;
        return (x - shelf.state) * shelf.highGain + shelf.state * shelf.lowGain;
    };
    // A shelf still holding a value has a tail to give even for zero input, so it may be skipped
    // only when its state is positive zero.
    const auto shelfAtRest = [] (const ShelfPair& shelf)
    {
        return allPositiveZero (&shelf.state, 1) && shelf.coef >= 0.0f && shelf.coef <= 1.0f
               && shelf.highGain >= 0.0f && shelf.lowGain >= 0.0f;
    };
    const auto shelvesSkipped = cloudIsZero && cloudShare >= 0.0f && returnGain >= 0.0f && shelfAtRest (shelfLeft)
                                && shelfAtRest (shelfRight) && positiveZero (wetL, wetR);
    if (! shelvesSkipped)
    {
        for (int i = 0; i < n; ++i)
        {
            wetL[i] = shelve (shelfLeft, cloudShare * cloudL[i] + returnGain * wetL[i]);
            wetR[i] = shelve (shelfRight, cloudShare * cloudR[i] + returnGain * wetR[i]);
        }
    }

    // Runs even when the shelves were skipped, and the last silence check looks at the wet buffers
    // after it.
    absorber.process (dryL, dryR, wetL, wetR, n, stored.absorb, true);

    // Equal-power mix: the squares of the two gains add up to 1, with about 0.707 each at m = 0.5.
    const auto dryGain = static_cast<float> (std::cos (m * pi / 2.0));
    const auto wetGain = static_cast<float> (std::sin (m * pi / 2.0));
    // Everything +0.0f: the mix gives +0.0f, which the (silent) input already holds.
    if (dryIsZero && dryGain >= 0.0f && wetGain >= 0.0f && w >= 0.0f && positiveZero (wetL, wetR))
        return;
    for (int i = 0; i < n; ++i)
    {
        const auto mid = 0.5f * (wetL[i] + wetR[i]);
        // The difference is not halved, so a width of 0.5 gives the channels back as they were:
        // 0.4 and 0.2 have mid 0.3 and side 0.1. Width 0 is mono and larger values widen.
        const auto side = (wetL[i] - wetR[i]) * w;
        // Only the wet part is clipped; the dry part passes with its gain alone.
        const auto outL = dryGain * dryL[i] + wetGain * softClip (mid + side);
        const auto outR = dryGain * dryR[i] + wetGain * softClip (mid - side);
        if (right != nullptr)
        {
            left[i] = outL;
            right[i] = outR;
        }
        else
        {
            // Mono output is the average of both sides, so the side part cancels except for what
            // clipping changes.
            left[i] = 0.5f * (outL + outR);
        }
    }
}
} // namespace sorvane::engine
