/*
 * Matches the fixed names after the note is cut, so "DSS-14 (70 m)" gives "Goldstone DSS-14";
 * matching is case-sensitive, and other names are returned as cut.
 */
#include "views/StationName.h"

namespace sorvane
{
juce::String stationName (const juce::String& name)
{
    const auto note = name.indexOf (" (");
    const auto cut = (note >= 0 ? name.substring (0, note) : name).trim();

    if (cut == "DSS-13" || cut == "DSS-14")
        return "Goldstone " + cut;
    if (cut.startsWith ("DSS-47"))
        return "ATCA Narrabri";
    if (cut.startsWith ("Tromso"))
        return juce::String (juce::CharPointer_UTF8 ("Troms\xc3\xb8 EISCAT"));
    return cut;
}
} // namespace sorvane
