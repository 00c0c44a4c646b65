#pragma once

#include <juce_core/juce_core.h>

namespace torvik::testing
{
/** The values of a settings text as the framework's own settings file reads them, with its own parser: what an
    earlier build of the Standalone reads of a file this one wrote. A VALUE's first child element as single-line
    text, else its "val" attribute; names in their letter case. */
inline juce::StringPairArray readByTheFramework (const juce::String& text)
{
    juce::StringPairArray values (false);
    if (auto document = juce::parseXMLIfTagMatches (text, "PROPERTIES"))
        for (auto* entry : document->getChildWithTagNameIterator ("VALUE"))
            if (const auto name = entry->getStringAttribute ("name"); name.isNotEmpty())
                values.set (name, entry->getFirstChildElement() != nullptr
                                      ? entry->getFirstChildElement()->toString (
                                          juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                      : entry->getStringAttribute ("val"));
    return values;
}

/** The same names, in the same order and letter case, with the same values. */
inline bool sameSettings (const juce::StringPairArray& a, const juce::StringPairArray& b)
{
    return a.getAllKeys() == b.getAllKeys() && a.getAllValues() == b.getAllValues();
}
} // namespace torvik::testing
