/*
 * Tests how a MIDI controller gets bound to a knob, and how a controller profile is chosen and
 * remembered. Choices are mostly handed straight to the content's handlers as menu ids; a learn
 * choice leaves a pending target in the processor, and the next controller message rendered
 * through the audio path binds to it. Captions and values are compared after
 * updateLearnCaptions(), which the tests call by hand as the periodic tick. Stored settings
 * outlast an editor and a processor, so the fixture deletes their file around each test.
 */
#include "EditorFixture.h"
#include "MenuItems.h"

#include "plugin/ControllerProfiles.h"
#include "platform/Settings.h"

namespace torvik::testing
{
namespace
{
/** Sends one controller message through the processor's audio path. */
void sendController (sorvane::SorvaneProcessor& processor, int cc, int value)
{
    // Prepares afresh on every call, so a test can send a controller without any set-up of its
    // own. The message goes out on channel 1 within a single block of 512 samples.
    processor.prepareToPlay (48000.0, 512);
    render (processor, { { 0, juce::MidiMessage::controllerEvent (1, cc, value) } }, 512);
}

// Builds a single, undragged click at the component's centre. Only the right-button modifier is
// set, and the press time and position equal the event's own, so a handler that looks for movement
// finds none.
juce::MouseEvent rightClickOn (juce::Component& component)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    return juce::MouseEvent (source, centre, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, centre, now, 1, false);
}

// Returns the first knob with exactly this parameter id, or nullptr when there is none. Callers
// assert on the result before they use it.
sorvane::Knob* knobFor (sorvane::SorvaneContent& content, const juce::String& paramId)
{
    for (auto* knob : content.learnableControls)
        if (knob->paramId == paramId)
            return knob;
    return nullptr;
}
} // namespace

class MidiLearn : public ContentTest
{
protected:
    // The file survives the test that wrote it, so it is removed before and after; otherwise
    // settings kept by one test could change what the next one starts with.
    void SetUp() override { sorvane::settings::controllerFile().deleteFile(); }
    void TearDown() override { sorvane::settings::controllerFile().deleteFile(); }
};

// Pins the ids as well as the texts, because learnMenuChosen() is given these numbers in the other
// tests: 1 learns, 2 forgets, 3 assigns CC1, 4 assigns CC11.
TEST_F (MidiLearn, TheMenuOffersLearnAndForgetsOnlyABoundController)
{
    const auto index = processor.parameterIndexOf ("gravity");
    ASSERT_GE (index, 0);
    // Makes the unbound state certain, whatever the processor starts with.
    processor.unbindParameter (index);

    auto entries = entriesOf (content.learnMenu (index, "GRAVITY"));
    // Stops the test here on a wrong count, since the lines below index entries up to 5.
    ASSERT_EQ (entries.size(), 6u);
    EXPECT_TRUE (entries[0].header);
    EXPECT_EQ (entries[0].text, "GRAVITY");
    EXPECT_EQ (entries[1].id, 1);
    EXPECT_EQ (entries[1].text, "Learn MIDI controller");
    EXPECT_EQ (entries[2].id, 2);
    EXPECT_EQ (entries[2].text, "Not assigned");
    // With nothing to forget the row keeps its place and id but is disabled, so the rows below it
    // don't move.
    EXPECT_FALSE (entries[2].enabled);
    EXPECT_TRUE (entries[3].separator);
    EXPECT_EQ (entries[4].id, 3);
    EXPECT_EQ (entries[4].text, "Assign mod wheel (CC1)");
    EXPECT_EQ (entries[5].id, 4);
    EXPECT_EQ (entries[5].text, "Assign expression (CC11)");

    processor.bindController (74, index);
    // The texts depend on the binding at the time the menu is built, so it is built again after
    // the bind.
    entries = entriesOf (content.learnMenu (index, "GRAVITY"));
    EXPECT_EQ (entries[1].text, "Learn a different controller");
    EXPECT_EQ (entries[2].text, "Forget CC74");
    EXPECT_TRUE (entries[2].enabled);
}

TEST_F (MidiLearn, LearnThenAControllerThroughTheAudioPathBindsItAndTheCaptionShowsIt)
{
    content.showSection (sorvane::SorvaneContent::texture);
    auto* knob = knobFor (content, "moonFeedback");
    ASSERT_NE (knob, nullptr);
    // Wide enough for the name and the mark together; the narrow case further down relies on the
    // same fitting rule.
    knob->caption.setSize (300, knob->caption.getHeight());
    const auto index = processor.parameterIndexOf ("moonFeedback");

    // Id 1 binds nothing yet: it stores the parameter index as the pending target. The caption is
    // expected to change at once, without a tick.
    content.learnMenuChosen (index, 1);
    EXPECT_EQ (processor.learnTarget.load(), index);
    EXPECT_EQ (knob->caption.getText(), "FEEDBACK  MOVE ONE");

    // The first controller to arrive takes the pending target: CC20 is bound and the target
    // returns to -1, which means that no learn is waiting.
    sendController (processor, 20, 64);
    EXPECT_EQ (processor.learnTarget.load(), -1);
    EXPECT_EQ (processor.findController (index), 20);
    content.updateLearnCaptions();
    EXPECT_EQ (knob->caption.getText(), "FEEDBACK  CC20");

    // Too narrow for the mark: the bare caption, never a cut one.
    knob->caption.setSize (20, knob->caption.getHeight());
    content.updateLearnCaptions();
    EXPECT_EQ (knob->caption.getText(), "FEEDBACK");

    // Id 2 removes the binding, and findController() then answers -1.
    content.learnMenuChosen (index, 2);
    EXPECT_EQ (processor.findController (index), -1);
}

TEST_F (MidiLearn, ATickThatFindsNothingChangedFormatsNothingAndAChangeIsShown)
{
    content.showSection (sorvane::SorvaneContent::texture);
    auto* knob = knobFor (content, "moonFeedback");
    ASSERT_NE (knob, nullptr);
    int formatted = 0;
    // Counts each formatting of the slider's value, which makes needless work on an idle tick
    // visible as a number.
    knob->slider.textFromValueFunction = [&formatted] (double value)
    {
        ++formatted;
        return juce::String (value, 3);
    };
    auto* parameter = processor.parameters.getParameter ("moonFeedback");
    parameter->setValueNotifyingHost (0.25f);
    content.updateLearnCaptions();
    // The parameter change and the tick after it together format the value exactly once.
    EXPECT_EQ (formatted, 1);
    const auto shown = knob->value.getText();
    const auto glow = knob->slider.findColour (juce::Slider::rotarySliderFillColourId);

    // Three ticks with an unchanged value must leave the count at 1.
    for (int tick = 0; tick < 3; ++tick)
        content.updateLearnCaptions();
    EXPECT_EQ (formatted, 1);

    parameter->setValueNotifyingHost (0.75f);
    content.updateLearnCaptions();
    EXPECT_EQ (formatted, 2);
    // Both the text and the fill colour must follow the value; a tick that skipped too much would
    // leave one of them stale.
    EXPECT_NE (knob->value.getText(), shown);
    EXPECT_NE (knob->slider.findColour (juce::Slider::rotarySliderFillColourId), glow);

    // A controller bound elsewhere (here straight into the map, as the audio thread learns one) reaches the caption.
    knob->caption.setSize (300, knob->caption.getHeight());
    // This tick takes up the new width first, so the caption change checked below can come only
    // from the binding.
    content.updateLearnCaptions();
    processor.bindController (21, processor.parameterIndexOf ("moonFeedback"));
    content.updateLearnCaptions();
    EXPECT_EQ (knob->caption.getText(), "FEEDBACK  CC21");
}

// Takes the host's caption, value and colour before the hover and expects the same three back
// after it.
TEST_F (MidiLearn, AHoveredInnerKnobLendsItsNameToItsHostUntilThePointerLeaves)
{
    content.showSection (sorvane::SorvaneContent::texture);
    auto& host = content.bottomRow[1];
    content.innerTemperature.setVisible (true);
    content.updateLearnCaptions();
    const auto caption = host.caption.getText();
    const auto value = host.value.getText();
    const auto colour = host.caption.findColour (juce::Label::textColourId);

    content.innerHover[0] = true;
    content.updateLearnCaptions();
    // The second tick sees no change in the hover. The lent name must stand through it, and must
    // not be taken for the host's own, or it would remain after the pointer leaves.
    content.updateLearnCaptions();
    EXPECT_EQ (host.caption.getText(), content.innerTemperature.getName());
    EXPECT_NE (host.caption.findColour (juce::Label::textColourId), colour);

    content.innerHover[0] = false;
    content.updateLearnCaptions();
    EXPECT_EQ (host.caption.getText(), caption);
    EXPECT_EQ (host.value.getText(), value);
    EXPECT_EQ (host.caption.findColour (juce::Label::textColourId), colour);
}

TEST_F (MidiLearn, AHoveredInnerKnobWritesItsValueAsItsHostKnobWritesOne)
{
    struct Inner
    {
        juce::Slider& slider;
        size_t mark; // its hover mark
        sorvane::Knob& host;
        const char* paramId;
    };
    // Marks run 0 to 3, but the hosts are knobs 1, 2, 4 and 5 of the bottom row, so neither index
    // can be worked out from the other by a fixed offset.
    const Inner knobs[] = {
        { content.innerTemperature, 0, content.bottomRow[1], "temperature" },
        { content.innerShimmer, 1, content.bottomRow[2], "shimmer" },
        { content.innerDecay, 2, content.bottomRow[4], "decay" },
        { content.innerSustain, 3, content.bottomRow[5], "sustain" },
    };
    struct Case
    {
        float value;
        const char* bipolar; // temperature, decay and sustain run -1..1
        const char* unipolar; // shimmer runs 0..1: below 0 is 0
    };
    // The values cover both ends, rounding and the sign of zero: -0.0888891 rounds to -0.09, while
    // -0.001 rounds to zero and must read 0.00, not -0.00. Shimmer has no negative side, so -1
    // reads 0.00 there.
    const Case cases[] = {
        { 0.0f, "0.00", "0.00" },
        { -1.0f, "-1.00", "0.00" },
        { 1.0f, "1.00", "1.00" },
        { -0.0888891f, "-0.09", "0.00" },
        { -0.001f, "0.00", "0.00" },
        { 0.6f, "0.60", "0.60" },
    };

    for (const auto& knob : knobs)
    {
        knob.slider.setVisible (true);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (knob.paramId) + " at " + juce::String (c.value, 7));
            setPlain (knob.paramId, c.value);
            content.innerHover[knob.mark] = true;
            content.updateLearnCaptions();

            const auto shown = knob.host.value.getText();
            EXPECT_EQ (shown, juce::String (juce::String (knob.paramId) == "shimmer" ? c.unipolar : c.bipolar));
            // The host writes its own values in the same way.
            EXPECT_EQ (shown, knob.host.slider.getTextFromValue (knob.slider.getValue()));

            // Ending the hover in each round makes the next value arrive through a fresh hover,
            // not through an update of one still in progress.
            content.innerHover[knob.mark] = false;
            content.updateLearnCaptions();
        }
    }
}

// Checks the binding from both sides: a controller drives one parameter at a time, and a parameter
// given another controller lets go of its old one.
TEST_F (MidiLearn, ModWheelAndExpressionTakeTheirControllerFromAnyOtherKnob)
{
    const auto mix = processor.parameterIndexOf ("moonMix");
    const auto amount = processor.parameterIndexOf ("pressureAmount");
    content.learnMenuChosen (mix, 3);
    EXPECT_EQ (processor.findController (mix), 1);
    // CC1 is already held by the mix knob. Assigning it here moves it, so the mix knob ends with
    // -1.
    content.learnMenuChosen (amount, 3);
    EXPECT_EQ (processor.findController (amount), 1);
    EXPECT_EQ (processor.findController (mix), -1);

    content.learnMenuChosen (amount, 4);
    EXPECT_EQ (processor.findController (amount), 11);
    // Moving to CC11 frees CC1 altogether; it does not go back to the knob that held it earlier.
    EXPECT_EQ (processor.ccMap.boundTo (1), -1);

    // Dismissed: nothing changes.
    content.learnMenuChosen (amount, 0);
    EXPECT_EQ (processor.findController (amount), 11);
    EXPECT_EQ (processor.learnTarget.load(), -1);
}

TEST_F (MidiLearn, ARightClickOnAKnobOpensItsMenuALeftClickDoesNot)
{
    f.editor->addToDesktop (0);
    f.editor->setVisible (true);
    content.showSection (sorvane::SorvaneContent::midi);
    // dismissAllActiveMenus() returns whether a menu was open, and the checks below use that as
    // their answer. A menu left from before would spoil the first one.
    juce::PopupMenu::dismissAllActiveMenus();

    auto* knob = knobFor (content, "glide");
    ASSERT_NE (knob, nullptr);
    // The event goes to the content directly, and the component it carries is what tells the
    // content which knob was pressed.
    content.mouseDown (mouseAt (knob->slider, { 5.0f, 5.0f }, { 5.0f, 5.0f }, false));
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    content.mouseDown (rightClickOn (knob->slider));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpMessages (30);

    content.mouseDown (rightClickOn (content.innerShimmer));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpMessages (30);
    // Opening a menu and dismissing it must leave no learn pending.
    EXPECT_EQ (processor.learnTarget.load(), -1);
}

// One knob has two meanings: the right button opens the learn menu on the press, and the left
// button toggles solo on the release. A right release must therefore leave solo alone.
TEST_F (MidiLearn, RetrogradeLearnsOnARightClickAndSolosOnALeftClickWithoutADrag)
{
    f.editor->addToDesktop (0);
    f.editor->setVisible (true);
    content.showSection (sorvane::SorvaneContent::oscMixer);
    juce::PopupMenu::dismissAllActiveMenus();
    auto& knob = content.retrogradeKnob;
    const auto solo = plain ("retrogradeSolo");

    content.mouseDown (rightClickOn (knob));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpMessages (30);
    content.mouseUp (rightClickOn (knob));
    EXPECT_FLOAT_EQ (plain ("retrogradeSolo"), solo);

    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    content.mouseUp (mouseAt (knob, centre, centre, false, false));
    // Written as 1 - solo, so the check works from either state: 0 becomes 1 and 1 becomes 0.
    EXPECT_FLOAT_EQ (plain ("retrogradeSolo"), 1.0f - solo);
    // The release is 20 pixels below the press and marked as a drag, so it counts as turning the
    // knob and solo stays as the click before left it.
    content.mouseUp (mouseAt (knob, centre + juce::Point<float> (0.0f, 20.0f), centre, true, false));
    EXPECT_FLOAT_EQ (plain ("retrogradeSolo"), 1.0f - solo);

    // The mixer's arms learn their level.
    ASSERT_TRUE (content.radialMixer.onArmLearn != nullptr);
    content.radialMixer.onArmLearn (2);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpMessages (30);
}

// Each table entry pairs a caption (first) with a parameter id (second). Comparing position by
// position catches a reordering that a search by id would miss.
TEST_F (MidiLearn, TheLearnableKnobsStandInTheirFixedOrder)
{
    const auto& order = sorvane::SorvaneContent::learnableOrder();
    ASSERT_EQ (order.size(), 50u);
    EXPECT_STREQ (order[0].second, "gravity");
    EXPECT_STREQ (order[49].second, "moonMix");

    // All fifty, in the table's order, each with the table's caption.
    ASSERT_EQ (content.learnableControls.size(), 50u);
    for (size_t i = 0; i < order.size(); ++i)
    {
        EXPECT_EQ (content.learnableControls[i]->paramId, order[i].second) << i;
        EXPECT_EQ (content.learnableControls[i]->name, order[i].first) << i;
    }
    // Looks up a selection of ids by name, so a table and a control list that both lost the same
    // knob would still fail.
    for (const auto* id : { "gravity", "level", "orbit", "tempLfoDepth", "tempLfoRate", "lfoDepth", "lfo4Rate",
                            "pressureAmount", "velocityCurve", "velocityToTone", "glide", "lfoPhase",
                            "modWheelAmount", "tremoloRate", "envAmount", "envSustain", "moonFeedback", "moonMix" })
        EXPECT_NE (knobFor (content, id), nullptr) << id;
    ASSERT_GE (content.learnableControls.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ (content.learnableControls[i]->paramId, order[i].second);
}

TEST (MidiLearnClose, APendingLearnIsDroppedWhenTheEditorCloses)
{
    EditorFixture f;
    auto& content = f.open (1.0);
    const auto index = f.processor->parameterIndexOf ("tone");
    content.learnMenuChosen (index, 1);
    ASSERT_EQ (f.processor->learnTarget.load(), index);

    // JUCE expects the processor to be told before its editor is destroyed. After the reset the
    // content reference is dead, so only the processor is used from here on.
    f.processor->editorBeingDeleted (f.editor.get());
    f.editor.reset();
    EXPECT_EQ (f.processor->learnTarget.load(), -1);

    // A controller after the close binds nothing.
    sendController (*f.processor, 21, 100);
    EXPECT_EQ (f.processor->findController (index), -1);
}

TEST (MidiLearnClose, ALearnMenuAnsweredAfterTheEditorClosedStartsNoLearn)
{
    EditorFixture f;
    auto& content = f.open (1.0);
    const auto index = f.processor->parameterIndexOf ("space");
    // The lambda receives the content as an argument and captures only the index, so the wrapper
    // from menuAnswer() decides whether there is still a content to pass on.
    auto answer = content.menuAnswer ([index] (sorvane::SorvaneContent& c, int id) { c.learnMenuChosen (index, id); });

    f.processor->editorBeingDeleted (f.editor.get());
    f.editor.reset();
    // The late answer is id 1, which would start a learn on a live editor. Here it must do nothing
    // and must not touch the destroyed content.
    answer (1);
    EXPECT_EQ (f.processor->learnTarget.load(), -1);
}

//======================================================================================================================
class ControllerProfileChoice : public MidiLearn
{
};

TEST_F (ControllerProfileChoice, TheListNamesEveryProfileAndTheSteppersHoldAtTheEnds)
{
    auto& box = content.controllerList.box;
    ASSERT_EQ (box.getNumItems(), sorvane::profiles::numProfiles);
    for (int i = 0; i < sorvane::profiles::numProfiles; ++i)
    {
        // Item ids are the profile index plus 1, because a ComboBox keeps id 0 for no selection.
        // Profile 1 therefore shows as selected id 2.
        EXPECT_EQ (box.getItemId (i), i + 1);
        EXPECT_EQ (box.getItemText (i), sorvane::profiles::name (i));
    }
    EXPECT_EQ (box.getSelectedId(), processor.getControllerProfile() + 1);

    // A step back from profile 0 stays at 0. The click is only posted, so messages are pumped
    // before the result is read.
    content.controllerList.previous.triggerClick();
    pumpMessages();
    EXPECT_EQ (processor.getControllerProfile(), 0);

    content.controllerList.next.triggerClick();
    pumpMessages();
    EXPECT_EQ (processor.getControllerProfile(), 1);
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_EQ (content.statusLine.getText(), juce::String (sorvane::profiles::table[1].description));

    // The synchronous notification runs the change handler before the call returns, so no pump is
    // needed here. It lands on the last profile, where the next step forward must hold.
    box.setSelectedId (sorvane::profiles::numProfiles, juce::sendNotificationSync);
    EXPECT_EQ (processor.getControllerProfile(), sorvane::profiles::numProfiles - 1);
    content.controllerList.next.triggerClick();
    pumpMessages();
    EXPECT_EQ (processor.getControllerProfile(), sorvane::profiles::numProfiles - 1);
}

TEST_F (ControllerProfileChoice, ARememberedProfileIsWrittenFollowedAndUsedByANewInstance)
{
    // Choosing a profile does not store it; storing starts only with the remember button.
    content.chooseControllerProfile (3);
    EXPECT_FALSE (content.rememberButton.getToggleState());

    content.rememberButton.triggerClick();
    pumpMessages();
    // The stored value is the profile's name, not its number.
    EXPECT_EQ (sorvane::settings::defaultControllerProfile(), sorvane::profiles::name (3));
    EXPECT_TRUE (content.rememberButton.getToggleState());

    // While remembering, the remembered keyboard follows the choice; "none" leaves the file alone.
    content.chooseControllerProfile (5);
    EXPECT_EQ (sorvane::settings::defaultControllerProfile(), sorvane::profiles::name (5));
    EXPECT_TRUE (content.rememberButton.getToggleState());
    content.chooseControllerProfile (0);
    EXPECT_EQ (sorvane::settings::defaultControllerProfile(), sorvane::profiles::name (5));
    // The button shows whether the current choice is the remembered one. With profile 0 chosen and
    // profile 5 still stored, it goes off.
    EXPECT_FALSE (content.rememberButton.getToggleState());

    {
        EditorFixture second;
        // A new processor takes the stored profile when it is created, before any editor is open;
        // the editor then shows it as id 6 with the button on.
        EXPECT_EQ (second.processor->getControllerProfile(), 5);
        auto& other = second.open (1.0);
        EXPECT_EQ (other.controllerList.box.getSelectedId(), 6);
        EXPECT_TRUE (other.rememberButton.getToggleState());

        // A second press forgets it.
        other.rememberButton.triggerClick();
        pumpMessages();
        EXPECT_TRUE (sorvane::settings::defaultControllerProfile().isEmpty());
        EXPECT_FALSE (other.rememberButton.getToggleState());
    }

    // Created after the stored name was cleared, so it falls back to profile 0.
    EditorFixture third;
    EXPECT_EQ (third.processor->getControllerProfile(), 0);
}
} // namespace torvik::testing
