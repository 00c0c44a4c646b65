// The modulation slots: rebuilt once a block from the four LFOs, pressure, the mod wheel, the envelope modulator
// and MPE slide, then laid over the block's parameter snapshot.

#include "plugin/SorvaneProcessor.h"

#include "plugin/SteeringIndices.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{
float SorvaneProcessor::modulatedValue (const juce::String& id) const noexcept
{
    return modulatedValue (params::parameterIndex (id));
}

float SorvaneProcessor::modulatedValue (int index) const noexcept
{
    if (index < 0 || index >= params::numParameters)
        return 0.0f;
    return modSlots.apply (index, blockParameters.sources[(size_t) index].load());
}

void SorvaneProcessor::rebuildModulation() noexcept
{
    const auto& ix = steeringIndices();
    auto& p = blockParameters;
    auto& m = modulators;
    const auto n = timing.numSamples;
    const auto rate = renderRate;
    const auto raw = [&p] (int index) { return p.raw[(size_t) index]; };

    // Reads made during the rebuild see the slots already rebuilt in this block and the later ones as the previous
    // block left them.
    const auto modulated = [this, &p] (int index) { return modSlots.apply (index, p.raw[(size_t) index]); };

    const auto fillSlot = [this] (int slot, const DestinationRange* d, float offsetPerRange)
    {
        modSlots.clear (slot);
        if (d != nullptr)
            modSlots.set (slot, d->id, d->index, (d->max - d->min) * offsetPerRange, d->min, d->max);
    };

    // 1. The four LFOs.
    for (int i = 0; i < engine::numLfos; ++i)
    {
        const auto& l = ix.lfos[(size_t) i];
        const auto lfoRate = (double) modulated (l.rate);
        auto depth = modulated (l.depth);
        const auto* d = destinationFor (raw (l.dest));

        engine::advanceLfo (m.lfoRunPhase[(size_t) i], m.lfoCycles[(size_t) i], lfoRate, timing.transportRunning(),
                            timing.ppq, timing.bpm, n, rate);

        if (p.isOn (l.sync))
            depth *= std::pow (std::clamp (raw (ix.gravity), 0.0f, 1.0f), 0.6f)
                     * (0.25f + 0.75f * std::clamp (skyNearness, 0.0f, 1.0f));

        // An LFO never moves its own depth, rate or phase.
        if (d != nullptr && (d->index == l.depth || d->index == l.rate || d->index == l.phase))
            d = nullptr;

        modSlots.clear (i);
        auto offset = 0.0f;
        if (d != nullptr && depth > 0.0f)
        {
            const auto x = (double) (float) m.lfoRunPhase[(size_t) i] + (double) modulated (l.phase) / 360.0;
            const auto shapeValue = raw (l.shape);
            const auto shape = std::isfinite (shapeValue) ? (int) shapeValue : 0;
            const auto v = engine::lfoBlockValue (shape, x, m.lfoCycles[(size_t) i], i, m.lfoHeld[(size_t) i], n, rate);
            offset = 0.5f * (d->max - d->min) * v * depth;
            modSlots.set (i, d->id, d->index, offset, d->min, d->max);
        }
        readout.lfoOffsets[(size_t) i] = offset;
        readout.lfoDepths[(size_t) i] = depth;
    }

    // 2. Pressure, 30 ms.
    m.pressureSmoothed = engine::smoothInput (m.pressureSmoothed, m.pressureTarget, n, rate, 0.03);
    const auto pressureAmount = raw (ix.pressureAmount);
    fillSlot (engine::pressureSlot, std::abs (pressureAmount) > 0.0005f ? destinationFor (raw (ix.pressureDest)) : nullptr,
              pressureAmount * m.pressureSmoothed);

    // 3. Mod wheel, 30 ms; its Tremolo choice drives the output tremolo and takes no slot.
    m.wheelSmoothed = engine::smoothInput (m.wheelSmoothed, m.wheelTarget, n, rate, 0.03);
    const auto wheelAmount = raw (ix.wheelAmount);
    fillSlot (engine::wheelSlot, std::abs (wheelAmount) > 0.0005f ? wheelDestinationFor (raw (ix.wheelDest)) : nullptr,
              wheelAmount * m.wheelSmoothed);

    // 4. The envelope modulator, released with the voicing's release time.
    auto& env = m.envelope;
    env.advance (modulated (ix.envAttack), modulated (ix.envDecay), modulated (ix.envSustain), (float) (n / rate));
    const auto envAmount = modulated (ix.envAmount);
    const auto* envDest = destinationFor (raw (ix.envDest));
    if (envDest != nullptr
        && (envDest->index == ix.envAmount || envDest->index == ix.envAttack || envDest->index == ix.envDecay
            || envDest->index == ix.envSustain))
        envDest = nullptr;
    fillSlot (engine::envelopeSlot, std::abs (envAmount) > 0.0005f ? envDest : nullptr, envAmount * env.level);
    readout.envelopeLevel = env.level;

    // 5. MPE slide, bipolar around its middle, 20 ms.
    modSlots.clear (engine::slideSlot);
    if (p.isOn (renderParameterIndices().mpe))
    {
        m.slideSmoothed = engine::smoothInput (m.slideSmoothed, m.slideTarget, n, rate, 0.02);
        fillSlot (engine::slideSlot, destinationFor (raw (ix.mpeSlideDest)), m.slideSmoothed - 0.5f);
    }
    else
    {
        m.slideTarget = m.slideSmoothed = 0.5f;
    }

    // Every later read of the block sees all eight slots.
    for (int k = 0; k < engine::numModSlots; ++k)
        if (const auto index = modSlots.indices[(size_t) k].load (std::memory_order_relaxed); index >= 0)
            p.modulated[(size_t) index] = modSlots.apply (index, p.raw[(size_t) index]);
}
} // namespace sorvane
