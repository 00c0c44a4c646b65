/*
 * Checks random patches in two stages: the draw by itself as a function of its seed, then the
 * processor putting a draw to use. The first stage pins the order of the ids, replays the start of
 * the random stream and measures spans and odds over thousands of fixed seeds. The second calls
 * randomisePatch, which is given no seed, so it tests rules that hold for whatever comes out: a
 * listener logs the gestures, and snapshots of all parameters are compared before the draw, after
 * it and after an undo.
 */
#include "plugin/ParameterLayout.h"
#include "plugin/Randomise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

namespace sorvane::randomise
{
namespace
{
// Keyed by id, so the order of the draws is lost here and a repeated id would keep only its last
// value. Tests read it with at(), which throws on a missing id instead of quietly giving 0.
std::map<std::string, float> drawMap (juce::int64 seed)
{
    juce::Random r (seed);
    std::map<std::string, float> m;
    for (const auto& d : drawPatch (r))
        m[d.id] = d.value;
    return m;
}

TEST (Randomise, DrawsInTheFixedOrder)
{
    const char* const order[] = { "wave",   "interval",    "pair",      "detune",  "frame",      "gravity",
                                  "tone",   "space",       "attack",    "release", "edge",       "absorb",
                                  "temperature", "resonance", "shimmer", "grainMs", "retrograde", "crackle",
                                  "glide",  "wander",      "width",     "biasDrift", "biasHalo", "biasGlass",
                                  "biasTide", "biasIron",  "biasHollow", "biasFlare" };
    juce::Random r (7);
    const auto draws = drawPatch (r);
    // The loop indexes the list by numDraws, so a new draw needs its name added above, at its
    // place in the stream.
    for (int i = 0; i < numDraws; ++i)
        EXPECT_STREQ (draws[(size_t) i].id, order[i]) << i;
    for (const auto& d : draws)
        EXPECT_NE (params::findParameter (d.id), nullptr) << d.id;
}

TEST (Randomise, SameSeedSameDrawsAndTheStreamIsTakenInOrder)
{
    EXPECT_EQ (drawMap (1234), drawMap (1234));
    EXPECT_NE (drawMap (1234), drawMap (1235));

    // Replays the start of the stream by hand: the draws are taken one after the other, coins before values.
    for (juce::int64 seed = 1; seed < 40; ++seed)
    {
        SCOPED_TRACE (seed);
        juce::Random replay (seed);
        const auto wave = replay.nextInt (8);
        const auto interval = replay.nextInt (5);
        const auto pair = 0.2f + 0.7f * replay.nextFloat();
        // The second number is taken only when the coin lands at 0.6 or above. A coin of 0.3 gives
        // 0 and frame gets the very next number; a coin of 0.8 followed by 0.75 gives -14 + 21 =
        // 7, and frame gets the one after that.
        const auto detune = replay.nextFloat() < 0.6f ? 0.0f : -14.0f + 28.0f * replay.nextFloat();
        const auto frame = -0.9f + 1.8f * replay.nextFloat();
        const auto m = drawMap (seed);
        EXPECT_EQ (m.at ("wave"), (float) wave);
        EXPECT_EQ (m.at ("interval"), (float) interval);
        EXPECT_FLOAT_EQ (m.at ("pair"), pair);
        EXPECT_FLOAT_EQ (m.at ("detune"), detune);
        EXPECT_FLOAT_EQ (m.at ("frame"), frame);
    }
}

TEST (Randomise, ValuesStayInTheirSpansOverManySeeds)
{
    constexpr int runs = 4000;
    int zeros[5] = {};
    int bands[3] = {};
    int pulledDown = 0;
    const char* const coinIds[] = { "detune", "retrograde", "crackle", "glide", "wander" };

    for (int seed = 0; seed < runs; ++seed)
    {
        const auto m = drawMap (seed * 7919 + 13);
        EXPECT_LT (m.at ("wave"), 8.0f);
        EXPECT_LT (m.at ("interval"), 5.0f);
        // A coin that switches a value off gives exactly 0, so an exact comparison counts it.
        for (int i = 0; i < 5; ++i)
            zeros[i] += m.at (coinIds[i]) == 0.0f ? 1 : 0;

        const auto g = m.at ("gravity");
        const bool inBand = (g >= 0.06f && g < 0.14f) || (g >= 0.18f && g < 0.26f) || (g >= 0.48f && g < 0.70f);
        ASSERT_TRUE (inBand) << g;
        // The cuts at 0.15 and 0.3 lie in the gaps between the bands, so a value that passed the
        // check above is sorted without doubt: 0.20 counts for the middle band.
        ++bands[g < 0.15f ? 0 : (g < 0.3f ? 1 : 2)];

        for (const auto* id : params::biasIds)
            ASSERT_TRUE (m.at (id) >= -0.6f && m.at (id) < 0.9f);
        // Equal values mark a pulled-down draw, as two independent draws hardly ever coincide. The
        // shared value stays below 0.3 and so under the 0.45 limit, which keeps the three biases
        // from being high together.
        if (m.at ("biasTide") == m.at ("biasFlare"))
        {
            ++pulledDown;
            EXPECT_GE (m.at ("biasTide"), -0.2f);
            EXPECT_LT (m.at ("biasTide"), 0.3f);
        }
        ASSERT_FALSE (m.at ("biasTide") > 0.45f && m.at ("biasIron") > 0.45f && m.at ("biasFlare") > 0.45f);
        EXPECT_GE (m.at ("grainMs"), 20.0f);
        EXPECT_LT (m.at ("width"), 1.3f);
    }

    // In the order of coinIds, the share of runs in which each value is 0. The seeds are fixed, so
    // the measured shares repeat from run to run; at 4000 runs the tolerance of 0.03 allows 120
    // either way.
    const double expectedZeros[] = { 0.6, 0.75, 0.7, 0.8, 0.45 };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (zeros[i] / (double) runs, expectedZeros[i], 0.03) << coinIds[i];
    EXPECT_NEAR (bands[0] / (double) runs, 0.72, 0.03);
    EXPECT_NEAR (bands[1] / (double) runs, 0.18, 0.03);
    EXPECT_NEAR (bands[2] / (double) runs, 0.10, 0.03);
    // P(all three above 0.45) = 0.3^3 = 2.7 %
    EXPECT_NEAR (pulledDown / (double) runs, 0.027, 0.012);
}
} // namespace
} // namespace sorvane::randomise

#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
namespace
{
// Normalised values in the order of getParameters(), so an index means the same parameter in two
// snapshots and in the list itself.
std::vector<float> allValues (SorvaneProcessor& p)
{
    std::vector<float> v;
    for (auto* parameter : p.getParameters())
        v.push_back (parameter->getValue());
    return v;
}

struct GestureCounter : juce::AudioProcessorListener
{
    int begun = 0, ended = 0;
    std::string told; ///< in order: 'b' a gesture begun, 'v' a value, 'e' a gesture ended
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { told += 'v'; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override
    {
        ++begun;
        told += 'b';
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override
    {
        ++ended;
        told += 'e';
    }
};

TEST (ProcessorRandomise, OneUndoStepThatTouchesOnlyTheSoundParameters)
{
    SorvaneProcessor p;
    // Emptied first, so the single undo step found later can only come from the draw.
    p.history.clear();
    p.userPatchName = "Mine";
    const auto before = allValues (p);
    const int programBefore = p.program;

    GestureCounter counter;
    p.addListener (&counter);
    p.randomisePatch();
    // Removed before the undo below, whose own changes would otherwise be logged as well.
    p.removeListener (&counter);

    EXPECT_EQ (counter.begun, randomise::numDraws);
    EXPECT_EQ (counter.ended, randomise::numDraws);
    // One gesture of the drawn parameters around the whole draw: a host recording by touch takes it whole.
    const auto firstValue = counter.told.find ('v'), lastValue = counter.told.rfind ('v');
    // Without a value both searches give npos, and the two substr checks would no longer split the
    // log.
    ASSERT_NE (firstValue, std::string::npos);
    EXPECT_EQ (counter.told.substr (0, firstValue), std::string ((size_t) randomise::numDraws, 'b'));
    // With the two counts above, this leaves room for nothing but values between the opening and
    // closing gestures.
    EXPECT_EQ (counter.told.substr (lastValue + 1), std::string ((size_t) randomise::numDraws, 'e'));
    ASSERT_EQ (p.history.undoStack.size(), 1u);
    EXPECT_TRUE (p.history.redoStack.empty());
    EXPECT_EQ (p.program, programBefore);
    EXPECT_EQ (p.userPatchName, "Mine");
    EXPECT_FALSE (p.killRequest.load());
    EXPECT_FALSE (p.levelGlide.load());

    const auto after = allValues (p);
    std::set<juce::String> drawn;
    // Only the ids are collected, so the drawn values play no part.
    juce::Random r (1);
    for (const auto& d : randomise::drawPatch (r))
        drawn.insert (d.id);
    const auto& list = p.getParameters();
    for (int i = 0; i < list.size(); ++i)
    {
        // The cast relies on each parameter being a RangedAudioParameter.
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (list[i])->paramID;
        if (! drawn.count (id))
            EXPECT_EQ (after[(size_t) i], before[(size_t) i]) << id;
    }
    // One changed value is enough; which ones change depends on the draw.
    EXPECT_NE (after, before);
    EXPECT_LT (p.parameters.getRawParameterValue ("wave")->load(), 8.0f);

    p.history.undo();
    EXPECT_EQ (allValues (p), before);
    EXPECT_EQ (p.userPatchName, "Mine");
}

TEST (ProcessorRandomise, StoredValuesFollowTheParameterSteps)
{
    SorvaneProcessor p;
    for (int i = 0; i < 20; ++i)
    {
        p.randomisePatch();
        const auto grain = p.parameters.getRawParameterValue ("grainMs")->load();
        const auto glide = p.parameters.getRawParameterValue ("glide")->load();
        const auto detune = p.parameters.getRawParameterValue ("detune")->load();
        // Raw values are in the parameter's own units. Grain and glide land on whole numbers and
        // detune on tenths: 3.7 times 10 is 37, with a small tolerance because a float can't hold
        // most tenths exactly.
        EXPECT_FLOAT_EQ (grain, std::round (grain));
        EXPECT_NEAR (glide, std::round (glide), 1.0e-3f);
        EXPECT_NEAR (detune * 10.0f, std::round (detune * 10.0f), 1.0e-3f);
    }
}
} // namespace
} // namespace sorvane
