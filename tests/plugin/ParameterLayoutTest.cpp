/*
 * Compares the parameters a constructed processor really exposes with the table in
 * params::parameterSpecs, and pins by number what the table alone can't prove: counts, defaults,
 * range ends, skews and choice sizes. Values cross between two scales here: hosts see 0 to 1,
 * while convertFrom0to1 gives the real value in ms, dB or a choice index. Most tests look a
 * parameter up by id through the fixture, and the others walk the table or the processor's flat
 * list. Changing a default, a range or a choice list in the layout means changing the matching row
 * here too.
 */
#include "plugin/ParameterLayout.h"
#include "plugin/SorvaneProcessor.h"

#include <gtest/gtest.h>

#include <set>

namespace sorvane
{
namespace
{
class ParameterLayoutTest : public ::testing::Test
{
protected:
    // GoogleTest builds the fixture anew for each test, so a value changed in one test can't reach
    // the next.
    SorvaneProcessor processor;

    // Throws on an unknown id instead of returning null, so a mistyped or removed id fails its
    // test with the id in the message. The reference stays valid as long as the fixture's
    // processor.
    juce::RangedAudioParameter& param (const char* id)
    {
        auto* p = processor.parameters.getParameter (id);
        if (p == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *p;
    }

    // Formats the parameter's default, not its current value, which may differ once a program has
    // been applied. 1024 is only a length limit, wide enough that no expected text is cut.
    juce::String defaultText (const char* id)
    {
        auto& p = param (id);
        return p.getText (p.getDefaultValue(), 1024);
    }
};

TEST_F (ParameterLayoutTest, FlatListFollowsTheTable)
{
    const auto& all = processor.getParameters();
    // Must stop the test on a mismatch, because the loop below uses the position in this list as
    // the index into the table.
    ASSERT_EQ (all.size(), params::numParameters);

    // A set drops duplicates, so two parameters sharing an id would leave it smaller than the
    // table, and the size check after the loop would fail.
    std::set<juce::String> ids;
    for (int i = 0; i < all.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        ASSERT_NE (ranged, nullptr);
        const auto& spec = params::parameterSpecs[(size_t) i];
        SCOPED_TRACE (spec.id);
        EXPECT_EQ (ranged->getParameterID(), spec.id);
        EXPECT_EQ (ranged->getName (100), spec.name);
        EXPECT_EQ (ranged->getParameterIndex(), i);
        EXPECT_EQ (ranged->getVersionHint(), spec.version);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_EQ (ranged->getLabel(), "");
        ids.insert (ranged->getParameterID());
    }
    EXPECT_EQ (ids.size(), (size_t) params::numParameters);
    // Pins a position as well as a lookup: an entry put into the table ahead of this one would
    // move it and break the number.
    EXPECT_EQ (params::parameterIndex ("frame"), 115);
    EXPECT_EQ (params::parameterIndex ("nothing"), -1);
}

// JUCE uses the version hint to keep parameter order stable in Audio Units when parameters are
// added, so a hint changed by accident matters even where the id stays the same.
TEST_F (ParameterLayoutTest, VersionTwoOnlyForTheNewerSeventeen)
{
    int count = 0;
    for (const auto& spec : params::parameterSpecs)
        count += spec.version == 2 ? 1 : 0;
    EXPECT_EQ (count, 17);
}

// The total in the name is the sum of both lists, 107 + 2 = 109. Specs that belong to neither list
// add nothing.
TEST_F (ParameterLayoutTest, PatchListHasOneHundredAndNineEntries)
{
    int patch = 0, extra = 0;
    for (const auto& spec : params::parameterSpecs)
    {
        patch += spec.list == params::PatchList::patch ? 1 : 0;
        extra += spec.list == params::PatchList::patchExtra ? 1 : 0;
    }
    EXPECT_EQ (patch, 107);
    EXPECT_EQ (extra, 2);
}

TEST_F (ParameterLayoutTest, DefaultsAndTheirTexts)
{
    // For a choice, raw is the index counted from zero: fileBars 1 is the second choice, "4 bars".
    // For others the text may be computed from raw: whispTone holds 0.55 and shows "2827 Hz".
    // Hence both are checked.
    struct Case
    {
        const char* id;
        float raw;
        const char* text;
    } const cases[] = {
        { "gravity", 1.0f, "1.00" },        { "pair", 1.0f, "1.00" },          { "space", 0.5f, "0.50" },
        { "orbit", 2.0f, "8 bars" },       { "interval", 1.0f, "-1 oct" },    { "transitRate", 10.0f, "10 s a wave" },
        { "transitBars", 6.0f, "1 bar" },  { "whispTone", 0.55f, "2827 Hz" }, { "whispRelease", 0.35f, "365 ms" },
        { "whispDensity", 0.4f, "10 /s" }, { "edge", 0.3f, "0.30" },          { "absorb", 0.35f, "0.35" },
        { "bendRange", 1.0f, "2 st" },     { "autoKill", 1.0f, "On" },        { "mpe", 0.0f, "Off" },
        { "mpeSlideDest", 2.0f, "Tone" },  { "mpeBend", 2.0f, "48 st" },      { "waveLevel", 1.0f, "1.00" },
        { "sampleRoot", 60.0f, "C3" },     { "grainMs", 60.0f, "60 ms" },     { "tempLfoRate", 0.25f, "0.25 Hz" },
        { "shimmer", 0.5f, "0.50" },       { "lfo3Rate", 0.25f, "0.25 Hz" },  { "fileBars", 1.0f, "4 bars" },
        { "width", 1.0f, "100%" },         { "envAttack", 0.05f, "50 ms" },   { "envDecay", 0.8f, "800 ms" },
        { "envSustain", 0.5f, "0.50" },    { "moonTime", 3.0f, "3/16" },      { "moonFeedback", 0.35f, "0.35" },
        { "moonMix", 0.2f, "0.20" },       { "modWheelDest", 1.0f, "Tremolo" }, { "modWheelAmount", 0.6f, "0.60" },
        { "tremoloRate", 5.0f, "5.0 Hz" }, { "retroBars", 1.0f, "1 bar" },    { "level", 0.0f, "0.0 dB" },
        { "resonance", 0.0f, "0.00" },     { "sampleLevel", 0.0f, "0.00" },   { "transitSet", 0.0f, "0" },
        { "frame", 0.0f, "sky" },          { "temperament", 0.0f, "Equal" },  { "temperRoot", 0.0f, "C" },
        { "body", 0.0f, "off" },           { "glide", 0.0f, "off" },          { "lfoPhase", 0.0f, "0\xc2\xb0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // The constructed processor already plays factory program 0, so the default is read from the parameter.
        EXPECT_NEAR (param (c.id).convertFrom0to1 (param (c.id).getDefaultValue()), c.raw, 1.0e-6f);
        // Decoded explicitly because the degree sign of lfoPhase lies outside ASCII, which is all
        // that a juce::String built from a plain char pointer expects.
        EXPECT_EQ (defaultText (c.id), juce::String::fromUTF8 (c.text));
    }
}

TEST_F (ParameterLayoutTest, RangesEndWhereTheyShould)
{
    EXPECT_FLOAT_EQ (param ("crackle").getNormalisableRange().end, 0.4f);
    EXPECT_FLOAT_EQ (param ("moonFeedback").getNormalisableRange().end, 0.95f);
    EXPECT_FLOAT_EQ (param ("width").getNormalisableRange().end, 1.5f);
    EXPECT_FLOAT_EQ (param ("level").getNormalisableRange().start, -24.0f);
    EXPECT_FLOAT_EQ (param ("level").getNormalisableRange().end, 12.0f);
    // The skew bends the control: 0.5^(1/0.28906) is about 0.091, so the middle position lies only
    // some 9% of the way into the range, at 0.2 Hz.
    EXPECT_NEAR (param ("tempLfoRate").getNormalisableRange().skew, 0.28906f, 1.0e-4f);
    EXPECT_FLOAT_EQ (param ("tempLfoRate").convertFrom0to1 (0.5f), 0.2f);
}

TEST_F (ParameterLayoutTest, SkewedValuesMapBackThroughTheSkew)
{
    // 2000 x 0.5^(1/0.35) is about 276 ms, snapped to a whole millisecond.
    EXPECT_FLOAT_EQ (param ("glide").convertFrom0to1 (0.5f), 276.0f);
    EXPECT_EQ (param ("glide").getText (0.5f, 100), "276 ms");
}

TEST_F (ParameterLayoutTest, ChoiceListsHaveTheirSizes)
{
    struct Case
    {
        const char* id;
        int count;
    } const cases[] = { { "week", 30 },        { "orbit", 6 },        { "wave", 9 },         { "interval", 5 },
                        { "transitBars", 13 }, { "bendRange", 8 },    { "mpeSlideDest", 60 }, { "mpeBend", 4 },
                        { "hull", 2 },         { "neutral", 2 },      { "lfoDest", 60 },     { "fileBars", 6 },
                        { "lfo4Shape", 5 },    { "envDest", 60 },     { "moonTime", 10 },    { "pressureDest", 60 },
                        { "modWheelDest", 61 }, { "temperament", 6 }, { "temperRoot", 12 },  { "retroBars", 4 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&param (c.id));
        ASSERT_NE (choice, nullptr);
        // A changed size also changes what a stored 0 to 1 value means: with 6 choices the second
        // sits at 1/5 = 0.2, with 5 it would sit at 0.25.
        EXPECT_EQ (choice->choices.size(), c.count);
    }
    // Needs no null check of its own: "week" is in the cases above, where a failed cast has
    // already ended the test.
    auto* week = dynamic_cast<juce::AudioParameterChoice*> (&param ("week"));
    EXPECT_EQ (week->choices[0], juce::String::fromUTF8 ("Apophis Flyby \xc2\xb7 Apr 2029"));
    EXPECT_TRUE (week->choices[5].startsWith (juce::String::fromUTF8 ("\xe2\x80\x9c")));
}

TEST_F (ParameterLayoutTest, TypedTextSetsTheRealValue)
{
    auto& crackle = param ("crackle");
    // getValueForText answers on the 0 to 1 scale, so the result is converted back before
    // comparing. "40%" must come out as 0.4, the very top of this range, and not as 40% of the way
    // along it.
    EXPECT_FLOAT_EQ (crackle.convertFrom0to1 (crackle.getValueForText ("40%")), 0.4f);
    auto& glide = param ("glide");
    EXPECT_FLOAT_EQ (glide.convertFrom0to1 (glide.getValueForText ("250 ms")), 250.0f);
}
} // namespace
} // namespace sorvane
