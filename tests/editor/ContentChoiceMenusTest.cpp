/*
 * Checks the menus that write a parameter: which item is ticked, what a choice stores, how many
 * undo steps it adds and that a dismissed menu changes nothing. Most tests build a menu, read its
 * items as data and hand an item id straight to the matching "Chosen" method, so no popup has to
 * open. Ids start at 1 because JUCE reports 0 for a dismissed menu. The last two tests close the
 * editor themselves, so each owns its fixture and reads the parameter from the processor, which
 * outlives the editor.
 */
#include "EditorFixture.h"
#include "MenuItems.h"

#include "plugin/ChoiceLists.h"
#include "plugin/Destinations.h"

namespace torvik::testing
{
namespace
{
using Content = sorvane::SorvaneContent;

/** A menu of the content read from its parameter: which parameter it writes and how a chosen item is handled. */
struct ChoiceMenuCase
{
    const char* name;
    const char* paramId;
    // Builds a fresh menu at each call, so its tick reflects the parameter at that moment.
    std::function<juce::PopupMenu (Content&)> build;
    std::function<void (Content&, int)> choose;
    int id;      ///< an item to choose
    float value; ///< what the parameter holds afterwards, in its own units
};

std::vector<ChoiceMenuCase> choiceMenuCases()
{
    // In each row the id is the stored index plus one: choosing item 8 of moonTime stores 7.
    return {
        { "moonTime", "moonTime", [] (Content& c) { return c.moonTimeMenu(); },
          [] (Content& c, int id) { c.moonTimeMenuChosen (id); }, 8, 7.0f },
        { "temperament", "temperament", [] (Content& c) { return c.temperamentMenu(); },
          [] (Content& c, int id) { c.temperamentMenuChosen (id); }, 4, 3.0f },
        { "envDest", "envDest", [] (Content& c) { return c.destinationMenu ("envDest"); },
          [] (Content& c, int id) { c.destinationMenuChosen ("envDest", id); }, 13, 12.0f },
        { "lfo3Dest", "lfo3Dest", [] (Content& c) { return c.destinationMenu ("lfo3Dest"); },
          [] (Content& c, int id) { c.destinationMenuChosen ("lfo3Dest", id); }, 41, 40.0f },
    };
}
} // namespace

class ChoiceMenus : public ContentTest
{
};

TEST_F (ChoiceMenus, EachMenuTicksTheValueWritesTheChosenItemInOneStepAndNothingForDismissOrTheTickedItem)
{
    for (const auto& c : choiceMenuCases())
    {
        SCOPED_TRACE (c.name);
        // The chosen value must differ from the starting one, or the choice below could not add
        // its undo step.
        ASSERT_NE (plain (c.paramId), c.value);

        // The current value is the one tick.
        const auto before = (int) plain (c.paramId);
        EXPECT_EQ (tickedIds (c.build (content)), std::vector<int> { before + 1 });

        const auto steps = undoSteps();
        // 0 is the result of a dismissed menu: neither the value nor the history may move.
        c.choose (content, 0);
        EXPECT_EQ ((int) plain (c.paramId), before);
        EXPECT_EQ (undoSteps(), steps);

        c.choose (content, c.id);
        EXPECT_FLOAT_EQ (plain (c.paramId), c.value);
        EXPECT_EQ (undoSteps(), steps + 1);
        EXPECT_EQ (tickedIds (c.build (content)), std::vector<int> { c.id });

        // The ticked item again: the same value, no further step.
        c.choose (content, c.id);
        EXPECT_FLOAT_EQ (plain (c.paramId), c.value);
        EXPECT_EQ (undoSteps(), steps + 1);
    }
}

TEST_F (ChoiceMenus, MoonTimeListsTheTenNoteValuesAndItsCaptionFollows)
{
    const auto items = itemsOf (content.moonTimeMenu());
    const auto names = sorvane::params::noteDivisionNames();
    ASSERT_EQ (items.size(), 10u);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (items[(size_t) i].id, i + 1);
        EXPECT_EQ (items[(size_t) i].text, names[i]);
        EXPECT_TRUE (items[(size_t) i].enabled);
    }

    // Id 10 is index 9, the last division.
    content.moonTimeMenuChosen (10);
    EXPECT_EQ (content.moonTimeValue.getButtonText(), "1 bar");
}

TEST_F (ChoiceMenus, EvaTimeTicksSecondsOnlyWhenFreeAndBarsOnlyWhenSynced)
{
    setPlain ("transitSync", 0.0f);
    // The tick goes to a nearby listed time, not just an exact one: 9.6 ticks "10 s", while 12
    // further down is near none and leaves the menu without a tick.
    setPlain ("transitRate", 9.6f);
    auto entries = entriesOf (content.evaTimeMenu());
    ASSERT_TRUE (entries.front().header);
    EXPECT_EQ (entries.front().text, "SECONDS");
    EXPECT_EQ (tickedIds (content.evaTimeMenu()), std::vector<int> { 4 }); // "10 s"
    EXPECT_EQ (itemsOf (content.evaTimeMenu())[3].text, "10 s");

    setPlain ("transitRate", 12.0f);
    EXPECT_TRUE (tickedIds (content.evaTimeMenu()).empty());

    // Back at 10 s the seconds item would be ticked if the rate ran free, so the single tick on
    // 105 shows that sync alone decides which half is ticked.
    setPlain ("transitRate", 10.0f);
    setPlain ("transitSync", 1.0f);
    setPlain ("transitBars", 5.0f);
    // Bar items have the id 100 plus their index, which keeps them apart from the seconds ids:
    // index 5 is 105.
    EXPECT_EQ (tickedIds (content.evaTimeMenu()), std::vector<int> { 105 });
    const auto items = itemsOf (content.evaTimeMenu());
    ASSERT_EQ (items.size(), 26u);
    EXPECT_EQ (items[13].id, 100);
    EXPECT_EQ (items[13].text, sorvane::params::transitBarNames()[0]);

    // "10 s" while synced: two gestures, sync off and the rate unchanged at 10 s.
    setPlain ("transitRate", 20.0f);
    // Starting from 20 s with sync on, the choice has two parameters to change, the rate to 10 and
    // sync to 0, hence two steps.
    const auto steps = undoSteps();
    content.evaTimeMenuChosen (4);
    EXPECT_FLOAT_EQ (plain ("transitRate"), 10.0f);
    EXPECT_FLOAT_EQ (plain ("transitSync"), 0.0f);
    EXPECT_EQ (undoSteps(), steps + 2);

    // Id 102 is bar index 2; choosing bars also turns sync back on.
    content.evaTimeMenuChosen (102);
    EXPECT_FLOAT_EQ (plain ("transitBars"), 2.0f);
    EXPECT_FLOAT_EQ (plain ("transitSync"), 1.0f);

    content.evaTimeMenuChosen (0);
    EXPECT_FLOAT_EQ (plain ("transitBars"), 2.0f);
}

TEST_F (ChoiceMenus, TemperamentMenuShowsALoadedScaleTickedAndAnyTemperamentDropsIt)
{
    auto items = itemsOf (content.temperamentMenu());
    ASSERT_EQ (items.size(), 7u);
    EXPECT_EQ (items[0].text, "Equal");
    EXPECT_EQ (items[4].text, "Well (Werckmeister III)");
    // Ids from 1000 up are not temperaments: 1001 loads a file, and 1000 is the loaded scale,
    // listed just before it while there is one.
    EXPECT_EQ (items[6].id, 1001);
    EXPECT_EQ (items[6].text, "Load .scl file...");
    EXPECT_FALSE (items[6].ticked);

    // Temperament 2 would tick id 3, so the lone tick on 1000 below shows that a loaded scale
    // takes the tick over.
    setPlain ("temperament", 2.0f);
    juce::String error;
    // Scala text: a description, the number of notes, then one pitch per line, 150.0 in cents and
    // 2/1 as a ratio.
    ASSERT_TRUE (processor.loadScale ("quarter\n2\n150.0\n2/1\n", "quarter.scl", error)) << error;

    items = itemsOf (content.temperamentMenu());
    ASSERT_EQ (items.size(), 8u);
    EXPECT_EQ (items[6].id, 1000);
    EXPECT_EQ (items[6].text, "quarter.scl");
    EXPECT_EQ (tickedIds (content.temperamentMenu()), std::vector<int> { 1000 });

    // The scale's own item does nothing; the temperament already held drops the scale without a step.
    const auto steps = undoSteps();
    content.temperamentMenuChosen (1000);
    EXPECT_EQ (processor.scaleName, "quarter.scl");
    content.temperamentMenuChosen (3);
    EXPECT_TRUE (processor.scaleName.isEmpty());
    EXPECT_FLOAT_EQ (plain ("temperament"), 2.0f);
    EXPECT_EQ (undoSteps(), steps);
    EXPECT_EQ (tickedIds (content.temperamentMenu()), std::vector<int> { 3 });
}

TEST_F (ChoiceMenus, TheDestinationMenuFollowsTheDestinationTablesSections)
{
    const auto entries = entriesOf (content.destinationMenu ("envDest"));
    const auto names = sorvane::params::destinationNames();

    // Rebuild the expected shape from the table: "off" first with no heading, then separator, heading, members.
    std::vector<MenuEntry> expected;
    for (const auto& section : sorvane::params::destinationSections())
    {
        if (section.name != nullptr)
        {
            // The last two flags are header and separator.
            expected.push_back ({ 0, {}, false, false, false, true });
            expected.push_back ({ 0, section.name, false, false, true, false });
        }
        // The id comes from the destination's index in the table, not from its place in the menu,
        // so reordering sections leaves the stored values valid.
        for (auto d : section.indices)
            expected.push_back ({ d + 1, names[d], false, true, false, false });
    }

    ASSERT_EQ (entries.size(), expected.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (entries[i].separator, expected[i].separator);
        EXPECT_EQ (entries[i].header, expected[i].header);
        // A separator has no text to compare, and only selectable entries have an id that matters.
        if (! expected[i].separator)
            EXPECT_EQ (entries[i].text, expected[i].text);
        if (! expected[i].separator && ! expected[i].header)
            EXPECT_EQ (entries[i].id, expected[i].id);
    }
    EXPECT_EQ (entries.front().text, "off");
    EXPECT_EQ (sorvane::params::destinationSections().size(), 9u);
    EXPECT_TRUE (content.destinationMenu ("noSuchParameter").getNumItems() == 0);
}

TEST_F (ChoiceMenus, TheDestinationButtonsAndValueButtonsOpenTheirMenus)
{
    // Only checks that a handler is attached; no menu is opened here.
    for (auto* button : { &content.moonTimeValue, &content.evaTimeValue, &content.envDestination,
                          &content.lfoRows[2].destination })
        EXPECT_TRUE (button->onClick != nullptr);
    EXPECT_TRUE (content.temperPick.nameButton.onClick != nullptr);
}

TEST (ChoiceMenuAnswers, AnAnswerAfterTheEditorClosedReachesNothing)
{
    EditorFixture f;
    auto& content = f.open (1.0);
    auto calls = 0;
    // The wrapped answer gets the content passed in when it runs, so it must not capture a
    // reference to it.
    auto answer = content.menuAnswer ([&calls] (sorvane::SorvaneContent&, int) { ++calls; });
    answer (3);
    EXPECT_EQ (calls, 1);

    auto moonAnswer = content.menuAnswer ([] (sorvane::SorvaneContent& c, int id) { c.moonTimeMenuChosen (id); });
    const auto before = f.processor->parameters.getRawParameterValue ("moonTime")->load();
    // JUCE expects the processor to be told before its editor is destroyed. After the reset the
    // content reference is dangling, so only the processor may be read.
    f.processor->editorBeingDeleted (f.editor.get());
    f.editor.reset();
    // Had this reached the menu's handler, moonTime would now hold 9.
    moonAnswer (10);
    answer (1);
    EXPECT_EQ (calls, 1);
    EXPECT_FLOAT_EQ (f.processor->parameters.getRawParameterValue ("moonTime")->load(), before);
}

TEST (ChoiceMenuAnswers, ClosingTheEditorWithAMenuOpenIsSafe)
{
    EditorFixture f;
    auto& content = f.open (1.0);
    f.editor->addToDesktop (0);
    f.editor->setVisible (true);
    content.showSection (sorvane::SorvaneContent::texture);
    // triggerClick posts the click to the message queue, so messages must be pumped before the
    // menu can open.
    content.moonTimeValue.triggerClick();
    pumpMessages (50);

    const auto before = f.processor->parameters.getRawParameterValue ("moonTime")->load();
    f.processor->editorBeingDeleted (f.editor.get());
    f.editor.reset();
    // Gives late callbacks of the open menu a chance to run with the editor gone; dismissing what
    // is left can queue more, so messages are pumped once again after it.
    pumpMessages (100);
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (50);
    EXPECT_FLOAT_EQ (f.processor->parameters.getRawParameterValue ("moonTime")->load(), before);
}
} // namespace torvik::testing
