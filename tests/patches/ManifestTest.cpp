/*
 * Tests how a pack's manifest is read from and written to JSON values. readManifestField takes one
 * field, turns it into a single clean line and cuts it to a limit; fromVar fills the four fields
 * with their own limits, and toVar writes them back. Unusable input gives empty text instead of an
 * error.
 */
#include "patches/Manifest.h"

#include <gtest/gtest.h>

#include <map>

namespace mirrow::presets
{
namespace
{
juce::var objectWith (const juce::String& key, const juce::var& value)
{
    // The var returned below shares ownership of the object by reference count, so nobody deletes
    // it by hand.
    auto* object = new juce::DynamicObject();
    object->setProperty (juce::Identifier (key), value);
    return juce::var (object);
}

TEST (Manifest, FieldsAreCleanedToOneLineAndCutToTheirLimits)
{
    struct Case
    {
        const char* what;
        juce::var value;
        int limit;
        juce::String expected;
    };
    // Each break character becomes its own blank, so CRLF leaves two. In the cut to 4, "abc   def"
    // first gives "abc " and is then trimmed to "abc". The literal "b\x1b" "c" is split because
    // the hex escape would otherwise take in the c.
    const Case cases[] = {
        { "seventy characters cut to 64", juce::String::repeatedString ("a", 70), 64, juce::String::repeatedString ("a", 64) },
        { "line breaks and tabs become blanks", "one\r\ntwo\tthree\nfour", 240, "one  two three four" },
        { "other control characters vanish", juce::String ("a") + juce::String::charToString (1) + "b\x1b" "c", 64, "abc" },
        { "blanks only become empty", "   \t  ", 64, "" },
        { "trimmed again after the cut", "abc   def", 4, "abc" },
        { "numbers give their text", 12, 16, "12" },
        { "a list gives nothing", juce::var (juce::Array<juce::var> { 1, 2 }), 64, "" },
        { "a boolean gives nothing", true, 64, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (readManifestField (objectWith ("name", c.value), "name", c.limit), c.expected);
    }

    EXPECT_EQ (readManifestField (juce::var ("text"), "name", 64), "") << "not an object";
    EXPECT_EQ (readManifestField (objectWith ("author", "x"), "name", 64), "") << "no such key";
}

TEST (Manifest, LimitsCountCharactersNotBytes)
{
    // This letter takes two bytes in UTF-8, so the text has 70 characters in 140 bytes. A limit
    // counted in bytes would leave 32 characters, not 64.
    const auto text = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xb8"), 70);
    const auto read = readManifestField (objectWith ("name", text), "name", Manifest::nameLimit);
    EXPECT_EQ (read.length(), 64);
}

TEST (Manifest, ToVarWritesNameAlwaysAndTheRestWhenSet)
{
    Manifest onlyName;
    onlyName.name = "Dusk";
    EXPECT_EQ (juce::JSON::toString (onlyName.toVar(), true), "{\"name\": \"Dusk\"}");
    // An empty name is still written, while the other fields are left out when empty.
    EXPECT_EQ (juce::JSON::toString (Manifest().toVar(), true), "{\"name\": \"\"}");

    Manifest full { "Dusk", "Ada", "1.2", "Slow pads" };
    const auto object = full.toVar();
    const auto& properties = object.getDynamicObject()->getProperties();
    ASSERT_EQ (properties.size(), 4);
    // Properties keep the order in which they were set, which fixes the order of the keys in the
    // written JSON.
    EXPECT_EQ (properties.getName (0).toString(), "name");
    EXPECT_EQ (properties.getName (1).toString(), "author");
    EXPECT_EQ (properties.getName (2).toString(), "version");
    EXPECT_EQ (properties.getName (3).toString(), "description");

    const auto back = Manifest::fromVar (object);
    EXPECT_EQ (back.name, "Dusk");
    EXPECT_EQ (back.author, "Ada");
    EXPECT_EQ (back.version, "1.2");
    EXPECT_EQ (back.description, "Slow pads");
}

TEST (Manifest, FromVarAppliesEachLimit)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("name", juce::String::repeatedString ("n", 100));
    object->setProperty ("author", juce::String::repeatedString ("a", 100));
    object->setProperty ("version", juce::String::repeatedString ("v", 100));
    object->setProperty ("description", juce::String::repeatedString ("d", 300));
    // Each text is longer than its limit, so the lengths below are the limits themselves: 64, 64,
    // 16 and 240.
    const auto manifest = Manifest::fromVar (juce::var (object));
    EXPECT_EQ (manifest.name.length(), 64);
    EXPECT_EQ (manifest.author.length(), 64);
    EXPECT_EQ (manifest.version.length(), 16);
    EXPECT_EQ (manifest.description.length(), 240);
    // An empty var is not an object and yields empty fields.
    EXPECT_EQ (Manifest::fromVar ({}).name, "");
}
} // namespace
} // namespace mirrow::presets
