/*
 * Tests the colour palettes, how a skin is completed from them, how a skin is found by name, and
 * what follows a change of the current skin. The make function looks a palette up by its exact
 * name, with GRAPHITE for an unknown one, and the skin it returns has its unset fields derived
 * from others. setCurrent puts such a skin in place, the names in ref then read from it, and
 * listeners are told. The current skin is shared by the whole test program, so the tests that
 * change it note its name first and set it again at the end.
 */
#include "platform/Skin.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

namespace mirrow::skin
{
namespace
{
// The pointer to member lets one row read the same field from both skins, and the name is there to
// say which row failed.
struct ColourRow
{
    const char* field;
    juce::Colour Skin::*member;
    juce::uint32 graphite;
    juce::uint32 bone;
};

// A sample from each group of the palettes, including fields BONE keeps from GRAPHITE.
const ColourRow colourRows[] = {
    { "base", &Skin::base, 0xff2b2f35, 0xffd8d6d0 },
    { "backdrop", &Skin::backdrop, 0xff1c2832, 0xff9b998f },
    { "track", &Skin::track, 0xff28333d, 0xff28333d },
    { "text", &Skin::text, 0xffeceef0, 0xff15181c },
    { "accent", &Skin::accent, 0xff6f93ff, 0xff1437a8 },
    { "accentDim", &Skin::accentDim, 0xff1a3fb4, 0xff1437a8 },
    { "hazard", &Skin::hazard, 0xffff6a35, 0xffff6a35 },
    { "accentAlt", &Skin::accentAlt, 0xff8fe6d2, 0xff8fe6d2 },
    { "plateBottom", &Skin::plateBottom, 0xff1b1e22, 0xffc2c0b9 },
    { "screenLine", &Skin::screenLine, 0xff1c2832, 0xff28333f },
    { "collarTop", &Skin::collarTop, 0xff8d9299, 0xff8d9299 },
    { "capBottom", &Skin::capBottom, 0xff23272c, 0xff23272c },
    { "buttonOn", &Skin::buttonOn, 0xff1a3fb4, 0xff1437a8 },
};

TEST (Skin, PalettesHoldTheirColours)
{
    const auto g = make ("GRAPHITE");
    const auto b = make ("BONE");
    for (const auto& row : colourRows)
    {
        SCOPED_TRACE (row.field);
        EXPECT_EQ ((g.*row.member).getARGB(), row.graphite);
        EXPECT_EQ ((b.*row.member).getARGB(), row.bone);
    }
    EXPECT_FALSE (isLight (g));
    EXPECT_TRUE (isLight (b));
}

TEST (Skin, BothSkinsShareNumbersAndFlags)
{
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (name);
        const auto s = make (name);
        EXPECT_EQ (s.name, name);
        EXPECT_FLOAT_EQ (s.lineWidth, 1.0f);
        EXPECT_FLOAT_EQ (s.trackWidth, 2.6f);
        EXPECT_FLOAT_EQ (s.cornerCap, 7.0f);
        EXPECT_FLOAT_EQ (s.letterSpacing, 1.7f);
        EXPECT_FLOAT_EQ (s.lampBase, 0.86f);
        EXPECT_FLOAT_EQ (s.lampRange, 0.16f);
        EXPECT_TRUE (s.frames);
        EXPECT_TRUE (s.screenCombos);
        EXPECT_FALSE (s.squareRings);
        EXPECT_FALSE (s.pillCorners);
        EXPECT_FALSE (s.bevelled);
        // Neither palette sets it; completion derives it from screenCombos.
        EXPECT_TRUE (s.consoleControls);
    }
    // The bare palette still has the flag off, which shows that the true value above comes from
    // completion inside make.
    EXPECT_FALSE (graphite().consoleControls);
}

TEST (Skin, CompletionLeavesBothPalettesUnchanged)
{
    // The palettes come bare from graphite() and bone(), and make gives the completed ones. Equal
    // fields mean that completion does not overwrite a colour the palette has chosen itself.
    for (auto palette : { graphite(), bone() })
    {
        SCOPED_TRACE (palette.name);
        const auto done = make (palette.name);
        EXPECT_EQ (done.plateTop, palette.plateTop);
        EXPECT_EQ (done.screenMid, palette.screenMid);
        EXPECT_EQ (done.capTop, palette.capTop);
        EXPECT_EQ (done.buttonOn, palette.buttonOn);
    }
}

TEST (Skin, CompletionDerivesUnsetColoursInOrder)
{
    // Sets just the colours that the others are derived from, so a value found in another field
    // below must come from complete. Both flags are on to see which one decides.
    Skin s;
    s.base = juce::Colour (0xff404040);
    s.panel = juce::Colour (0xff202020);
    s.edge = juce::Colour (0xff606060);
    s.textDim = juce::Colour (0xff808080);
    s.accentDim = juce::Colour (0xff0000a0);
    s.text = juce::Colour (0xffeeeeee);
    s.caption = juce::Colour (0xffaaaaaa);
    s.backdrop = juce::Colour (0xff101010);
    s.squareRings = true;
    s.screenCombos = true;
    complete (s);

    EXPECT_EQ (s.buttonOn, s.accentDim);
    // accentAlt copies track before track itself is derived, so it stays unset.
    EXPECT_EQ (s.accentAlt.getAlpha(), 0);
    // The order matters here: track takes edge only after accentAlt has looked at it. Deriving
    // track earlier would give accentAlt a colour and change the result above.
    EXPECT_EQ (s.track, s.edge);
    EXPECT_EQ (s.trackHigh, s.textDim);
    // brighter by 0.1: 255 - (255 - 64) / 1.1 = 81.36 -> 81; darker by 0.18: 64 / 1.18 = 54.2 -> 54
    EXPECT_EQ (s.plateTop.getARGB(), 0xff515151u);
    EXPECT_EQ (s.plateUpper, s.base);
    // 54 is 0x36. The base is a grey, so its three channels come out alike, and the alpha stays at
    // ff.
    EXPECT_EQ (s.plateBottom.getARGB(), 0xff363636u);
    EXPECT_EQ (s.screenTop, s.panel);
    EXPECT_EQ (s.screenText, s.text);
    EXPECT_EQ (s.screenDim, s.caption);
    EXPECT_EQ (s.screenLine, s.backdrop);
    EXPECT_EQ (s.collarMid, s.edge);
    EXPECT_EQ (s.capMid, s.panel);
    // squareRings wins over screenCombos.
    EXPECT_FALSE (s.consoleControls);
}

TEST (Skin, NamesAndFallbacks)
{
    EXPECT_EQ (names(), juce::StringArray ({ "GRAPHITE", "BONE" }));
    for (const auto* name : { "", "bone", "Bone", "NEON", " BONE" })
    {
        SCOPED_TRACE (name);
        // The match is exact: case counts and blanks are not trimmed here, so " BONE" falls back
        // although the settings file may hold such text.
        EXPECT_EQ (make (name).name, "GRAPHITE");
    }
    EXPECT_EQ (make ("BONE").name, "BONE");
}

TEST (Skin, SettingsFileTextIsTrimmedButCaseCounts)
{
    // The tests' home folder is a temporary one, so the real settings file can be used.
    const auto file = settingsFile();
    // replaceWithText would fail if the product folder did not exist yet.
    file.getParentDirectory().createDirectory();

    struct Case
    {
        const char* text;
        const char* skin;
    };
    const Case cases[] = {
        { "BONE\r\n", "BONE" }, { " GRAPHITE ", "GRAPHITE" }, { "bone", "GRAPHITE" },
        { "NEON", "GRAPHITE" }, { "", "GRAPHITE" },           { "\tBONE\n\n", "BONE" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ASSERT_TRUE (file.replaceWithText (c.text));
        // Two steps decide the skin: savedSkinName trims the text, then make matches it exactly.
        // "\tBONE\n\n" becomes "BONE" and is found, while "bone" has nothing to trim and falls
        // back to GRAPHITE.
        EXPECT_EQ (make (sorvane::settings::savedSkinName()).name, c.skin);
    }

    ASSERT_TRUE (file.deleteFile());
    EXPECT_EQ (make (sorvane::settings::savedSkinName()).name, "GRAPHITE");
    ASSERT_TRUE (file.createDirectory());
    EXPECT_EQ (sorvane::settings::savedSkinName(), "");
    // A folder left under this name would stop later tests from writing the skin file.
    file.deleteRecursively();
}

TEST (Skin, SettingsFileLivesInTheProductFolder)
{
    EXPECT_EQ (settingsFile().getFileName(), "skin.txt");
    EXPECT_EQ (settingsFile().getParentDirectory().getFileName(), "TORVIK");
}

TEST (Skin, ReferencesFollowSkinChanges)
{
    const auto before = current().name;
    setCurrent ("BONE");
    EXPECT_EQ (ref::text->getARGB(), 0xff15181cu);
    // Compares addresses, not colours: the reference must lead into the current skin itself, since
    // a copy would go stale at the next change.
    EXPECT_EQ (&ref::text.get(), &current().text);
    EXPECT_EQ (current().name, "BONE");
    setCurrent ("GRAPHITE");
    EXPECT_EQ (ref::text->getARGB(), 0xffeceef0u);
    const juce::Colour& bound = ref::accent;
    EXPECT_EQ (&bound, &current().accent);
    EXPECT_TRUE (ref::consoleControls);
    EXPECT_FLOAT_EQ (ref::cornerCap, 7.0f);
    setCurrent (before);
}
/** Notes the name of the skin that is current each time it is told of a change; can take itself off while told. */
struct SkinWatcher : Listener
{
    void skinChanged() override
    {
        seen.add (current().name);
        // Leaves in the middle of the round of calls, so the code that tells the listeners has to
        // cope with its list changing under it.
        if (leaveWhenTold)
            removeListener (this);
    }
    juce::StringArray seen;
    bool leaveWhenTold = false;
};

TEST (Skin, ListenersAreToldOfEveryChangeOnceTheNewSkinIsCurrent)
{
    const auto before = current().name;
    // Both are locals, so neither may stay registered past the end of the test: one is removed
    // below, the other removes itself when first told.
    SkinWatcher watcher, leaving;
    leaving.leaveWhenTold = true;
    addListener (&watcher);
    addListener (&leaving);

    setCurrent ("BONE");
    // Setting the skin that is already current still counts as a change, hence the two BONE
    // entries expected below.
    setCurrent ("BONE");
    setCurrent ("GRAPHITE");
    removeListener (&watcher);
    setCurrent ("BONE");

    // The last BONE is missing because the watcher was taken off before it. The names also show
    // that current() had already switched when the call came.
    EXPECT_EQ (watcher.seen, juce::StringArray ({ "BONE", "BONE", "GRAPHITE" }));
    EXPECT_EQ (leaving.seen, juce::StringArray ({ "BONE" }));
    setCurrent (before);
}
} // namespace
} // namespace mirrow::skin
