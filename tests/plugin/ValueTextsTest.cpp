/*
 * Pins the exact text shown for parameter values, including the thresholds where a formatter
 * switches to a word, another unit or another precision. One table drives the parameter formatters
 * through a common one-argument call; the remaining tests call the phase, note name and number
 * helpers directly. Rounding and the sign of zero get the closest attention, since the formatters
 * differ on them.
 */
#include "plugin/ValueTexts.h"

#include <gtest/gtest.h>

namespace sorvane::params
{
namespace
{
struct TextCase
{
    const char* what;
    // One signature for both kinds of formatter in the table: plain functions and the callable
    // objects made by plainText, signedText and decibelText.
    std::function<juce::String (float)> format;
    float value;
    const char* expected;
};

TEST (ValueTexts, FormattersGiveTheExpectedTexts)
{
    const auto plain = plainText();
    const auto signedValue = signedText();
    const auto decibel = decibelText();
    // Both adapters pass 0 as the formatter's second argument. The lambda from w captures its own
    // copy of the callable, although the parameter is a reference.
    auto f = [] (juce::String (*fn) (float, int)) { return [fn] (float v) { return fn (v, 0); }; };
    auto w = [] (const ValueText& fn) { return [fn] (float v) { return fn (v, 0); }; };

    // Many rows sit beside a switch: 0.019 is still neutral while -0.02 already reads 2% cool, and
    // 0.999 s shows as 999 ms while 1.0 shows in seconds. Others fix a curve by its ends and one
    // inner point: the tone texts fit 400 * 35^v, which gives about 2827 at 0.55, and the release
    // texts fit 120 ms * 24^v, about 365 at 0.35. Noise level is a share of 0.4, so 0.4 reads
    // 100%. The signed text takes its sign from the value before rounding, hence "-0.00", whereas
    // the pitch text drops that minus.
    const TextCase cases[] = {
        { "plain", w (plain), 0.35f, "0.35" },
        { "plain negative", w (plain), -0.4f, "-0.40" },
        { "signed zero has no sign", w (signedValue), 0.0f, "0.00" },
        { "signed half", w (signedValue), 0.5f, "+0.50" },
        { "signed plus follows the value", w (signedValue), 0.001f, "+0.00" },
        { "signed small negative keeps minus", w (signedValue), -0.001f, "-0.00" },
        { "decibel", w (decibel), 1.5f, "+1.5 dB" },
        { "decibel bottom", w (decibel), -24.0f, "-24.0 dB" },
        { "decibel tiny positive", w (decibel), 0.04f, "+0.0 dB" },
        { "body off", f (percentOrOffText), 0.004f, "off" },
        { "body percent", f (percentOrOffText), 0.5f, "50%" },
        { "transit rate", f (secondsPerWaveText), 10.0f, "10 s a wave" },
        { "noise level off", f (noiseLevelText), 0.001f, "off" },
        { "noise level full", f (noiseLevelText), 0.4f, "100%" },
        { "noise tone default", f (noiseToneText), 0.55f, "2827 Hz" },
        { "noise tone bottom", f (noiseToneText), 0.0f, "400 Hz" },
        { "noise tone top", f (noiseToneText), 1.0f, "14000 Hz" },
        { "noise release bottom", f (noiseReleaseText), 0.0f, "120 ms" },
        { "noise release default", f (noiseReleaseText), 0.35f, "365 ms" },
        { "noise release top", f (noiseReleaseText), 1.0f, "2.88 s" },
        { "density bottom", f (noiseDensityText), 0.0f, "0.5 /s" },
        { "density default", f (noiseDensityText), 0.4f, "10 /s" },
        { "density top", f (noiseDensityText), 1.0f, "60 /s" },
        { "temperature neutral", f (temperatureText), 0.019f, "neutral" },
        { "temperature cool", f (temperatureText), -0.02f, "2% cool" },
        { "temperature hot", f (temperatureText), 0.5f, "50% hot" },
        { "pitch up", f (pitchText), 12.0f, "+12.00 st" },
        { "pitch down", f (pitchText), -0.5f, "-0.50 st" },
        { "pitch never minus zero", f (pitchText), -0.004f, "0.00 st" },
        { "spread", f (spreadText), 7.5f, "+7.5 c" },
        { "spread tiny positive", f (spreadText), 0.04f, "+0.0 c" },
        { "grain", f (grainText), 60.0f, "60 ms" },
        { "file tune", f (fileTuneText), 1.5f, "+1.50 st" },
        { "slow rate below 0.1", f (slowRateText), 0.05f, "0.050 Hz" },
        { "slow rate", f (slowRateText), 0.25f, "0.25 Hz" },
        { "lfo rate slow", f (lfoRateText), 0.25f, "0.25 Hz" },
        { "lfo rate fast", f (lfoRateText), 4.5f, "4.5 Hz" },
        { "glide off", f (glideText), 0.4f, "off" },
        { "glide", f (glideText), 276.0f, "276 ms" },
        { "wander off", f (wanderText), 0.0f, "off" },
        { "wander", f (wanderText), 0.5f, "6.0 c" },
        { "width mono", f (widthText), 0.0f, "mono" },
        { "width default", f (widthText), 1.0f, "100%" },
        { "width top", f (widthText), 1.5f, "150%" },
        { "env time ms", f (envTimeText), 0.05f, "50 ms" },
        { "env time 0.999", f (envTimeText), 0.999f, "999 ms" },
        { "env time 1", f (envTimeText), 1.0f, "1.0 s" },
        { "env time 2.5", f (envTimeText), 2.5f, "2.5 s" },
        { "env time 12.5", f (envTimeText), 12.5f, "12.5 s" },
        { "env time 20", f (envTimeText), 20.0f, "20 s" },
        { "tremolo", f (tremoloRateText), 5.0f, "5.0 Hz" },
        { "velocity linear", f (velocityCurveText), 0.01f, "linear" },
        { "velocity soft", f (velocityCurveText), -0.4f, "soft 0.40" },
        { "velocity hard", f (velocityCurveText), 0.75f, "hard 0.75" },
        { "frame sky", f (frameText), 0.0004f, "sky" },
        { "frame negative", f (frameText), -0.25f, "-25%" },
        { "frame positive", f (frameText), 0.123f, "+12.3%" },
        { "frame full", f (frameText), -1.0f, "-100%" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.format (c.value), juce::String::fromUTF8 (c.expected));
    }
}

TEST (ValueTexts, PhaseShowsTheDegreeSign)
{
    // The two escaped bytes are the UTF-8 form of the degree sign, so the literal has to be
    // decoded with fromUTF8 to become one character.
    EXPECT_EQ (phaseText (90.0f, 0), juce::String::fromUTF8 ("90\xc2\xb0"));
}

TEST (ValueTexts, NoteNamesUseSharpsAndOctaveMinusTwo)
{
    // The octave is note / 12 - 2 in whole numbers: 60 gives 5 - 2 = 3 and 0 gives -2. Numbers
    // outside 0 to 127 give an empty text.
    EXPECT_EQ (noteNameText (60, 0), "C3");
    EXPECT_EQ (noteNameText (24, 0), "C0");
    EXPECT_EQ (noteNameText (96, 0), "C6");
    EXPECT_EQ (noteNameText (61, 0), "C#3");
    EXPECT_EQ (noteNameText (0, 0), "C-2");
    EXPECT_EQ (noteNameText (-1, 0), "");
    EXPECT_EQ (noteNameText (128, 0), "");
}

// The minus depends on the rounded digits, not on the input: -0.004999 at two decimals rounds to
// zero and loses it, while -0.005001 rounds to -0.01 and keeps it. The -10 row shows that a text
// merely ending in zero keeps its sign.
TEST (ValueTexts, DisplayedNumbersNeverShowAMinusOnZero)
{
    const struct
    {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        { -0.0, 2, "0.00" },     { -0.001, 2, "0.00" }, { -0.004999, 2, "0.00" }, { -0.005001, 2, "-0.01" },
        { -0.4, 0, "0" },        { -0.04, 1, "0.0" },   { -1e-9, 3, "0.000" },    { -2.5, 1, "-2.5" },
        { 0.004, 2, "0.00" },    { 12.345, 1, "12.3" }, { -12.0, 2, "-12.00" },   { -10.0, 0, "-10" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (displayFixed (c.value, c.decimals), c.expected) << c.value << " at " << c.decimals;
}

TEST (ValueTexts, WholeRoundsTiesToEven)
{
    // 2.5 and 3.5 are needed together: rounding halves up would turn the first into 3, and
    // rounding them down would turn the second into 3.
    EXPECT_EQ (whole (2.5), "2");
    EXPECT_EQ (whole (3.5), "4");
    EXPECT_EQ (whole (-2.5), "-2");
    // Unlike whole, general keeps a fraction that is there and adds no decimals to a whole number.
    EXPECT_EQ (general (12.5), "12.5");
    EXPECT_EQ (general (100.0), "100");
    EXPECT_EQ (general (0.05), "0.05");
}
} // namespace
} // namespace sorvane::params
