#include "plugin/ChoiceLists.h"

#include <array>
#include <cmath>

namespace sorvane::params
{
const char* waveName (int index)
{
    static const char* const names[] = { "SPECTRUM", "ODD", "ORGAN", "PULSE", "PHASE", "FORMANT", "BELL", "AIR", "ROSIN" };
    return names[juce::jlimit (0, 8, index)];
}

juce::StringArray orbitNames() { return { "2 bars", "4 bars", "8 bars", "16 bars", "32 bars", "64 bars" }; }

int orbitIndex (double bars)
{
    static constexpr std::array<double, 6> lengths { 2.0, 4.0, 8.0, 16.0, 32.0, 64.0 };
    for (size_t i = 0; i < lengths.size(); ++i)
        if (lengths[i] == bars)
            return (int) i;
    return 0;
}

juce::StringArray makeBarLengthNames (const double* bars, int count)
{
    juce::StringArray names;
    for (int i = 0; i < count; ++i)
    {
        const auto b = bars[i];
        if (b >= 1.0 && b == std::floor (b))
        {
            names.add (juce::String ((int) b) + (b == 1.0 ? " bar" : " bars"));
        }
        else if (b > 1.0)
        {
            char text[32];
            std::snprintf (text, sizeof (text), "%.1f", b);
            names.add (juce::String (text) + " bars");
        }
        else
        {
            auto n = (int) std::nearbyint (b * 16.0);
            auto d = 16;
            while (n % 2 == 0 && d > 1)
            {
                n /= 2;
                d /= 2;
            }
            names.add (juce::String (n) + "/" + juce::String (d) + " bar");
        }
    }
    return names;
}

const juce::StringArray& transitBarNames()
{
    static const juce::StringArray names = []
    {
        static constexpr double bars[] = { 1.0 / 16, 1.0 / 8, 1.0 / 4, 3.0 / 8, 1.0 / 2, 3.0 / 4, 1.0,
                                           1.5,      2.0,     3.0,     4.0,     8.0,     16.0 };
        return makeBarLengthNames (bars, (int) std::size (bars));
    }();
    return names;
}

juce::StringArray lfoShapeNames() { return { "Sine", "Triangle", "Saw", "Square", "S&H" }; }

juce::StringArray noteDivisionNames()
{
    return { "1/16", "1/8T", "1/8", "3/16", "1/4T", "1/4", "3/8", "1/2", "3/4", "1 bar" };
}

juce::StringArray rootNoteNames() { return { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" }; }

int remapFileBarsIndex (int index, int savedCount)
{
    if (savedCount != 4)
        return index;

    static constexpr int oldBars[] = { 1, 2, 4, 8 };
    static constexpr int currentBars[] = { 2, 4, 6, 8, 12, 16 };
    const auto bars = oldBars[juce::jlimit (0, 3, index)];

    int best = 0;
    for (int i = 1; i < (int) std::size (currentBars); ++i)
        if (std::abs (currentBars[i] - bars) < std::abs (currentBars[best] - bars))
            best = i;
    return best;
}

float tilt (float value, float amount)
{
    const auto moved = amount < 0.0f ? value * (1.0f + amount) : value + (1.0f - value) * amount;
    return juce::jlimit (0.0f, 1.0f, moved);
}
} // namespace sorvane::params
