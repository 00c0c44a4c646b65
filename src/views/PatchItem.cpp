/*
 * Keeps the category codes and names in one table that both functions read, so a new category
 * needs only a new row.
 */
#include "views/PatchItem.h"

namespace sorvane
{
namespace
{
struct Category
{
    const char* code;
    const char* name;
};

// The order of the rows is the order in which categoryCodes() lists the codes.
constexpr Category categories[] = {
    { "PD", "PADS" },  { "KY", "KEYS" },   { "LD", "LEADS" },       { "BS", "BASS" },
    { "BR", "BRASS" }, { "OR", "ORGANS" }, { "SO", "SOUNDSCAPES" },
};
} // namespace

const juce::StringArray& categoryCodes()
{
    static const juce::StringArray codes = [] {
        juce::StringArray list;
        for (const auto& c : categories)
            list.add (c.code);
        return list;
    }();
    return codes;
}

juce::String categoryName (const juce::String& code)
{
    for (const auto& c : categories)
        if (code == c.code)
            return c.name;
    return code;
}
} // namespace sorvane
