#include "editor/ManifestDialog.h"

#include <gtest/gtest.h>

#include <map>

namespace mirrow::presets
{
namespace
{
TEST (ManifestDialog, FieldsAreReadByNameAndCleaned)
{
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
} // namespace
} // namespace mirrow::presets
