#pragma once

// Texts shaped to look shallow to a guess at their depth and to recurse without end in a parser that recurses once per
// level: each opens a construct a lenient parser reads past, then opens elements or lists a hundred thousand times.

#include <juce_core/juce_core.h>

#include <vector>

namespace torvik::testing
{
struct CraftedText
{
    const char* name;
    juce::String text;
};

/** How many times each crafted text opens an element or a list. */
inline constexpr int craftedLevels = 100000;

/** A preset's ordinary beginning. */
inline juce::String presetHeader()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SORVANE name=\"Crafted\">\r\n";
}

/** XML texts, each a preset's header, one of the shapes and then "<b>" over and over. */
inline std::vector<CraftedText> craftedXml()
{
    const auto deep = juce::String::repeatedString ("<b>", craftedLevels);
    std::vector<CraftedText> texts;
    for (const auto* shape : { "", "<x ='", "<x b c='", "<x/='", "&x<z q=';", "<a x='&#x' y=\"'>", "<a b\"/>",
                               "<a value\"x\"/><b '", "<!DOCTYPE d [<!ENTITY e \"<b>\">]>" })
        texts.push_back ({ shape[0] == 0 ? "plain" : shape, presetHeader() + shape + deep });
    return texts;
}

/** JSON texts, each one of the shapes and then "[" or "{\"a\":" over and over. */
inline std::vector<CraftedText> craftedJson()
{
    return {
        { "[-\",", "[-\"," + juce::String::repeatedString ("[", craftedLevels) },
        { "[", juce::String::repeatedString ("[", craftedLevels) },
        { "{\"a\":", juce::String::repeatedString ("{\"a\":", craftedLevels) },
        { "['\"',", "['\"', " + juce::String::repeatedString ("[", craftedLevels) },
        { "[1,-", "[1,-" + juce::String::repeatedString ("[", craftedLevels) },
    };
}
} // namespace torvik::testing
