#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace sorvane
{
/** The outcome of reading XML from outside: the document's root element, or a whole-sentence error text. */
struct XmlRead
{
    std::unique_ptr<juce::XmlElement> root;
    juce::String error;
};

/** The most attributes one element of any file the instrument reads may carry. Far more than any of its own files
    hold; without a bound, a text of nothing but attributes would cost time in the square of its length. */
inline constexpr int maximumXmlAttributes = 256;

/** The most different element and attribute names one XML file the instrument reads may use. A real one uses a few
    dozen. Every attribute name, and every element's name once a project's tree is made of it, becomes one of the
    framework's pooled identifiers, kept in one sorted list for the life of the process: without a bound, a text of
    nothing but new names would cost time in the square of their number. */
inline constexpr int maximumXmlNames = 4096;

/** Reads an XML text from outside (a preset, a project's state) into the tree the framework's own parser builds:
    the same elements, attributes and text elements (whitespace-only text left out, a CDATA section as a text element
    of its own, exactly as written). A reference to a control character that XML 1.0 forbids but the framework's
    writer puts in ("&#26;") reads as that character, as the framework's parser reads it. Linear in the length of the
    text.

    The text is parsed by expat, which keeps its open elements on the heap, so no shape of text can exhaust the stack.
    A text that is not well-formed, that nests more than maxDepth elements deep (the root is 1), that gives an element
    more than maximumXmlAttributes attributes, that uses more than maximumXmlNames different element and attribute
    names or that holds a document type declaration (no file of this product has
    one) is refused with a sentence, and no tree is returned. Any thread. */
XmlRead readXml (const juce::String& text, int maxDepth);
} // namespace sorvane
