/*
 * Checks the pack details dialog at three depths: the cleaning of field text, the rule for going
 * on, and the real window driven by keys. The first two are plain functions called with made-up
 * fields. The last needs a running message loop, since focus and the answer arrive through it.
 */
#include "editor/ManifestDialog.h"
#include "support/PumpUntil.h"
#include "support/TypeKeys.h"

#include <gtest/gtest.h>

#include <optional>

#include <map>

namespace mirrow::presets
{
namespace
{
TEST (ManifestDialog, FieldsAreReadByNameAndCleaned)
{
    // One value for each rule: outer blanks are trimmed, a line break becomes a space, and 20
    // nines are cut to 16. The description is left out of the map, so the lookup below returns an
    // empty string for it.
    const std::map<juce::String, juce::String> fields { { "name", "  Night pads  " }, { "author", "Ada\nLovelace" },
                                                        { "version", juce::String::repeatedString ("9", 20) } };
    const auto manifest = manifestFromFields ([&] (const juce::String& field)
                                              {
                                                  const auto found = fields.find (field);
                                                  return found != fields.end() ? found->second : juce::String();
                                              });
    EXPECT_EQ (manifest.name, "Night pads");
    EXPECT_EQ (manifest.author, "Ada Lovelace");
    EXPECT_EQ (manifest.version, juce::String::repeatedString ("9", 16));
    EXPECT_EQ (manifest.description, "") << "a missing field reads as empty";
}

TEST (ManifestDialog, OnlyNextWithANameGoesOn)
{
    EXPECT_TRUE (dialogGoesOn (1, { "Night pads", "", "", "" }));
    EXPECT_FALSE (dialogGoesOn (0, { "Night pads", "", "", "" })) << "Cancel or Escape";
    EXPECT_FALSE (dialogGoesOn (1, {})) << "Next with a blank name";
}
// The pack's dialog opens with the keyboard in "Pack name", the name offered selected: a name typed at once, then
// Return, is the pack's name; the other fields keep what they offered.
TEST (ManifestDialog, APackNameTypedWithoutAClickReplacesTheOneOffered)
{
    std::optional<Manifest> next;
    // The answer comes later through the callback, which writes to next by reference, so next has
    // to outlive the window.
    askForManifest ("TORVIK", { "Old pack", "Ada", "2.0", "" }, [&next] (Manifest m) { next = m; });
    auto* window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (window, nullptr);
    auto* name = window->getTextEditor ("name");
    ASSERT_NE (name, nullptr);
    ASSERT_TRUE (torvik::testing::pumpUntil ([name] { return name->hasKeyboardFocus (false); }));
    // "Old pack" has 8 characters, so 0 to 8 is the whole name and the first key typed replaces
    // it.
    EXPECT_EQ (name->getHighlightedRegion(), juce::Range<int> (0, 8));

    torvik::testing::typeThrough (*window->getPeer(), "Night pads");
    ASSERT_TRUE (torvik::testing::pumpUntil ([&next] { return next.has_value(); }));
    EXPECT_EQ (next->name, "Night pads");
    EXPECT_EQ (next->author, "Ada");
    EXPECT_EQ (next->version, "2.0");
}
} // namespace
} // namespace mirrow::presets
