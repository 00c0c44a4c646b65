/*
 * Holds valueTreeFromXml to the framework's own ValueTree::fromXml, which it must match except in
 * two respects. An attribute with the base64: prefix stays a string under its full name, and
 * nesting depth costs no call stack. The first test gets its element from readXml; the others
 * build theirs by hand, so the reader's depth limit does not apply.
 */
#include "platform/ValueTreeFromXml.h"
#include "platform/XmlReader.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
TEST (ValueTreeFromXml, GivesTheFrameworksTreeForEverythingButBase64Attributes)
{
    const juce::String text ("<ROOT a=\"1\" b=\"two\" c=\"3.5\">text<PARAM id=\"x\" value=\"0.5\"/>"
                             "<map><bind cc=\"5\" param=\"x\"/><bind cc=\"7\"/>more text</map>"
                             "<![CDATA[kept out]]><empty/></ROOT>");
    const auto read = readXml (text, 32);
    ASSERT_NE (read.root, nullptr) << read.error;
    const auto ours = valueTreeFromXml (*read.root);
    EXPECT_TRUE (ours.isEquivalentTo (juce::ValueTree::fromXml (*read.root)));
    // PARAM, map and empty; the text and the CDATA section give no child.
    EXPECT_EQ (ours.getNumChildren(), 3);
    EXPECT_EQ (ours.getChild (1).getChild (1).getProperty ("cc").toString(), "7");
    EXPECT_TRUE (ours.getProperty ("a").isString());

    const auto typed = valueTreeFromXml (*read.root, "SORVANE");
    EXPECT_EQ (typed.getType().toString(), "SORVANE");
    EXPECT_EQ (typed.getNumChildren(), 3);
}

TEST (ValueTreeFromXml, Base64AttributesStayTheTextTheyAre)
{
    // The framework's base-64 form starts with a byte count before the dot: here negative, huge,
    // plausible, then missing.
    for (const auto* value : { "-1.AAAA", "2000000000.AAAA", "3.AAAA", "not even base-64" })
    {
        SCOPED_TRACE (value);
        juce::XmlElement root ("ROOT");
        root.setAttribute ("base64:foo", value);
        root.createNewChildElement ("child")->setAttribute ("base64:bar", value);
        const auto tree = valueTreeFromXml (root);
        EXPECT_EQ (tree.getProperty ("base64:foo").toString(), value);
        EXPECT_TRUE (tree.getProperty ("base64:foo").isString());
        // The framework would drop the prefix and store decoded bytes under this name.
        EXPECT_FALSE (tree.hasProperty ("foo"));
        EXPECT_EQ (tree.getChild (0).getProperty ("base64:bar").toString(), value);
    }
}

TEST (ValueTreeFromXml, DepthCostsNoStack)
{
    // Deeper than a small stack holds of the framework's conversion, which goes one call deeper for every level.
    constexpr int levels = 4000;
    auto root = std::make_unique<juce::XmlElement> ("ROOT");
    auto* deepest = root.get();
    for (int i = 0; i < levels; ++i)
        deepest = deepest->createNewChildElement ("b");
    deepest->setAttribute ("at", "bottom");

    juce::ValueTree tree;
    torvik::testing::runOnSmallStack ([&] { tree = valueTreeFromXml (*root); });
    auto node = tree;
    for (int i = 0; i < levels; ++i)
        node = node.getChild (0);
    EXPECT_EQ (node.getProperty ("at").toString(), "bottom");

    // The framework's own tree and element free themselves recursively; taken apart a level at a time here.
    for (auto n = tree; n.getNumChildren() > 0;)
    {
        // This reference keeps the child alive once its parent lets go of it.
        auto child = n.getChild (0);
        n.removeAllChildren (nullptr);
        n = child;
    }
    while (root->getNumChildElements() > 0)
    {
        auto* child = root->getFirstChildElement();
        // Passing false detaches the child without deleting it, so the reset below can take
        // ownership and free only the childless old root.
        root->removeChildElement (child, false);
        root.reset (child);
    }
}
} // namespace
} // namespace sorvane
