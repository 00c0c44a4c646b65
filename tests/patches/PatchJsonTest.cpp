/*
 * Checks how UserPatches turns a parameter tree into patch JSON and back. Exports come from
 * patchToVar, JSON text goes through parse and applyPatch, and whole files go through importFile,
 * which has to refuse foreign, oversized or too deeply nested input without touching the tree. The
 * fixture gives each test its own PatchTree and a scratch folder that is deleted afterwards. Tests
 * that expect no change first move a parameter off its default, so that a stray reset would show.
 */
#include "patches/UserPatches.h"
#include "support/PatchTree.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane
{
namespace
{
// Malformed text fails the test but a value is still returned, because gtest's fatal ASSERT macros
// only work in functions that return void.
juce::var parse (const juce::String& json)
{
    juce::var value;
    EXPECT_TRUE (juce::JSON::parse (json, value).wasOk()) << json;
    return value;
}

class PatchJson : public ::testing::Test
{
protected:
    void TearDown() override { scratch.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::String& text)
    {
        auto file = scratch.getChildFile (name);
        file.replaceWithText (text);
        return file;
    }

    juce::File scratch = torvik::testing::freshScratchFolder ("patch-json-test");
    torvik::testing::PatchTree tree;
};

TEST_F (PatchJson, WritesFormatVersionNameAndParametersInOrder)
{
    // The empty name brings out the fallback "untitled" checked below. Blanks count as a name
    // here: "  Blanks " keeps its spaces, whereas savePreset trims them.
    const auto patch = UserPatches::patchToVar ("", tree.parameters);
    auto* object = patch.getDynamicObject();
    ASSERT_NE (object, nullptr);

    // The property set keeps insertion order, so checking names by index pins the order in which
    // the keys are written.
    const auto& properties = object->getProperties();
    ASSERT_EQ (properties.size(), 4);
    EXPECT_EQ (properties.getName (0).toString(), "format");
    EXPECT_EQ (properties.getName (1).toString(), "version");
    EXPECT_EQ (properties.getName (2).toString(), "name");
    EXPECT_EQ (properties.getName (3).toString(), "parameters");
    EXPECT_EQ (patch["format"].toString(), "sorvane-patch");
    EXPECT_EQ ((int) patch["version"], 1);
    EXPECT_EQ (patch["name"].toString(), "untitled");
    EXPECT_EQ (UserPatches::patchToVar ("  Blanks ", tree.parameters)["name"].toString(), "  Blanks ");

    const auto& values = patch["parameters"].getDynamicObject()->getProperties();
    ASSERT_EQ (values.size(), 109);
    const auto& ids = UserPatches::patchParameterIds();
    for (int i = 0; i < 109; ++i)
        EXPECT_EQ (values.getName (i).toString(), ids[(size_t) i]);
}

TEST_F (PatchJson, SteppedParametersAreTextsAndTheRestNumbersInTheirUnits)
{
    // setReal takes a parameter's own units, which for a choice is the index of the step: wave at
    // 1 is exported as "ODD".
    tree.setReal ("wave", 1.0f);
    tree.setReal ("moonOn", 1.0f);
    tree.setReal ("level", -6.0f);
    tree.setReal ("space", 0.45f);
    tree.setReal ("glide", 250.0f);
    tree.setReal ("transitSet", 73.0f);
    tree.setReal ("sampleRoot", 48.0f);

    const auto values = UserPatches::patchToVar ("x", tree.parameters)["parameters"];
    EXPECT_EQ (values["wave"], juce::var ("ODD"));
    EXPECT_EQ (values["moonOn"], juce::var ("On"));
    EXPECT_EQ (values["mono"], juce::var ("Off"));
    EXPECT_EQ (values["moonTime"], juce::var ("3/16"));
    EXPECT_EQ (values["fileBars"], juce::var ("4 bars"));
    EXPECT_EQ (values["lfoDest"], juce::var ("off"));
    EXPECT_TRUE (values["level"].isDouble());
    EXPECT_DOUBLE_EQ ((double) values["level"], -6.0);
    EXPECT_DOUBLE_EQ ((double) values["glide"], 250.0);
    EXPECT_DOUBLE_EQ ((double) values["transitSet"], 73.0);
    EXPECT_DOUBLE_EQ ((double) values["sampleRoot"], 48.0);
    // 0.45f widened to double is 0.449999988079071..., so the export passes on the float's value
    // and does not tidy it to 0.45. Comparing a prefix leaves the number of further digits open.
    EXPECT_TRUE (juce::JSON::toString (values["space"]).startsWith ("0.449999988079071"));
}

TEST_F (PatchJson, ExportedPatchAppliesBackExactly)
{
    tree.setReal ("wave", 6.0f);
    tree.setReal ("tone", -0.35f);
    tree.setReal ("glide", 333.0f);
    tree.setReal ("lfo2Dest", 11.0f);
    tree.setReal ("week", 4.0f);
    const auto json = juce::JSON::toString (UserPatches::patchToVar ("Trip", tree.parameters));

    // A second tree receives the patch, so values left standing in the first cannot make the
    // comparison pass.
    torvik::testing::PatchTree other;
    UserPatches::applyPatch (parse (json), other.parameters);
    for (const auto* id : UserPatches::patchParameterIds())
        EXPECT_NEAR (other.value (id), tree.value (id), 1.0e-6f) << id;
}

TEST_F (PatchJson, LeftOutParametersGoToDefaultsButANullIsTheNumberZero)
{
    tree.setReal ("moonFeedback", 0.8f);
    UserPatches::applyPatch (parse ("{\"parameters\":{}}"), tree.parameters);
    EXPECT_FLOAT_EQ (tree.real ("moonFeedback"), 0.35f);

    // What counts is that the key is present: null, an array and an object read as 0, and true
    // reads as 1. For moonFeedback 0 differs from the default 0.35, which tells a null from a key
    // left out.
    UserPatches::applyPatch (parse ("{\"parameters\":{\"moonFeedback\":null, \"level\":true, \"tone\":[1], \"edge\":{}}}"),
                             tree.parameters);
    EXPECT_FLOAT_EQ (tree.real ("moonFeedback"), 0.0f);
    EXPECT_FLOAT_EQ (tree.real ("level"), 1.0f);
    EXPECT_FLOAT_EQ (tree.real ("tone"), 0.0f);
    EXPECT_FLOAT_EQ (tree.real ("edge"), 0.0f);
}

TEST_F (PatchJson, WithoutAParametersObjectNothingChanges)
{
    tree.setReal ("space", 0.9f);
    const auto before = tree.allValues();
    // These are all valid JSON, but none holds an object under "parameters". Applying them must
    // stop before the reset, or space would fall from 0.9 to its default 0.5.
    for (const auto* json : { "{}", "{\"parameters\":[1,2]}", "{\"parameters\":\"tone\"}", "[]" })
    {
        SCOPED_TRACE (json);
        UserPatches::applyPatch (parse (json), tree.parameters);
        EXPECT_EQ (tree.allValues(), before);
    }
}

TEST_F (PatchJson, WeekMovesOnlyWhenNamedAndOtherKeysApplyAsFound)
{
    tree.setReal ("week", 5.0f);
    UserPatches::applyPatch (parse ("{\"parameters\":{\"tone\":0.5}}"), tree.parameters);
    EXPECT_FLOAT_EQ (tree.real ("week"), 5.0f);

    // hold is not in the patch list, yet it is applied because the JSON names it, and its text
    // "On" becomes 1.
    UserPatches::applyPatch (parse ("{\"parameters\":{\"week\":2, \"hold\":\"On\", \"nothing\":1, \"Tone\":1}}"),
                             tree.parameters);
    EXPECT_FLOAT_EQ (tree.real ("week"), 2.0f);
    EXPECT_FLOAT_EQ (tree.real ("hold"), 1.0f);
    EXPECT_FLOAT_EQ (tree.real ("tone"), 0.0f) << "\"Tone\" names no parameter; tone was left out and reset";
}

TEST_F (PatchJson, TextsAndNumbersConvertThroughTheParameter)
{
    // Texts go through the parameter's own conversion, so "-6 dB" becomes -6 and "1/4" becomes
    // step 5 of moonTime. Numbers are fitted to the parameter: 2.6 becomes 3, 250.4 becomes 250,
    // 99 ends at 4 and -5 at 0.
    UserPatches::applyPatch (parse ("{\"parameters\":{\"level\":\"-6 dB\", \"wave\":2.6, \"interval\":99, "
                                    "\"transitSet\":\"73\", \"glide\":250.4, \"space\":-5, \"moonTime\":\"1/4\"}}"),
                             tree.parameters);
    EXPECT_FLOAT_EQ (tree.real ("level"), -6.0f);
    EXPECT_FLOAT_EQ (tree.real ("wave"), 3.0f) << "a number on a choice snaps to the nearest step";
    EXPECT_FLOAT_EQ (tree.real ("interval"), 4.0f) << "and clamps";
    EXPECT_FLOAT_EQ (tree.real ("transitSet"), 73.0f);
    EXPECT_FLOAT_EQ (tree.real ("glide"), 250.0f);
    EXPECT_FLOAT_EQ (tree.real ("space"), 0.0f);
    EXPECT_FLOAT_EQ (tree.real ("moonTime"), 5.0f);
}

TEST_F (PatchJson, NonFiniteValuesGiveTheDefault)
{
    // 1e999 is too big for a double, while the inner quotes make nan and inf JSON texts. space
    // starts each round at 0.9, so ending at 0.5 shows that the default was set and the old value
    // not merely kept.
    for (const auto* value : { "1e999", "-1e999", "\"nan\"", "\"inf\"" })
    {
        SCOPED_TRACE (value);
        tree.setReal ("space", 0.9f);
        UserPatches::applyPatch (parse (juce::String ("{\"parameters\":{\"space\":") + value + "}}"), tree.parameters);
        EXPECT_FLOAT_EQ (tree.real ("space"), 0.5f);
    }
}

/** What importFile makes of each kind of file: 1 only for a patch object; nothing else touches the tree. */
TEST_F (PatchJson, ImportFileTakesOnlyPatchObjects)
{
    struct Case
    {
        const char* label;
        juce::String text;
        int expected;
    };
    // The "too large" row is a good patch followed by maxImportBytes blanks, so only its size
    // speaks against it; the nested row has balanced brackets, so only its depth does. Brackets
    // inside a string are not nesting: the last name holds 50 "[{" pairs and an escaped quote that
    // must not end the string.
    const Case cases[] = {
        { "patch", "{\"format\":\"sorvane-patch\",\"version\":1,\"parameters\":{\"space\":0.1}}", 1 },
        { "format in another case", "{\"format\":\"Sorvane-Patch\",\"parameters\":{\"space\":0.1}}", 0 },
        { "pack", "{\"format\":\"wendmark-pack\",\"parameters\":{\"space\":0.1}}", 0 },
        { "bank without a list", "{\"format\":\"sorvane-bank\",\"patches\":{}}", 0 },
        { "no format", "{\"parameters\":{\"space\":0.1}}", 0 },
        { "list", "[{\"format\":\"sorvane-patch\"}]", 0 },
        { "preset XML", "<?xml version=\"1.0\"?><SORVANE><PARAM id=\"space\" value=\"0.1\"/></SORVANE>", 0 },
        { "empty", "", 0 },
        { "broken", "{\"format\":\"sorvane-patch\",", 0 },
        { "too large", "{\"format\":\"sorvane-patch\",\"parameters\":{\"space\":0.1}}"
                           + juce::String::repeatedString (" ", (int) UserPatches::maxImportBytes), 0 },
        { "nested like no patch", "{\"format\":\"sorvane-patch\",\"parameters\":{\"space\":0.1},\"x\":"
                                      + juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000) + "}", 0 },
        { "brackets inside strings", "{\"format\":\"sorvane-patch\",\"name\":\"" + juce::String::repeatedString ("[{", 50)
                                         + "\\\"\",\"parameters\":{\"space\":0.1}}", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        tree.setReal ("space", 0.9f);
        const auto before = tree.allValues();
        // Starting from 7 shows that importFile itself sets count to 0, on refusals as well as on
        // success.
        int count = 7;
        const auto result = UserPatches::importFile (write ("import.json", c.text), tree.parameters, count);
        EXPECT_EQ (result, c.expected);
        EXPECT_EQ (count, 0);
        if (c.expected == 1)
            EXPECT_NEAR (tree.real ("space"), 0.1f, 1.0e-6f);
        else
            EXPECT_EQ (tree.allValues(), before);
    }

    int count = 7;
    EXPECT_EQ (UserPatches::importFile (scratch.getChildFile ("missing.json"), tree.parameters, count), 0);
    EXPECT_EQ (count, 0);
}
} // namespace
} // namespace sorvane
