/*
 * Builds the texts of the choice lists and finds a loop length's place in its list. Texts made
 * from a length array keep its order, so text i describes length i.
 */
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

juce::StringArray orbitNames() { return suffixedNames (orbitLengths, " bars"); }

int orbitIndex (double bars)
{
    // Small whole numbers are exact in a double, so == is enough. 8.0 gives 2; 6.0 is not listed
    // and gives 0, the same answer as 2.0.
    for (size_t i = 0; i < orbitLengths.size(); ++i)
        if ((double) orbitLengths[i] == bars)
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
            // Counts sixteenths, then halves both parts while the count is even: 0.375 gives 6/16,
            // then 3/8. The d > 1 test ends the loop for a count of 0, which would stay even
            // forever.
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
    static const juce::StringArray names = makeBarLengthNames (transitBarLengths.data(), (int) transitBarLengths.size());
    return names;
}

juce::StringArray lfoShapeNames() { return { "Sine", "Triangle", "Saw", "Square", "S&H" }; }

juce::StringArray noteDivisionNames()
{
    return { "1/16", "1/8T", "1/8", "3/16", "1/4T", "1/4", "3/8", "1/2", "3/4", "1 bar" };
}

// The position is the number of semitones above C: Eb is 3, B is 11.
juce::StringArray rootNoteNames() { return { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" }; }

} // namespace sorvane::params
