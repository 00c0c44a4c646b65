/*
 * Holds the built-in patches to fixed facts: 187 of them in three banks starting at 0, 64 and 127,
 * with set category counts, key sets, value forms and program names. Some tests read the parsed
 * patch data or look names up by index; others apply patches to a PatchTree and compare the
 * parameter values that result. Each test that needs a tree builds its own, so no values pass from
 * one test to another. Adding or removing a patch means changing the numbers here as well.
 */
#include "patches/UserPatches.h"
#include "support/PatchTree.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace sorvane
{
namespace
{
// The 14 ids that smaller patches lack. A patch with 107 values has them all, one with 93 lacks
// exactly these (107 - 14), and one with 91 lacks temperament and temperRoot too.
const juce::StringArray laterIds { "lfoShape", "lfo2Shape", "lfo3Shape", "lfo4Shape", "envDest", "envAmount",
                                   "envAttack", "envDecay", "envSustain", "moonOn", "moonTime", "moonFeedback",
                                   "moonMix", "moonPingPong" };

TEST (FactoryBanks, ThreeBanksOf187Patches)
{
    const auto& factory = UserPatches::factoryPatches();
    EXPECT_EQ (factory.patches.size(), 187);
    EXPECT_EQ (factory.bankStarts, (std::vector<int> { 0, 64, 127 }));
}

TEST (FactoryBanks, EachBankHasItsCategoryCounts)
{
    // The counts add up to 64, 63 and 60, the distances between the starts below. The maps are
    // compared whole, so an unlisted category fails the test just as a wrong count does.
    const std::map<juce::String, int> expected[] = {
        { { "KY", 20 }, { "PD", 19 }, { "SO", 14 }, { "BS", 6 }, { "BR", 4 }, { "OR", 1 } },
        { { "PD", 22 }, { "SO", 16 }, { "KY", 12 }, { "LD", 7 }, { "OR", 3 }, { "BS", 2 }, { "BR", 1 } },
        { { "PD", 21 }, { "SO", 18 }, { "KY", 13 }, { "OR", 3 }, { "LD", 2 }, { "BR", 2 }, { "BS", 1 } },
    };
    const int starts[] = { 0, 64, 127, 187 };

    for (int bank = 0; bank < 3; ++bank)
    {
        SCOPED_TRACE (bank);
        std::map<juce::String, int> counts;
        int runs = 0;
        for (int i = starts[bank]; i < starts[bank + 1]; ++i)
        {
            ++counts[UserPatches::factoryCategory ((unsigned int) i)];
            // Counts the category changes between neighbours. The first patch of a bank is skipped
            // so that it is not compared with the bank before, and because the unsigned i - 1
            // would wrap round at 0. A bank of 64 can have at most 63 changes and needs more than
            // 32.
            if (i > starts[bank] && UserPatches::factoryCategory ((unsigned int) i) != UserPatches::factoryCategory ((unsigned int) i - 1))
                ++runs;
        }
        EXPECT_EQ (counts, expected[bank]);
        EXPECT_GT (runs, (starts[bank + 1] - starts[bank]) / 2) << "categories are mixed, not grouped";
    }
    EXPECT_EQ (UserPatches::factoryCategory (0), "BS");
}

TEST (FactoryBanks, KeySetsAndValueFormsAreThoseOfTheBanks)
{
    torvik::testing::PatchTree tree;
    const auto& ids = UserPatches::patchParameterIds();
    const auto& patches = UserPatches::factoryPatches().patches;
    int fullInBank3 = 0;
    bool transitSetAsText = false;
    bool transitSetAsNumber = false;

    for (int i = 0; i < patches.size(); ++i)
    {
        const auto& patch = patches.getReference (i);
        SCOPED_TRACE (patch["name"].toString().toStdString());

        auto* object = patch.getDynamicObject();
        // A failed ASSERT leaves the test at once, which matters here because the next line goes
        // through the pointer.
        ASSERT_NE (object, nullptr);
        const auto& keys = object->getProperties();
        ASSERT_EQ (keys.size(), 5);
        EXPECT_EQ (patch["format"].toString(), "sorvane-patch");
        EXPECT_EQ ((int) patch["version"], 1);
        EXPECT_TRUE (patch["name"].toString().isNotEmpty());

        const auto& values = patch["parameters"].getDynamicObject()->getProperties();
        const auto count = values.size();
        if (i < 64)
            EXPECT_EQ (count, 93);
        else if (i < 127)
            EXPECT_EQ (count, 91);
        else
            EXPECT_TRUE (count == 93 || count == 107) << count;
        fullInBank3 += (i >= 127 && count == 107) ? 1 : 0;

        // Keys follow the patch list, leaving out exactly the later groups for their size.
        int next = 0;
        // One walk checks order, gaps and strange keys together: next is the position among the
        // patch's own keys and moves on only for an id that should be there. With 91 values, 16
        // ids are passed over.
        for (int k = 0; k < UserPatches::numPatchable; ++k)
        {
            const juce::String id (ids[(size_t) k]);
            const bool leftOut = (count < 107 && laterIds.contains (id))
                                 || (count == 91 && (id == "temperament" || id == "temperRoot"));
            if (leftOut)
            {
                EXPECT_FALSE (values.contains (id)) << id;
                continue;
            }
            // Stops before a name is asked for past the last key.
            ASSERT_LT (next, count);
            EXPECT_EQ (values.getName (next++).toString(), id);

            auto* parameter = tree.parameters.getParameter (id);
            const auto& value = values[id];
            const auto steps = parameter->getNumSteps();
            if (id == "transitSet")
            {
                // This id may be stored in either form. The flags gather over all patches, and
                // both forms must have turned up by the end.
                transitSetAsText |= value.isString();
                transitSetAsNumber |= ! value.isString();
            }
            else if (steps >= 2 && steps <= 63)
            {
                ASSERT_TRUE (value.isString()) << id;
                // Text to value and back again: a text the parameter does not know would come back
                // as a different one.
                EXPECT_EQ (parameter->getText (parameter->getValueForText (value.toString()), 100), value.toString())
                    << id << " holds a text the parameter does not know";
            }
            else
            {
                ASSERT_TRUE (value.isDouble() || value.isInt() || value.isInt64()) << id;
                // Stored numbers are in the parameter's own units, not scaled to 0..1, so they are
                // held against the ends of its range.
                const auto& range = parameter->getNormalisableRange();
                EXPECT_GE ((float) value, range.start) << id;
                EXPECT_LE ((float) value, range.end) << id;
            }
        }
        // Keys that remain after the walk, such as one not in the patch list, show up as a
        // difference here.
        EXPECT_EQ (next, count);
        EXPECT_FALSE (values.contains ("week"));
        EXPECT_FALSE (values.contains ("orbit"));
    }

    EXPECT_EQ (fullInBank3, 9);
    EXPECT_TRUE (transitSetAsText);
    EXPECT_TRUE (transitSetAsNumber);
}

TEST (FactoryBanks, NamesAreUniqueAndNoTwoPatchesAreTheSame)
{
    torvik::testing::PatchTree tree;
    std::set<juce::String> names;
    std::set<std::vector<float>> sounds;

    for (unsigned int i = 0; i < 187; ++i)
    {
        const auto name = UserPatches::factoryName (i);
        // Lower-cased first, so names that differ only in case count as duplicates.
        EXPECT_TRUE (names.insert (name.toLowerCase()).second) << name;

        ASSERT_TRUE (UserPatches::applyFactoryPatch (i, tree.parameters));
        // The whole vector of values is the key, so a single differing parameter is enough to tell
        // two patches apart.
        EXPECT_TRUE (sounds.insert (tree.allValues()).second) << name;
    }
}

TEST (FactoryBanks, NamesOutOfRangeAreEmpty)
{
    EXPECT_EQ (UserPatches::factoryName (187), "");
    EXPECT_EQ (UserPatches::factoryCategory (187), "");
    EXPECT_EQ (UserPatches::factoryProgramName (187), "");
    // The cast wraps to 4294967295, the largest index a caller can pass.
    EXPECT_EQ (UserPatches::factoryName ((unsigned int) -1), "");
    EXPECT_EQ (UserPatches::factoryProgramName ((unsigned int) -1), "");
}

TEST (FactoryBanks, ProgramNamesAreNumberedWithTwoBlanksAndTheCategory)
{
    EXPECT_EQ (UserPatches::factoryProgramName (0), "01  BS " + UserPatches::factoryName (0));
    // Chosen around the changes in width: 8 and 9 give "09" and "10", 98 and 99 give "99" and
    // "100". The others are the first patch, the last of the first bank and the last of all.
    for (unsigned int i : { 0u, 8u, 9u, 63u, 98u, 99u, 186u })
    {
        SCOPED_TRACE (i);
        // Padding sets a least width of two and cuts nothing, so 100 and above keep three digits.
        const auto number = juce::String (i + 1).paddedLeft ('0', 2);
        EXPECT_EQ (UserPatches::factoryProgramName (i),
                   number + "  " + UserPatches::factoryCategory (i) + " " + UserPatches::factoryName (i));
    }
    EXPECT_TRUE (UserPatches::factoryProgramName (8).startsWith ("09  "));
    EXPECT_TRUE (UserPatches::factoryProgramName (9).startsWith ("10  "));
    EXPECT_TRUE (UserPatches::factoryProgramName (99).startsWith ("100  "));
}

TEST (FactoryBanks, ApplyingOutOfRangeLeavesTheTreeAlone)
{
    torvik::testing::PatchTree tree;
    tree.setReal ("space", 0.9f);
    const auto before = tree.allValues();
    EXPECT_FALSE (UserPatches::applyFactoryPatch (187, tree.parameters));
    EXPECT_FALSE (UserPatches::applyFactoryPatch ((unsigned int) -1, tree.parameters));
    EXPECT_EQ (tree.allValues(), before);
}

TEST (FactoryBanks, APatchThatLeavesOutMoonbounceResetsItAndNeverTouchesTheWeek)
{
    torvik::testing::PatchTree tree;
    tree.setReal ("moonOn", 1.0f);
    tree.setReal ("moonFeedback", 0.9f);
    tree.setReal ("week", 7.0f);
    tree.setReal ("orbit", 4.0f);

    // Patch 0 is in the first bank, whose patches hold no moon values. Both moon parameters set
    // above must therefore fall back to 0 and 0.35, while week and orbit, which no patch holds,
    // keep what they had.
    ASSERT_TRUE (UserPatches::applyFactoryPatch (0, tree.parameters));
    EXPECT_FLOAT_EQ (tree.real ("moonOn"), 0.0f);
    EXPECT_FLOAT_EQ (tree.real ("moonFeedback"), 0.35f);
    EXPECT_FLOAT_EQ (tree.real ("week"), 7.0f);
    EXPECT_FLOAT_EQ (tree.real ("orbit"), 4.0f);

    const auto& patch = UserPatches::factoryPatches().patches.getReference (0)["parameters"];
    EXPECT_EQ (tree.parameters.getParameter ("wave")->getCurrentValueAsText(), patch["wave"].toString());
    // The tolerance allows for rounding on the value's way through the float parameter.
    EXPECT_NEAR (tree.real ("level"), (float) patch["level"], 1.0e-4f);
}
} // namespace
} // namespace sorvane
