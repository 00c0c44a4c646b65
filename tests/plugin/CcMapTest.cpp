/*
 * Checks how MIDI controller numbers are tied to parameter indices, by hand, through a controller
 * profile or from the settings a processor reads as it is constructed. Most tests flatten the map
 * to one array of slots, where -1 means unbound, and compare it whole, so a stray change on an
 * unrelated controller also fails. The rule behind the profile tests is that selecting a profile
 * lays its binds over the user's map and keeps that map in ccMap.backup, from which row 0 restores
 * it. Settings have to be written before the processor is built where construction is what is
 * tested.
 */
#include "plugin/ControllerProfiles.h"
#include "plugin/SorvaneProcessor.h"

#include "support/SettingsFiles.h"

#include <gtest/gtest.h>

#include <map>

namespace sorvane
{
namespace
{
using Slots = std::array<int, CcMap::numControllers>;

Slots slotsOf (const SorvaneProcessor& processor)
{
    // Going through boundTo for the full controller range lets two maps be compared with a plain
    // array equality.
    Slots slots {};
    for (int cc = 0; cc < CcMap::numControllers; ++cc)
        slots[(size_t) cc] = processor.ccMap.boundTo (cc);
    return slots;
}

/** The map of a fresh instance with no remembered profile: CC 11 on the space, CC 22 on the shimmer. */
Slots freshSlots (const SorvaneProcessor& processor)
{
    Slots slots;
    // The array starts uninitialised, so the fill is what makes the other slots read as unbound.
    slots.fill (-1);
    slots[11] = processor.parameterIndexOf ("space");
    slots[22] = processor.parameterIndexOf ("shimmer");
    return slots;
}

class CcMapTest : public ::testing::Test
{
protected:
    // Members are constructed in declaration order, so the clean settings are in place before the
    // processor's constructor looks for controller.txt, and they outlive the processor.
    torvik::testing::ScopedCleanSettings clean;
    SorvaneProcessor processor;
};

TEST_F (CcMapTest, AFreshInstanceHasOnlyTheTwoDefaultBinds)
{
    // A parameter index of -1 would look just like an empty slot and could make the comparisons
    // below pass for the wrong reason, so both names must resolve first.
    ASSERT_GE (processor.parameterIndexOf ("space"), 0);
    ASSERT_GE (processor.parameterIndexOf ("shimmer"), 0);
    EXPECT_EQ (slotsOf (processor), freshSlots (processor));
    EXPECT_EQ (processor.getControllerProfile(), 0);
    EXPECT_EQ (processor.findController (processor.parameterIndexOf ("space")), 11);
    EXPECT_EQ (processor.findController (processor.parameterIndexOf ("tone")), -1);
}

TEST_F (CcMapTest, BindingMovesAParameterToItsNewController)
{
    const auto tone = processor.parameterIndexOf ("tone");
    processor.bindController (9, tone);
    EXPECT_EQ (processor.findController (tone), 9);

    // A parameter sits on one controller at a time: moving tone from 9 to 5 has to empty 9 as well
    // as fill 5.
    processor.bindController (5, tone);
    EXPECT_EQ (processor.ccMap.boundTo (9), -1);
    EXPECT_EQ (processor.ccMap.boundTo (5), tone);
    EXPECT_EQ (processor.findController (tone), 5);

    // A controller takes one parameter: binding another one there replaces it.
    const auto space = processor.parameterIndexOf ("space");
    // This bind does two things at once: space leaves its default controller 11, and tone, which
    // held 5, ends up with no controller.
    processor.bindController (5, space);
    EXPECT_EQ (processor.ccMap.boundTo (5), space);
    EXPECT_EQ (processor.ccMap.boundTo (11), -1);
    EXPECT_EQ (processor.findController (tone), -1);

    processor.unbindParameter (space);
    EXPECT_EQ (processor.findController (space), -1);
}

TEST_F (CcMapTest, OutOfRangeBindsChangeNothing)
{
    const auto before = slotsOf (processor);
    const auto tone = processor.parameterIndexOf ("tone");
    // Controllers run from 0 to 127, so 128 and -1 lie just outside. The -1 parameter matters too:
    // it is also the mark of an empty slot, and must neither overwrite controller 3 nor match
    // anything when unbinding.
    processor.bindController (128, tone);
    processor.bindController (-1, tone);
    processor.bindController (3, -1);
    processor.unbindParameter (-1);
    EXPECT_EQ (slotsOf (processor), before);
}

class ProfileRows : public ::testing::TestWithParam<int>
{
protected:
    torvik::testing::ScopedCleanSettings clean;
};

TEST_P (ProfileRows, MakesItsBindsOverTheFreshMapAndNoneGivesItBack)
{
    const auto row = GetParam();
    const auto& profile = profiles::table[(size_t) row];
    SCOPED_TRACE (profile.name);

    SorvaneProcessor processor;
    // Taken before the profile is selected, since it serves both as the base of the expected map
    // and as the expected backup.
    const auto fresh = slotsOf (processor);

    processor.selectControllerProfile (row);
    EXPECT_EQ (processor.getControllerProfile(), row);

    auto expected = fresh;
    for (const auto& bind : profile.binds)
    {
        // Filled binds come before the empty ones in a row, so the first negative controller ends
        // the list.
        if (bind.controller < 0)
            break;
        // This overwrites the target slot but does not empty a slot the parameter already had.
        // That is enough while no profile moves space or shimmer away from 11 and 22; one that did
        // would need the old slot set to -1 here.
        expected[(size_t) bind.controller] = processor.parameterIndexOf (bind.parameterId);
    }
    EXPECT_EQ (slotsOf (processor), expected);

    // The profile kept the map it replaced, and "none" puts exactly that back.
    EXPECT_EQ (processor.ccMap.backup, fresh);
    processor.selectControllerProfile (0);
    EXPECT_EQ (processor.getControllerProfile(), 0);
    EXPECT_EQ (slotsOf (processor), fresh);
}

// The end of Range is exclusive, so this runs each row from 1 to the last; row 0 is "none" and is
// the way back rather than a case.
INSTANTIATE_TEST_SUITE_P (CcMap, ProfileRows, ::testing::Range (1, profiles::numProfiles));

TEST_F (CcMapTest, HydrasynthKeepsTheDefaultBinds)
{
    processor.selectControllerProfile (profiles::find ("Hydrasynth"));
    EXPECT_EQ (processor.ccMap.boundTo (74), processor.parameterIndexOf ("tone"));
    EXPECT_EQ (processor.ccMap.boundTo (71), processor.parameterIndexOf ("resonance"));
    EXPECT_EQ (processor.ccMap.boundTo (95), processor.parameterIndexOf ("detune"));
    EXPECT_EQ (processor.ccMap.boundTo (11), processor.parameterIndexOf ("space"));
    EXPECT_EQ (processor.ccMap.boundTo (22), processor.parameterIndexOf ("shimmer"));
}

TEST_F (CcMapTest, AProfileBindReplacesWhatTheUserHadThere)
{
    const auto space = processor.parameterIndexOf ("space");
    const auto tone = processor.parameterIndexOf ("tone");
    // Space gives up controller 11 here, so once the profile hands 102 to tone, space is left with
    // no controller at all.
    processor.bindController (102, space); // where the Rev2 profile puts tone
    processor.bindController (40, tone);   // a controller the Rev2 profile does not use

    processor.selectControllerProfile (1);
    EXPECT_EQ (processor.ccMap.boundTo (102), tone);
    // Controller 40 is emptied because the profile moves tone to 102, not because the profile
    // clears controllers it does not use.
    EXPECT_EQ (processor.ccMap.boundTo (40), -1);
    EXPECT_EQ (processor.findController (space), -1);

    // The user's own binds come back with "none".
    processor.selectControllerProfile (0);
    EXPECT_EQ (processor.ccMap.boundTo (102), space);
    EXPECT_EQ (processor.ccMap.boundTo (40), tone);
}

TEST_F (CcMapTest, SwitchingProfilesStartsFromTheSameBackup)
{
    const auto fresh = slotsOf (processor);

    processor.selectControllerProfile (1); // Prophet Rev2
    EXPECT_EQ (processor.ccMap.boundTo (28), processor.parameterIndexOf ("pair"));

    // A bind made by hand while a profile is active goes with the profile.
    processor.bindController (60, processor.parameterIndexOf ("gravity"));

    // The second profile is laid over the backup, not over the first profile's result. Otherwise
    // 28 or 60 could survive, and the backup would hold the first profile's binds instead of the
    // user's.
    processor.selectControllerProfile (4); // OB-6 / Prophet-6
    EXPECT_EQ (processor.ccMap.boundTo (28), -1);
    EXPECT_EQ (processor.ccMap.boundTo (77), processor.parameterIndexOf ("pair"));
    EXPECT_EQ (processor.ccMap.boundTo (60), -1);
    EXPECT_EQ (processor.ccMap.backup, fresh);

    processor.selectControllerProfile (0);
    EXPECT_EQ (slotsOf (processor), fresh);
}

TEST_F (CcMapTest, ReselectingTheActiveProfileKeepsHandBinds)
{
    processor.selectControllerProfile (10);
    processor.bindController (60, processor.parameterIndexOf ("gravity"));
    // Selecting the active row again must not rebuild the map from the backup, which would lose
    // the bind on 60 as a real switch does.
    processor.selectControllerProfile (10);
    EXPECT_EQ (processor.ccMap.boundTo (60), processor.parameterIndexOf ("gravity"));
}

TEST_F (CcMapTest, RowsAreClamped)
{
    // The table has 11 rows, so 42 is pulled down to row 10, and -1 further down is pulled up to
    // row 0.
    processor.selectControllerProfile (42);
    EXPECT_EQ (processor.getControllerProfile(), 10);
    EXPECT_EQ (profiles::name (processor.getControllerProfile()), "Generic");

    processor.selectControllerProfile (-1);
    EXPECT_EQ (processor.getControllerProfile(), 0);
    EXPECT_EQ (slotsOf (processor), freshSlots (processor));
}

TEST_F (CcMapTest, TheDefaultProfileIsAppliedOnlyWithNoneActive)
{
    // The fixture's processor already exists, so this file can take effect only through
    // applyDefaultControllerProfile. With row 10 active that call changes nothing; from row 0 it
    // selects row 8.
    torvik::testing::writeSettingFile ("controller.txt", "Akai MPK mini");
    processor.selectControllerProfile (10);
    processor.applyDefaultControllerProfile();
    EXPECT_EQ (processor.getControllerProfile(), 10);

    processor.selectControllerProfile (0);
    processor.applyDefaultControllerProfile();
    EXPECT_EQ (processor.getControllerProfile(), 8);
}

struct ConstructionCase
{
    const char* what;
    const char* controllerText; // null: no file
    int profile;
};

TEST (ProcessorConstruction, ChoosesTheProfileRememberedInControllerTxt)
{
    torvik::testing::ScopedCleanSettings clean;

    // Names that match nothing fall back to row 0. The padded name gives 5 although profiles::find
    // rejects a trailing blank, so the blanks are stripped before the lookup.
    const ConstructionCase cases[] = {
        { "no file", nullptr, 0 },
        { "an empty file", "", 0 },
        { "none", "none", 0 },
        { "a name no profile has", "Moog One", 0 },
        { "a name in the wrong case", "hydrasynth", 0 },
        { "a real name between blanks", "  Hydrasynth \r\n", 5 },
        { "the older Korg name", "minilogue", 3 },
        { "a name with a slash", "DeepMind 6 / 12", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Without this, the file of the previous case would still be there for a case that writes
        // none.
        torvik::testing::clearSettingFiles();
        if (c.controllerText != nullptr)
            torvik::testing::writeSettingFile ("controller.txt", c.controllerText);

        SorvaneProcessor processor;
        EXPECT_EQ (processor.getControllerProfile(), c.profile);

        // The constructor may already have applied a profile, so the base has to be computed
        // rather than read from the processor. Row 0 has no filled binds and leaves it unchanged.
        auto expected = freshSlots (processor);
        for (const auto& bind : profiles::table[(size_t) c.profile].binds)
            if (bind.controller >= 0)
                expected[(size_t) bind.controller] = processor.parameterIndexOf (bind.parameterId);
        EXPECT_EQ (slotsOf (processor), expected);

        if (c.profile != 0)
            EXPECT_EQ (processor.ccMap.backup, freshSlots (processor));
    }
}

TEST (ProcessorConstruction, ReadsTheHintsSetting)
{
    torvik::testing::ScopedCleanSettings clean;
    {
        // With no hints file the hints are on. The setting is read at construction, so the second
        // half needs a new processor made after the file is written; the line break after "off"
        // must not matter.
        SorvaneProcessor processor;
        EXPECT_TRUE (processor.hintsOn);
    }

    torvik::testing::writeSettingFile ("hints.txt", "off\n");
    SorvaneProcessor processor;
    EXPECT_FALSE (processor.hintsOn);
}
} // namespace
} // namespace sorvane
