/*
 * Turns parameter values into the texts shown for them. The number helpers do the rounding; the
 * formatters on top choose units, signs and words such as "off". Several formatters also map a
 * normalised control to its real quantity first, so their constants decide which number is shown.
 */
#include "plugin/ValueTexts.h"

#include <cmath>
#include <cstdio>

namespace sorvane::params
{
juce::String fixed (double x, int decimals)
{
    char text[64];
    // With at most 12 decimals any finite float fits in the buffer; a huge double is cut at 63
    // characters.
    std::snprintf (text, sizeof (text), "%.*f", juce::jlimit (0, 12, decimals), x);
    return text;
}

juce::String displayFixed (double x, int decimals)
{
    // For example, -0.004 at two decimals prints "-0.00" and becomes "0.00", while -0.006 stays
    // "-0.01".
    auto text = fixed (x, decimals);
    // The sign goes when every digit printed is a zero: what rounds to zero is shown as zero.
    if (text.startsWithChar ('-') && text.substring (1).containsOnly ("0."))
        text = text.substring (1);
    return text;
}

juce::String general (double x)
{
    char text[64];
    // %g switches to an exponent for large values: 1234567 gives "1.23457e+06".
    std::snprintf (text, sizeof (text), "%g", x);
    return text;
}

juce::String whole (double x)
{
    // nearbyint follows the default rounding mode, round-to-nearest-even.
    const auto r = std::nearbyint (x);
    // Infinity and NaN have no integer value, and casting them would be undefined.
    if (! std::isfinite (r))
        return "0";
    return juce::String ((juce::int64) r);
}

ValueText numberText (int decimals, const juce::String& suffix, bool showPlus)
{
    // Captured by value, because the returned function outlives this call's arguments.
    return [decimals, suffix, showPlus] (float v, int)
    {
        auto text = fixed (v, decimals);
        if (showPlus && v > 0.0f)
            text = "+" + text;
        return text + suffix;
    };
}

ValueText plainText() { return numberText (2, {}, false); }
ValueText signedText() { return numberText (2, {}, true); }
ValueText decibelText() { return numberText (1, " dB", true); }

juce::String percentOrOffText (float v, int)
{
    if (v < 0.005f)
        return "off";
    return whole (v * 100.0) + "%";
}

juce::String secondsPerWaveText (float v, int) { return whole (v) + " s a wave"; }

juce::String noiseLevelText (float v, int)
{
    if (v < 0.002f)
        return "off";
    // 0.4 is the full level, so 0.2 reads "50%".
    return whole (v / 0.4 * 100.0) + "%";
}

// An exponential sweep: 0 gives 400 Hz and 1 gives 14000 Hz.
juce::String noiseToneText (float v, int) { return whole (400.0 * std::pow (35.0, (double) v)) + " Hz"; }

juce::String noiseReleaseText (float v, int)
{
    const auto c = juce::jlimit (0.0, 1.0, (double) v);
    // Runs from 0.12 s to 2.88 s by equal ratios: 0.5 gives about 0.588 s, shown as "588 ms".
    const auto t = 0.12 * std::pow (24.0, c);
    if (t < 1.0)
        return whole (t * 1000.0) + " ms";
    return fixed (t, 2) + " s";
}

juce::String noiseDensityText (float v, int)
{
    const auto c = juce::jlimit (0.0, 1.0, (double) v);
    // A square law from 0.5 to 60 per second, finer at the low end: 0.2 gives "2.9 /s" and 0.5
    // gives "15 /s".
    const auto r = 59.5 * c * c + 0.5;
    return (r < 10.0 ? fixed (r, 1) : whole (r)) + " /s";
}

juce::String temperatureText (float v, int)
{
    if (std::abs (v) < 0.02f)
        return "neutral";
    return whole (std::abs ((double) v) * 100.0) + (v < 0.0f ? "% cool" : "% hot");
}

juce::String pitchText (float v, int)
{
    // Rounding comes before the sign test, so 0.004 reads "0.00 st" with no plus.
    auto r = std::round ((double) v * 100.0) / 100.0; // std::round ties away from zero
    if (r == 0.0)
        r = 0.0; // no "-0.00"
    auto text = fixed (r, 2);
    if (r > 0.0)
        text = "+" + text;
    return text + " st";
}

juce::String spreadText (float v, int) { return (v > 0.0f ? "+" : "") + fixed (v, 1) + " c"; }

juce::String noteNameText (int note, int)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    if (note < 0 || note > 127)
        return {};
    // Integer division picks the octave: 0 is "C-2" and 127 is "G8".
    return juce::String (names[note % 12]) + juce::String (note / 12 - 2);
}

juce::String grainText (float v, int) { return whole (v) + " ms"; }

juce::String fileTuneText (float v, int) { return (v > 0.0f ? "+" : "") + fixed (v, 2) + " st"; }

juce::String slowRateText (float v, int) { return fixed (v, v < 0.1f ? 3 : 2) + " Hz"; }

juce::String lfoRateText (float v, int) { return fixed (v, v < 1.0f ? 2 : 1) + " Hz"; }

juce::String glideText (float v, int)
{
    if (v < 0.5f)
        return "off";
    return whole (v) + " ms";
}

juce::String wanderText (float v, int)
{
    if (v < 0.005f)
        return "off";
    // Full scale is 12 cents, so 0.5 reads "6.0 c".
    return fixed (12.0 * v, 1) + " c";
}

juce::String widthText (float v, int)
{
    if (v < 0.005f)
        return "mono";
    return whole (v * 100.0) + "%";
}

// The degree sign is built from its code point, since JUCE's plain char constructor expects ASCII.
juce::String phaseText (float v, int) { return whole (v) + juce::String::charToString ((juce::juce_wchar) 0x00B0); }

juce::String envTimeText (float v, int)
{
    if (v < 1.0f)
        return whole (v * 1000.0) + " ms";
    if (v < 10.0f)
        return fixed (v, 1) + " s";
    return general (v) + " s";
}

juce::String tremoloRateText (float v, int) { return fixed (v, 1) + " Hz"; }

juce::String velocityCurveText (float v, int)
{
    if (std::abs (v) < 0.02f)
        return "linear";
    // The word carries the sign, so the number is printed without it: -0.5 reads "soft 0.50".
    return juce::String (v < 0.0f ? "soft " : "hard ") + fixed (std::abs (v), 2);
}

juce::String frameText (float v, int)
{
    if (std::abs (v) < 0.0005f)
        return "sky";
    return juce::String (v > 0.0f ? "+" : "-") + general (std::abs ((double) v) * 100.0) + "%";
}
} // namespace sorvane::params
