/*
 * Converts an XML element into a value tree with an explicit stack of elements and their trees, so
 * depth costs heap memory, not call stack.
 */
#include "platform/ValueTreeFromXml.h"

#include <utility>
#include <vector>

namespace sorvane
{
namespace
{
void copyAttributes (const juce::XmlElement& element, juce::ValueTree& tree)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
        tree.setProperty (element.getAttributeName (i), element.getAttributeValue (i), nullptr);
}
} // namespace

juce::ValueTree valueTreeFromXml (const juce::XmlElement& root, const juce::Identifier& rootType)
{
    if (root.isTextElement())
        return {};

    juce::ValueTree tree (rootType.isNull() ? juce::Identifier (root.getTagName()) : rootType);

    // Each element waits here with the tree made for it, already in its place under its parent.
    std::vector<std::pair<const juce::XmlElement*, juce::ValueTree>> pending;
    // A ValueTree is a shared handle: filling the copy held here fills the tree that is returned.
    pending.emplace_back (&root, tree);

    while (! pending.empty())
    {
        // Taken out before the pop, since the pushes below may reallocate the vector.
        auto [element, node] = std::move (pending.back());
        pending.pop_back();
        copyAttributes (*element, node);

        for (const auto* child : element->getChildIterator())
        {
            if (child->isTextElement())
                continue;
            juce::ValueTree made (child->getTagName());
            // Appending on discovery keeps document order: for children A and B, B is filled first
            // but still stands second.
            node.appendChild (made, nullptr);
            pending.emplace_back (child, made);
        }
    }

    return tree;
}
} // namespace sorvane
