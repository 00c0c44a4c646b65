#include "plugin/SorvaneProcessor.h"
#include "plugin/Typefaces.h"

#include <gtest/gtest.h>

namespace mirrow::theme
{
namespace
{
TEST (Typefaces, EveryProcessorConstructionFillsTheSharedCacheAfresh)
{
    typefaces() = {};

    sorvane::SorvaneProcessor first;
    const auto loaded = typefaces();
    ASSERT_NE (loaded.sans, nullptr);
    ASSERT_NE (loaded.sansSemibold, nullptr);
    ASSERT_NE (loaded.mono, nullptr);
    EXPECT_TRUE (loaded.sans->getName().startsWith ("Inter"));
    EXPECT_TRUE (loaded.sansSemibold->getName().startsWith ("Inter"));
    EXPECT_TRUE (loaded.mono->getName().startsWith ("JetBrains"));
    EXPECT_NE (loaded.sans, loaded.sansSemibold);

    // A second instance in the module replaces the faces; the first one's editor draws with the new ones.
    sorvane::SorvaneProcessor second;
    EXPECT_NE (typefaces().sans, loaded.sans);
    EXPECT_NE (typefaces().mono, loaded.mono);
    EXPECT_TRUE (typefaces().mono->getName().startsWith ("JetBrains"));
}
} // namespace
} // namespace mirrow::theme
