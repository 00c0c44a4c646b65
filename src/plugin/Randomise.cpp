#include "plugin/Randomise.h"

#include "plugin/ParameterLayout.h"

namespace sorvane::randomise
{
namespace
{
/** The draws of one call; the order of the calls on it is the order of the random stream. */
struct Source
{
    juce::Random& random;

    int index (int n) { return random.nextInt (n); }
    float unit() { return random.nextFloat(); }
    float range (float lo, float hi) { return lo + (hi - lo) * unit(); }

    /** A coin that fails with probability `threshold`, giving 0; otherwise the value is drawn next. */
    float coin (float threshold, float lo, float hi) { return unit() < threshold ? 0.0f : range (lo, hi); }
};

float gravity (Source& s)
{
    // Mostly light, sometimes moderate, rarely heavy: three bands with gaps between them.
    const auto band = s.unit();
    const auto u = s.unit();
    if (band < 0.72f)
        return 0.06f + 0.08f * u;
    if (band < 0.9f)
        return 0.18f + 0.08f * u;
    return 0.48f + 0.22f * u;
}
} // namespace

std::array<Draw, numDraws> drawPatch (juce::Random& random)
{
    Source s { random };
    std::array<Draw, numDraws> d {};
    int n = 0;
    auto put = [&] (const char* id, float value) { d[(size_t) n++] = { id, value }; };

    // Each value is drawn in its own statement so that the order of the random stream is fixed.
    put ("wave", (float) s.index (8)); // the ninth wave is left out
    put ("interval", (float) s.index (5));
    put ("pair", s.range (0.2f, 0.9f));
    put ("detune", s.coin (0.6f, -14.0f, 14.0f));
    put ("frame", s.range (-0.9f, 0.9f));
    put ("gravity", gravity (s));
    put ("tone", s.range (-0.55f, 0.35f));
    put ("space", s.range (0.35f, 0.9f));
    put ("attack", s.range (0.0f, 0.9f));
    put ("release", s.range (0.2f, 0.92f));
    put ("edge", s.range (0.0f, 0.28f));
    put ("absorb", s.range (0.28f, 0.55f));
    put ("temperature", s.range (-0.6f, 0.55f));
    put ("resonance", s.range (0.0f, 0.45f));
    put ("shimmer", s.range (0.05f, 0.9f));
    put ("grainMs", s.range (20.0f, 200.0f));
    put ("retrograde", s.coin (0.75f, 0.2f, 0.45f));
    put ("crackle", s.coin (0.7f, 0.1f, 0.4f));
    put ("glide", s.coin (0.8f, 60.0f, 700.0f));
    put ("wander", s.coin (0.45f, 0.15f, 0.7f));
    put ("width", s.range (0.55f, 1.3f));

    std::array<float, 7> bias {};
    for (auto& b : bias)
        b = s.range (-0.6f, 0.9f);

    // Tide, Iron and Flare all high at once sound harsh: pull Tide and Flare down together.
    if (bias[3] > 0.45f && bias[4] > 0.45f && bias[6] > 0.45f)
    {
        const auto c = s.range (-0.2f, 0.3f);
        bias[3] = c;
        bias[6] = c;
    }

    for (size_t i = 0; i < bias.size(); ++i)
        put (params::biasIds[i], bias[i]);

    jassert (n == numDraws);
    return d;
}

void setPlainValue (juce::AudioProcessorValueTreeState& tree, const char* id, float value)
{
    auto* parameter = tree.getParameter (id);
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    const auto normalised = range.convertTo0to1 (range.snapToLegalValue (value));
    parameter->setValueNotifyingHost (normalised);
}
} // namespace sorvane::randomise
