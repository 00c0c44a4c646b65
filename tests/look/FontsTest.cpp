/*
 * Checks that the font helpers work before the embedded typefaces are loaded, switch to them
 * afterwards, and scale their tracking by the skin. The typefaces sit in shared state that the
 * first test empties and then fills, so its fallback checks have to come before the load.
 */
#include "look/Fonts.h"
#include "platform/Skin.h"
#include "support/ControlDriving.h"

#include <gtest/gtest.h>

namespace mirrow::theme
{
namespace
{
TEST (Fonts, FallBackWhileEmptyAndUseTheEmbeddedFacesOnceLoaded)
{
    torvik::testing::ScopedSkin skin ("GRAPHITE");
    const auto saved = typefaces();
    typefaces() = {};

    const auto bold = sans (12.0f, true);
    EXPECT_FLOAT_EQ (bold.getHeight(), 12.0f);
    EXPECT_TRUE (bold.isBold());
    EXPECT_FALSE (sans (12.0f).isBold());
    EXPECT_EQ (mono (9.0f).getTypefaceName(), juce::Font::getDefaultMonospacedFontName());

    ASSERT_TRUE (loadTypefaces());
    ASSERT_NE (typefaces().sans, nullptr);
    EXPECT_EQ (sans (11.0f).getTypefacePtr(), typefaces().sans);
    // Bold text takes the separate semibold face, not the regular one with a bold flag.
    EXPECT_EQ (sans (11.0f, true).getTypefacePtr(), typefaces().sansSemibold);
    EXPECT_EQ (mono (11.0f).getTypefacePtr(), typefaces().mono);
    EXPECT_TRUE (sans (11.0f).getTypefaceName().startsWith ("Inter"));
    EXPECT_TRUE (mono (11.0f).getTypefaceName().startsWith ("JetBrains"));
    EXPECT_FLOAT_EQ (sans (11.0f).getHeight(), 11.0f);

    // Puts back faces that were loaded before the test; if there were none, the newly loaded ones
    // stay.
    if (saved.sans != nullptr)
        typefaces() = saved;
}

TEST (Fonts, TrackingScalesWithTheSkinsLetterSpacing)
{
    torvik::testing::ScopedSkin skin ("BONE");
    // The skin's factor here is 1.7, so 0.16 becomes 0.272 and 0.15 becomes 0.255.
    EXPECT_NEAR (monoTracked (10.0f, 0.16f).getExtraKerningFactor(), 0.272f, 1e-5f);
    EXPECT_NEAR (sansTracked (10.0f, true, 0.15f).getExtraKerningFactor(), 0.255f, 1e-5f);
    skin::current().letterSpacing = 0.0f;
    EXPECT_FLOAT_EQ (monoTracked (10.0f, 0.16f).getExtraKerningFactor(), 0.0f);
    EXPECT_FLOAT_EQ (sansTracked (10.0f, false, 0.26f).getExtraKerningFactor(), 0.0f);
}
} // namespace
} // namespace mirrow::theme
