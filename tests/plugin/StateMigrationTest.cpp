/*
 * Checks how a saved parameter tree is brought up to date in place: choice indices stored against
 * shorter lists are moved to the current ones, and values that are not finite give way to
 * defaults. Each test builds a small tree, hands it to the functions under test and reads the
 * stored value back. The list length sits on the root while the value sits in a PARAM child, so a
 * migration needs both to decide what an index means.
 */
#include "plugin/StateMigration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace sorvane
{
namespace
{
// The root carries no list length here, so the tree looks like an old state until a test adds the
// key.
juce::ValueTree makeTree (const char* id, const juce::var& value)
{
    juce::ValueTree tree ("SORVANE");
    juce::ValueTree param ("PARAM");
    param.setProperty ("id", id, nullptr);
    param.setProperty ("value", value, nullptr);
    tree.appendChild (param, nullptr);
    return tree;
}

// The stored var converts to double whether it holds text or a number, so "3" and 3.0 compare
// alike.
double valueOf (const juce::ValueTree& tree, const char* id)
{
    return tree.getChildWithProperty ("id", id).getProperty ("value");
}

struct MigrationCase
{
    const char* what;
    const char* id;
    const char* versionKey; // null: the key is absent
    // Read only when versionKey is set.
    int version;
    juce::var saved;
    double expected;
};

// Values arrive as text when the tree comes from XML, so most cases use strings.
const MigrationCase migrationCases[] = {
    { "old orbit 16 bars", "orbit", nullptr, 0, "2", 3.0 },
    { "old orbit 4 bars", "orbit", nullptr, 0, "0", 1.0 },
    { "old orbit 64 bars", "orbit", nullptr, 0, "4", 5.0 },
    { "old orbit, fraction truncated", "orbit", nullptr, 0, "1.9", 2.0 },
    { "explicit five-entry list", "orbit", "orbitChoices", 5, "3", 4.0 },
    { "five-entry list, index out of range", "orbit", "orbitChoices", 5, "7", 7.0 },
    { "five-entry list, negative index", "orbit", "orbitChoices", 5, "-1", -1.0 },
    { "unknown list length keeps the truncated index", "orbit", "orbitChoices", 3, "2.7", 2.0 },
    { "current orbit untouched", "orbit", "orbitChoices", 6, "2.5", 2.5 },
    { "old file bars 1 bar", "fileBars", nullptr, 0, "0", 0.0 },
    { "old file bars 4 bars", "fileBars", nullptr, 0, "2", 1.0 },
    { "old file bars 8 bars", "fileBars", nullptr, 0, "3", 3.0 },
    { "old file bars, half rounds to even", "fileBars", nullptr, 0, "2.5", 1.0 },
    { "old file bars, 3.5 rounds to 4 then clamps", "fileBars", nullptr, 0, "3.5", 3.0 },
    { "explicit four-entry list", "fileBars", "fileBarChoices", 4, "1", 0.0 },
    { "other list length keeps the rounded index", "fileBars", "fileBarChoices", 5, "4.4", 4.0 },
    { "current file bars untouched", "fileBars", "fileBarChoices", 6, "2", 2.0 },
    { "hostile orbit value", "orbit", nullptr, 0, "1e300", 2147483647.0 },
    { "non-numeric orbit value", "orbit", nullptr, 0, "fast", 1.0 },
};

TEST (StateMigration, ChoiceListMigrations)
{
    for (const auto& c : migrationCases)
    {
        SCOPED_TRACE (c.what);
        auto tree = makeTree (c.id, c.saved);
        // With the key left out, the expected results follow the shorter lists: orbit "2" becomes
        // 3 just as it shifts under an explicit length of 5.
        if (c.versionKey != nullptr)
            tree.setProperty (c.versionKey, c.version, nullptr);
        // Both migrations run on every case, so each must also pass over a tree holding only the
        // other's parameter. Orbit "1.9" truncates to 1 and then shifts to 2; file bars "2.5"
        // rounds to 2 and maps to 1.
        migrateOrbitChoice (tree);
        migrateFileBarsChoice (tree);
        EXPECT_DOUBLE_EQ (valueOf (tree, c.id), c.expected);
    }
}

TEST (StateMigration, MissingParameterIsLeftAlone)
{
    // A state without either parameter must not gain one.
    juce::ValueTree tree ("SORVANE");
    migrateOrbitChoice (tree);
    migrateFileBarsChoice (tree);
    EXPECT_EQ (tree.getNumChildren(), 0);
}

TEST (StateMigration, OnlyTheFirstMatchingChildIsMigrated)
{
    // With two children of the same id, the first goes from 0 to 1 and the second keeps its 0.
    auto tree = makeTree ("orbit", "0");
    juce::ValueTree second ("PARAM");
    second.setProperty ("id", "orbit", nullptr).setProperty ("value", "0", nullptr);
    tree.appendChild (second, nullptr);
    migrateOrbitChoice (tree);
    EXPECT_DOUBLE_EQ ((double) tree.getChild (0).getProperty ("value"), 1.0);
    EXPECT_DOUBLE_EQ ((double) tree.getChild (1).getProperty ("value"), 0.0);
}

TEST (StateMigration, NonFiniteValuesBecomeDefaults)
{
    struct Case
    {
        const char* id;
        juce::var value;
        double expected;
    };
    // The finite "0.25" must survive unchanged, while "1e999" is too large for a double and has to
    // end as orbit's default of 2.
    const Case cases[] = {
        { "gravity", std::numeric_limits<double>::quiet_NaN(), 1.0 },
        { "gravity", std::numeric_limits<double>::infinity(), 1.0 },
        { "grainMs", -std::numeric_limits<double>::infinity(), 60.0 },
        { "gravity", "nan", 1.0 },
        { "gravity", "0.25", 0.25 },
        { "orbit", "1e999", 2.0 },
    };
    for (const auto& c : cases)
    {
        // The framework's own number formatting is undefined for NaN, so numbers are written here.
        SCOPED_TRACE (::testing::Message() << c.id << " "
                                         << (c.value.isDouble() ? std::to_string ((double) c.value)
                                                                : c.value.toString().toStdString()));
        auto tree = makeTree (c.id, c.value);
        repairParameterValues (tree);
        const auto v = valueOf (tree, c.id);
        EXPECT_TRUE (std::isfinite (v));
        EXPECT_DOUBLE_EQ (v, c.expected);
    }
}
} // namespace
} // namespace sorvane
