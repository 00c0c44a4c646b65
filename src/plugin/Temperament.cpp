/*
 * Holds the built-in tuning table and turns it into parameter texts. Both functions read the same
 * constant rows, so names, labels and cents stay tied to one index.
 */
#include "plugin/Temperament.h"

namespace sorvane
{
// Offsets are added to equal steps: in "Just", pitch class 4 is 400 - 13.69 = 386.31 cents above
// the root. Entry 0 is 0 in every row, so the root itself doesn't move.
const std::array<Temperament, 6> temperaments { {
    { "Equal", "Every semitone the same", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, nullptr },
    { "Just", "Pure thirds, sweet in one key",
      { 0.0f, 11.73f, 3.91f, 15.64f, -13.69f, -1.96f, -9.78f, 1.96f, 13.69f, -15.64f, 17.6f, -11.73f }, nullptr },
    { "Pythagorean", "Pure fifths, bright thirds",
      { 0.0f, 13.69f, 3.91f, -5.87f, 7.82f, -1.96f, 11.73f, 1.96f, 15.64f, 5.87f, -3.91f, 9.78f }, nullptr },
    { "Meantone", "Warm triads, one wolf fifth",
      { 0.0f, -23.95f, -6.84f, 10.26f, -13.69f, 3.42f, -20.53f, -3.42f, -27.37f, -10.26f, 6.84f, -17.11f }, nullptr },
    { "Werckmeister III", "Every key its own colour",
      { 0.0f, -9.78f, -7.82f, -5.87f, -9.78f, -1.96f, -11.73f, -3.91f, -7.82f, -11.73f, -3.91f, -7.82f }, "Well" },
    { "Septimal", "Low, bluesy sevenths",
      { 0.0f, 11.73f, 3.91f, -33.13f, -13.69f, -1.96f, -17.49f, 1.96f, 13.69f, -15.64f, -31.17f, -11.73f }, nullptr },
} };

juce::StringArray temperamentNames()
{
    juce::StringArray names;
    for (const auto& t : temperaments)
        names.add (t.name);
    return names;
}

juce::String temperamentLabel (int index)
{
    // Clamping keeps the lookup inside the table: -1 gives "Equal" and 9 gives "Septimal".
    const auto& row = temperaments[(size_t) juce::jlimit (0, (int) temperaments.size() - 1, index)];
    return row.label != nullptr ? row.label : row.name;
}
} // namespace sorvane
