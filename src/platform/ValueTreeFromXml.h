#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace sorvane
{
/** The value tree of an XML element read from outside (a project's state), built without recursion: the same types,
    properties and children, in the same order, as the framework's own conversion gives, except that every attribute
    stays the text it is. The framework reads an attribute named "base64:..." as a memory block sized by the number
    written in front of its data, and goes one call deeper for every level; this does neither, so no shape of
    element can exhaust the stack or the memory. Text elements carry nothing into a value tree and are left out. The
    root takes the type `rootType` (its own tag when that is null). Any thread. */
juce::ValueTree valueTreeFromXml (const juce::XmlElement& root, const juce::Identifier& rootType = {});
} // namespace sorvane
