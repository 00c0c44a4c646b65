#include "engine/Reverb.h"

#include "engine/EngineFunctions.h"
#include "engine/Sanitise.h"
#include "engine/Tanh.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>

namespace sorvane::engine
{
namespace
{
constexpr double pi = 3.141592653589793;

constexpr std::array<float, 16> lineMs { 17.31f, 19.87f, 22.63f, 26.11f, 29.77f, 34.21f,  39.07f,  44.83f,
                                         51.27f, 58.81f, 67.39f, 77.03f, 88.37f, 101.09f, 115.91f, 132.67f };
constexpr std::array<float, 16> nestedAMs { 4.77f,  5.31f,  6.13f,  6.79f,  7.41f,  8.09f,  8.83f,  9.47f,
                                            10.19f, 10.93f, 11.71f, 12.37f, 13.19f, 14.03f, 14.89f, 15.73f };
constexpr std::array<float, 16> nestedBMs { 17.29f, 18.11f, 19.03f, 19.87f, 20.71f, 21.59f, 22.43f, 23.31f,
                                            24.19f, 25.07f, 25.97f, 26.83f, 27.79f, 28.67f, 29.59f, 30.47f };
constexpr std::array<std::array<float, 6>, 2> diffuserMs { { { 4.77f, 8.31f, 13.91f, 21.17f, 29.83f, 39.47f },
                                                             { 5.19f, 9.13f, 15.31f, 23.29f, 32.11f, 42.73f } } };
constexpr std::array<float, 12> earlyLeftMs { 6.7f, 11.3f, 17.9f, 24.1f, 31.7f, 39.3f,
                                              47.9f, 56.1f, 65.3f, 74.7f, 85.1f, 96.3f };
constexpr std::array<float, 12> earlyRightMs { 8.3f, 13.7f, 19.1f, 26.9f, 34.3f, 41.7f,
                                               50.3f, 58.9f, 68.1f, 78.3f, 88.7f, 99.1f };
// Gain and sign of each early tap in one value.
constexpr std::array<float, 12> earlyGains { 0.9f,  -0.79f, -0.69f, 0.61f, -0.53f, 0.47f,
                                             0.41f, -0.36f, 0.31f,  0.27f, -0.24f, -0.21f };
constexpr std::array<float, 32> modulatorRatesAB { 0.11f,  0.17f,  0.23f,  0.29f,  0.37f,  0.43f,  0.53f,  0.61f,
                                                   0.13f,  0.19f,  0.31f,  0.41f,  0.47f,  0.59f,  0.67f,  0.71f,
                                                   0.073f, 0.091f, 0.107f, 0.127f, 0.149f, 0.163f, 0.181f, 0.199f,
                                                   0.079f, 0.097f, 0.113f, 0.131f, 0.151f, 0.167f, 0.187f, 0.211f };
constexpr int bankB = 16;
constexpr int bankC = 32;

int samplesFor (double ms, double rate) noexcept
{
    return static_cast<int> (ms * rate / 1000.0);
}

float onePoleCoef (double cutoff, double rate) noexcept
{
    return static_cast<float> (std::clamp (std::exp (-2.0 * pi * cutoff / rate), 0.0, 0.9999));
}
} // namespace

//======================================================================================================================
void DelayRing::setSize (int minimum)
{
    auto size = 1;
    while (size <= minimum)
        size <<= 1;
    buffer.resize ((size_t) (size + guard));
    mask = size - 1;
    clear();
}

void DelayRing::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    write = 0;
}

//======================================================================================================================
float designOnePole (double cutoff, double probe, double rate, bool highPass) noexcept
{
    const auto a = std::clamp (std::exp (-2.0 * pi * cutoff / rate), 0.0, 0.9999);
    const auto w = 2.0 * pi * probe / rate;
    const auto lowPass = (1.0 - a) / (1.0 - a * std::polar (1.0, -w));
    return static_cast<float> (std::abs (highPass ? 1.0 - lowPass : lowPass));
}

Reverb::Reverb()
{
    for (int k = 0; k < numModulators; ++k)
        modulators[(size_t) k].rate = k < bankC ? modulatorRatesAB[(size_t) k] : 0.09f + 0.031f * (k - bankC);
}

void Reverb::prepare (double rate)
{
    sampleRate = safeRate (rate);
    const auto R = sampleRate;

    for (size_t i = 0; i < numLines; ++i)
    {
        lines[i].setSize (samplesFor (lineMs[i] * 1.75 + 40.0, R) + 11);
        nestedA[i].ring.setSize (samplesFor (nestedAMs[i] * 2.0 + 10.0, R) + 11);
        nestedB[i].ring.setSize (samplesFor (nestedBMs[i] * 2.0 + 10.0, R) + 11);
    }
    for (size_t side = 0; side < 2; ++side)
        for (size_t j = 0; j < numDiffusers; ++j)
            diffusers[side][j].ring.setSize (samplesFor (diffuserMs[side][j] * 1.75 + 10.0, R) + 11);
    earlyLeft.setSize (samplesFor (96.3 * 1.75 + 20.0, R) + 11);
    earlyRight.setSize (samplesFor (99.1 * 1.75 + 20.0, R) + 11);
    preDelayLeft.setSize (samplesFor (520.0, R) + 11);
    preDelayRight.setSize (samplesFor (520.0, R) + 11);

    shiftLeft.window = static_cast<float> (std::max (1, samplesFor (62.0, R)));
    shiftRight.window = static_cast<float> (std::max (1, samplesFor (71.0, R)));
    shiftLeft.ring.setSize (samplesFor (62.0, R) + 259);
    shiftRight.ring.setSize (samplesFor (71.0, R) + 259);
    shiftCoef = onePoleCoef (5200.0, R);

    longestRing = 0;
    for (size_t i = 0; i < numLines; ++i)
        longestRing = std::max ({ longestRing, lines[i].size(), nestedA[i].ring.size(), nestedB[i].ring.size() });
    for (const auto& side : diffusers)
        for (const auto& d : side)
            longestRing = std::max (longestRing, d.ring.size());
    longestRing = std::max ({ longestRing, earlyLeft.size(), earlyRight.size(), preDelayLeft.size(),
                              preDelayRight.size() });
    longestShiftRing = std::max (shiftLeft.ring.size(), shiftRight.ring.size());

    for (int k = 0; k < numModulators; ++k)
    {
        const auto x = k * 0.618034;
        modulators[(size_t) k].phase = static_cast<float> (x - std::floor (x));
    }

    configure (design (ReverbSettings {}, R));
    reset();
}

float Reverb::nextUniform() noexcept
{
    rng = (rng * 25214903917ull + 11ull) & ((1ull << 48) - 1);
    return std::min (static_cast<float> (static_cast<double> (rng >> 16) * (1.0 / 4294967296.0)), 0.9999999f);
}

void Reverb::reset() noexcept
{
    rng = 20862;
    for (auto& l : lines)
        l.clear();
    for (size_t i = 0; i < numLines; ++i)
    {
        nestedA[i].ring.clear();
        nestedB[i].ring.clear();
    }
    for (auto& side : diffusers)
        for (auto& d : side)
            d.ring.clear();
    earlyLeft.clear();
    earlyRight.clear();
    preDelayLeft.clear();
    preDelayRight.clear();
    shiftLeft.ring.clear();
    shiftRight.ring.clear();

    lowState.fill (0.0f);
    highState.fill (0.0f);
    cutState.fill (0.0f);
    shiftStateLeft = shiftStateRight = 0.0f;
    dcInLeft = dcOutLeft = dcInRight = dcOutRight = 0.0f;

    for (auto& m : modulators)
    {
        rng = (rng * 25214903917ull + 11ull) & ((1ull << 48) - 1);
        m.previous = 0.0f;
        m.next = (((rng >> 16) >> 30) & 1u) != 0 ? 1.0f : -1.0f;
    }

    shiftLeft.phase = shiftRight.phase = 0.0f;
    tick = 0;
    quietRun = quietShiftRun = std::numeric_limits<std::int64_t>::max() / 2;
    feedbackLeft = feedbackRight = 0.0f;
}

ReverbDesign Reverb::design (const ReverbSettings& s, double rate) noexcept
{
    const auto R = safeRate (rate);
    const auto z = static_cast<double> (s.size);
    const auto d = static_cast<double> (s.decay);

    ReverbDesign out;
    const auto c = 1.5 * z + 0.25;
    out.sizeFactor = static_cast<float> (c);
    out.sizeRoot = static_cast<float> (std::sqrt (std::max (c, 0.0)));
    out.diffuserGain = static_cast<float> (std::min (0.12 * z + 0.62 + 0.12 * s.diffusionTrim, 0.85));
    out.nestedGain = static_cast<float> (std::min (0.14 * z + 0.62 + 0.1 * s.diffusionTrim, 0.86));
    out.modDepth = static_cast<float> ((0.0042 * z + 0.001) * R * s.modDepthScale * (0.55 * s.modShape + 0.75));
    out.modShape = std::clamp (s.modShape, 0.0f, 1.0f);
    out.modRateFactor = s.modRateScale;

    const auto T = std::clamp ((30.0 * std::pow (std::max (d, 0.0), 2.3) + 0.4) * s.decayScale, 0.05, 60.0);
    out.midDecay = static_cast<float> (T);
    out.highDecay = static_cast<float> (
        std::clamp (std::clamp ((1.0 - 0.82 * d) * (0.8 * s.dampingTrim + 1.0), 0.1, 1.8) * T * s.highDecayScale, 0.05,
                    60.0));
    out.lowDecay = static_cast<float> (std::clamp (T * s.lowDecayScale, 0.05, 60.0));
    out.lowCut = static_cast<float> (40.0 * d + 30.0);
    out.preDelay = static_cast<float> (s.preDelayMs * R / 1000.0);
    out.earlyLevel = static_cast<float> ((0.42 * z + 0.38) * (s.earlyTrim + 1.0));
    out.shimmerFeedback = static_cast<float> (std::clamp (0.46 * s.shimmer, 0.0, 0.46));
    return out;
}

void Reverb::configure (const ReverbDesign& design) noexcept
{
    // The Space hands over a design every few samples; an unchanged one would load the same values again.
    if (configuredRate == sampleRate && std::memcmp (&design, &configured, sizeof (ReverbDesign)) == 0)
        return;
    configuredRate = sampleRate;

    const auto R = sampleRate;
    // A moving decay reloads the design every few samples; the parts that depend only on the rate or the size are
    // kept from the last load that worked them out.
    if (keptRate != R)
    {
        keptRate = R;
        keptLow = std::max (designOnePole (400.0, 250.0, R, false), 0.05f);
        keptHigh = std::max (designOnePole (2800.0, 6000.0, R, true), 0.05f);
    }
    const auto bLow = keptLow;
    const auto bHigh = keptHigh;
    const auto bCut = std::max (designOnePole (design.lowCut, 250.0, R, true), 0.05f);
    const auto c = static_cast<double> (design.sizeFactor);
    const auto r = static_cast<double> (design.sizeRoot);
    if (! keptSize || keptSizeFactor != design.sizeFactor || keptSizeRoot != design.sizeRoot)
    {
        keptSize = true;
        keptSizeFactor = design.sizeFactor;
        keptSizeRoot = design.sizeRoot;
        for (size_t i = 0; i < numLines; ++i)
        {
            keptLoop[i] = (c * lineMs[i] + r * (nestedAMs[i] + nestedBMs[i])) / 1000.0;
            keptLongest[i] = std::pow (10.0, -3.0 * keptLoop[i] / 60.0);
        }
    }

    for (size_t i = 0; i < numLines; ++i)
    {
        const auto g = -3.0 * keptLoop[i];
        const auto mid = std::pow (10.0, g / std::max (static_cast<double> (design.midDecay), 0.02));
        const auto cap = keptLongest[i] / std::max (mid, 1.0e-6);
        const auto low = std::pow (10.0, g / std::max (static_cast<double> (design.lowDecay), 0.02));
        const auto high = std::pow (10.0, g / std::max (static_cast<double> (design.highDecay), 0.02));
        midGain[i] = static_cast<float> (mid);
        lowFactor[i] = static_cast<float> (std::clamp ((low / (bCut * mid) - 1.0) / bLow + 1.0, 0.02, cap));
        highFactor[i] = static_cast<float> (std::clamp ((high / mid - 1.0) / bHigh + 1.0, 0.02, cap));

        nestedA[i].base = static_cast<float> (nestedAMs[i] * R * r / 1000.0);
        nestedA[i].gain = design.nestedGain;
        nestedB[i].base = static_cast<float> (nestedBMs[i] * R * r / 1000.0);
        nestedB[i].gain = design.nestedGain;
    }

    lowCoef = onePoleCoef (400.0, R);
    highCoef = onePoleCoef (2800.0, R);
    cutCoef = onePoleCoef (design.lowCut, R);

    for (size_t side = 0; side < 2; ++side)
        for (size_t j = 0; j < numDiffusers; ++j)
        {
            diffusers[side][j].base = static_cast<float> (diffuserMs[side][j] * R * c / 1000.0);
            diffusers[side][j].gain = design.diffuserGain;
        }

    configured = design;
    modStep = static_cast<float> (design.modRateFactor / R);
}

void Reverb::modulate() noexcept
{
    const auto shape = configured.modShape;
    for (auto& m : modulators)
    {
        m.phase += m.rate * modStep * 32.0f;
        if (m.phase >= 1.0f)
        {
            // A remainder, not a subtraction: a fast rate may carry the phase past several cycles at once.
            m.phase -= std::floor (m.phase);
            m.previous = m.next;
            const auto magnitude = 0.55f + 0.45f * nextUniform();
            m.next = m.next > 0.0f ? -magnitude : magnitude;
        }

        const auto sine = fastSin (m.phase);
        const auto value = shape > 0.999f
                               ? sine
                               : shape * sine + (1.0f - shape) * 1.3f * (m.previous + (m.next - m.previous) * m.phase);
        const auto k = (size_t) (&m - modulators.data());
        modIncrement[k] = (value - modCurrent[k]) / 32.0f;
    }
}

void Reverb::advanceModulators() noexcept
{
    // New modulator targets every 32 samples; the values glide towards them sample by sample.
    if (tick <= 0)
    {
        tick = 32;
        modulate();
    }
    --tick;
    for (size_t k = 0; k < numModulators; ++k)
        modCurrent[k] += modIncrement[k];
}

bool Reverb::processSilence (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                             int n) noexcept
{
    const auto shimmerOn = configured.shimmerFeedback > 1.0e-4f;
    if (quietRun < longestRing || (shimmerOn && quietShiftRun < longestShiftRing))
        return false;

    const auto zero = [] (const auto& values)
    { return std::all_of (values.begin(), values.end(), [] (float x) { return x == 0.0f; }); };
    if (! zero (lowState) || ! zero (highState) || ! zero (cutState)
        || ! zero (std::array<float, 8> { dcInLeft, dcOutLeft, dcInRight, dcOutRight, shiftStateLeft,
                                          shiftStateRight, feedbackLeft, feedbackRight }))
        return false;
    for (int s = 0; s < n; ++s)
        if (inLeft[s] != 0.0f || inRight[s] != 0.0f)
            return false;

    // Every ring holds zeros and every state is zero, so the full render would give zeros and write zeros: only the
    // clocks move on, exactly as they would have.
    for (int s = 0; s < n; ++s)
    {
        advanceModulators();

        if (shimmerOn)
            for (auto* shifter : { &shiftLeft, &shiftRight })
            {
                shifter->phase -= 1.0f / shifter->window;
                if (shifter->phase < 0.0f)
                    shifter->phase -= std::floor (shifter->phase);
            }

        outLeft[s] = 0.0f;
        outRight[s] = 0.0f;
    }

    const auto advance = [n] (DelayRing& ring) { ring.write = (ring.write + n) & ring.mask; };
    for (size_t k = 0; k < numLines; ++k)
    {
        advance (lines[k]);
        advance (nestedA[k].ring);
        advance (nestedB[k].ring);
    }
    for (auto& side : diffusers)
        for (auto& d : side)
            advance (d.ring);
    for (auto* ring : { &earlyLeft, &earlyRight, &preDelayLeft, &preDelayRight })
        advance (*ring);
    quietRun += n;
    if (shimmerOn)
    {
        advance (shiftLeft.ring);
        advance (shiftRight.ring);
        quietShiftRun += n;
    }
    return true;
}

void Reverb::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept
{
    if (lines[0].buffer.empty() || n <= 0)
        return;

    if (processSilence (inLeft, inRight, outLeft, outRight, n))
        return;

    const auto R = static_cast<float> (sampleRate);
    const auto c = configured.sizeFactor;
    const auto depth = configured.modDepth;
    const auto earlyLevel = configured.earlyLevel;
    const auto shimmerFeedback = configured.shimmerFeedback;
    const auto preDelay = configured.preDelay;

    std::array<float, numLines> lineDelay {};
    for (size_t k = 0; k < numLines; ++k)
        lineDelay[k] = lineMs[k] * R * c / 1000.0f;
    std::array<float, 12> tapLeft {}, tapRight {};
    for (size_t i = 0; i < 12; ++i)
    {
        tapLeft[i] = earlyLeftMs[i] * c * R / 1000.0f;
        tapRight[i] = earlyRightMs[i] * c * R / 1000.0f;
    }

    // The reads of a ring come before this sample's write to it, so every read of a stage can be made at once.
    std::array<const DelayRing*, 12> earlyRingsLeft, earlyRingsRight;
    earlyRingsLeft.fill (&earlyLeft);
    earlyRingsRight.fill (&earlyRight);
    std::array<const DelayRing*, 2 * numDiffusers> diffuserRings;
    for (size_t j = 0; j < numDiffusers; ++j)
    {
        diffuserRings[j] = &diffusers[0][j].ring;
        diffuserRings[numDiffusers + j] = &diffusers[1][j].ring;
    }
    std::array<const DelayRing*, 3 * numLines> lineRings;
    std::array<float, numLines> nestedGainA, nestedGainB;
    for (size_t k = 0; k < numLines; ++k)
    {
        lineRings[k] = &lines[k];
        lineRings[numLines + k] = &nestedA[k].ring;
        lineRings[2 * numLines + k] = &nestedB[k].ring;
        nestedGainA[k] = nestedA[k].gain;
        nestedGainB[k] = nestedB[k].gain;
    }

    std::array<float, 12> earlyReadLeft, earlyReadRight;
    std::array<float, 2 * numDiffusers> diffuserDelay, diffuserRead;
    std::array<float, 3 * numLines> lineDelays, lineReads;
    std::array<float, numLines> out {}, pushA, pushB;

    for (int s = 0; s < n; ++s)
    {
        advanceModulators();

        preDelayLeft.push (inLeft[s]);
        preDelayRight.push (inRight[s]);
        const auto pL = preDelayLeft.readCubic (preDelay);
        const auto pR = preDelayRight.readCubic (preDelay);

        earlyLeft.push (pL);
        earlyRight.push (pR);
        readCubicBatch (earlyRingsLeft, tapLeft, earlyReadLeft);
        readCubicBatch (earlyRingsRight, tapRight, earlyReadRight);
        auto eL = 0.0f, eR = 0.0f;
        for (size_t i = 0; i < 12; ++i)
        {
            eL += earlyGains[i] * earlyReadLeft[i];
            eR += earlyGains[i] * earlyReadRight[i];
        }

        auto a = pL + earlyLevel * eL + feedbackLeft;
        auto b = pR + earlyLevel * eR + feedbackRight;

        for (size_t j = 0; j < numDiffusers; ++j)
        {
            const auto m = depth * 0.3f * modCurrent[(size_t) bankC + j];
            diffuserDelay[j] = diffusers[0][j].base + m;
            diffuserDelay[numDiffusers + j] = diffusers[1][j].base - m;
        }
        readCubicBatch (diffuserRings, diffuserDelay, diffuserRead);
        auto diffusersLoud = false;
        for (size_t j = 0; j < numDiffusers; ++j)
        {
            auto& dl = diffusers[0][j];
            const auto vl = diffuserRead[j];
            a -= dl.gain * vl;
            diffusersLoud = diffusersLoud || a != 0.0f;
            dl.ring.push (a);
            a = dl.gain * a + vl;

            auto& dr = diffusers[1][j];
            const auto vr = diffuserRead[numDiffusers + j];
            b -= dr.gain * vr;
            diffusersLoud = diffusersLoud || b != 0.0f;
            dr.ring.push (b);
            b = dr.gain * b + vr;
        }

        for (size_t k = 0; k < numLines; ++k)
        {
            const auto m = (0.7f * modCurrent[k] + 0.3f * modCurrent[(size_t) bankB + k]) * depth;
            lineDelays[k] = lineDelay[k] + m;
            lineDelays[numLines + k] = nestedA[k].base + 0.25f * m;
            lineDelays[2 * numLines + k] = nestedB[k].base - 0.2f * m;
        }
        readCubicBatch (lineRings, lineDelays, lineReads);

        for (size_t k = 0; k < numLines; ++k)
        {
            auto y = lineReads[k];

            const auto va = lineReads[numLines + k];
            y -= nestedGainA[k] * va;
            pushA[k] = y;
            y = nestedGainA[k] * y + va;

            const auto vb = lineReads[2 * numLines + k];
            y -= nestedGainB[k] * vb;
            pushB[k] = y;
            y = nestedGainB[k] * y + vb;

            y *= midGain[k];
            auto& lo = lowState[k];
            lo = lowCoef * lo + (1.0f - lowCoef) * y;
            y = lo * lowFactor[k] + (y - lo);
            auto& hi = highState[k];
            hi = highCoef * hi + (1.0f - highCoef) * y;
            y = (y - hi) * highFactor[k] + hi;
            auto& lc = cutState[k];
            lc = cutCoef * lc + (1.0f - cutCoef) * y;
            out[k] = y - lc;
        }
        for (size_t k = 0; k < numLines; ++k)
        {
            nestedA[k].ring.push (pushA[k]);
            nestedB[k].ring.push (pushB[k]);
        }

        const auto left = (out[0] - out[2] + out[4] - out[6] + out[8] - out[10] + out[12] - out[14]) * 0.35355338f;
        const auto right = (-out[1] + out[3] - out[5] + out[7] - out[9] + out[11] - out[13] + out[15]) * 0.35355338f;

        auto h = out;
        for (size_t span = 1; span < numLines; span <<= 1)
            for (size_t i = 0; i < numLines; i += span << 1)
                for (size_t j = i; j < i + span; ++j)
                {
                    const auto x = h[j];
                    const auto y = h[j + span];
                    h[j] = x + y;
                    h[j + span] = x - y;
                }
        std::array<float, numLines> pushLine;
        for (size_t k = 0; k < numLines; ++k)
        {
            static constexpr float inputSign[] { 0.25f, 0.25f, -0.25f, -0.25f };
            const auto input = (k % 2 == 0 ? a : b) * inputSign[k % 4];
            pushLine[k] = 0.25f * h[k] + input;
            lines[k].push (pushLine[k]);
        }

        auto loud = inLeft[s] != 0.0f || inRight[s] != 0.0f || pL != 0.0f || pR != 0.0f || diffusersLoud;
        for (size_t k = 0; k < numLines; ++k)
            loud = loud || pushA[k] != 0.0f || pushB[k] != 0.0f || pushLine[k] != 0.0f;
        quietRun = loud ? 0 : quietRun + 1;

        const auto yL = left - dcInLeft + 0.9975f * dcOutLeft;
        const auto yR = right - dcInRight + 0.9975f * dcOutRight;
        dcInLeft = left;
        dcInRight = right;
        dcOutLeft = yL;
        dcOutRight = yR;

        if (shimmerFeedback > 1.0e-4f)
        {
            auto shift = [this] (Shifter& shifter, float y, float& state)
            {
                shifter.ring.push (y);
                shifter.phase -= 1.0f / shifter.window;
                if (shifter.phase < 0.0f)
                    shifter.phase -= std::floor (shifter.phase);
                const auto other = shifter.phase >= 0.5f ? shifter.phase - 0.5f : shifter.phase + 0.5f;
                const auto v = shifter.ring.readCubic (shifter.phase * shifter.window + 8.0f)
                                   * std::sin (static_cast<float> (pi) * shifter.phase)
                               + shifter.ring.readCubic (other * shifter.window + 8.0f)
                                     * std::sin (static_cast<float> (pi) * other);
                state = shiftCoef * state + (1.0f - shiftCoef) * v;
                return state;
            };
            quietShiftRun = yL != 0.0f || yR != 0.0f ? 0 : quietShiftRun + 1;
            // The once-rounded tanh: within one unit of the exact value, where the library's is within two.
            feedbackLeft = tanhRounded (shimmerFeedback * shift (shiftLeft, yL, shiftStateLeft));
            feedbackRight = tanhRounded (shimmerFeedback * shift (shiftRight, yR, shiftStateRight));
        }
        else
        {
            feedbackLeft = feedbackRight = 0.0f;
        }

        outLeft[s] = yL;
        outRight[s] = yR;
    }
}
} // namespace sorvane::engine
