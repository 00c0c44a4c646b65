#include "editor/EditorFixture.h"
#include "look/LabelStyles.h"
#include "look/WcagContrast.h"
#include "platform/Skin.h"
#include "plugin/Destinations.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>

namespace sorvane
{
namespace
{
using ContentBehaviour = torvik::testing::ContentTest;

TEST_F (ContentBehaviour, EveryChromeKnobWritesItsParameterInOneGesture)
{
    std::vector<std::pair<juce::Slider*, juce::String>> knobs;
    for (auto& knob : content.bottomRow)
        knobs.emplace_back (&knob.slider, knob.paramId);
    knobs.emplace_back (&content.innerTemperature, "temperature");
    knobs.emplace_back (&content.innerDecay, "decay");
    knobs.emplace_back (&content.innerSustain, "sustain");
    knobs.emplace_back (&content.innerShimmer, "shimmer");

    for (auto& [slider, id] : knobs)
    {
        SCOPED_TRACE (id);
        // Start from the middle of the range so that a drag either way moves the value.
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (0.5f);
        const auto before = parameter->getValue();
        const auto steps = undoSteps();

        torvik::testing::dragBy (*slider, 0.0f, -60.0f);
        EXPECT_NE (parameter->getValue(), before);
        EXPECT_EQ (undoSteps(), steps + 1);

        // A press and release that moves nothing adds no step.
        torvik::testing::dragBy (*slider, 0.0f, 0.0f);
        EXPECT_EQ (undoSteps(), steps + 1);
    }
}

TEST_F (ContentBehaviour, TheWeekChooserWrapsInOneStepEach)
{
    setPlain ("week", 0.0f);
    const auto steps = undoSteps();

    content.weekChooser.previous.onClick();
    EXPECT_EQ ((int) plain ("week"), 29);
    EXPECT_EQ (undoSteps(), steps + 1);

    content.weekChooser.next.onClick();
    EXPECT_EQ ((int) plain ("week"), 0);
    EXPECT_EQ (undoSteps(), steps + 2);

    content.weekChooser.next.onClick();
    EXPECT_EQ ((int) plain ("week"), 1);

    // A count of 0 does nothing.
    content.stepChooser ("week", 1, 0);
    EXPECT_EQ ((int) plain ("week"), 1);
}

TEST_F (ContentBehaviour, SteppingTheWeekLeavesAnInstalledWeek)
{
    {
        const juce::ScopedLock lock (processor.liveWeekLock);
        processor.liveWeek = true;
        processor.statusLine = "A week from a file.";
    }
    content.weekChooser.next.onClick();
    EXPECT_FALSE (processor.isLiveWeek());
}

TEST_F (ContentBehaviour, DestinationSteppersFollowTheMenuOrderAndStopAtTheEnds)
{
    auto& row = content.lfoRows[0];
    setPlain ("lfoDest", 0.0f);
    const auto steps = undoSteps();

    // At the first entry "<" does nothing at all: no gesture, no undo step.
    row.previous.onClick();
    EXPECT_EQ ((int) plain ("lfoDest"), 0);
    EXPECT_EQ (undoSteps(), steps);

    row.next.onClick();
    EXPECT_EQ ((int) plain ("lfoDest"), 1);
    EXPECT_EQ (undoSteps(), steps + 1);

    // From the last of "Bank" the next is the first of "Osc".
    setPlain ("lfoDest", 10.0f);
    row.next.onClick();
    EXPECT_EQ ((int) plain ("lfoDest"), 41);

    // At the last entry ">" does nothing.
    const auto order = params::destinationOrder();
    setPlain ("envDest", (float) order.back());
    const auto atEnd = undoSteps();
    content.envNext.onClick();
    EXPECT_EQ ((int) plain ("envDest"), order.back());
    EXPECT_EQ (undoSteps(), atEnd);

    // The destination button names what was stepped to.
    content.showSection (SorvaneContent::sky);
    setPlain ("lfoDest", 0.0f);
    row.next.onClick();
    EXPECT_EQ (row.destination.getButtonText(), params::destinationNames()[1]);
}

TEST_F (ContentBehaviour, KillFreezeAndHoldReachTheProcessor)
{
    processor.killRequest.store (false);
    content.killButton.triggerClick();
    torvik::testing::pumpMessages();
    EXPECT_TRUE (processor.killRequest.load());
    EXPECT_FALSE (content.killButton.getToggleState());

    processor.capture.freezeRequest.store (false);
    content.freezeButton.triggerClick();
    torvik::testing::pumpMessages();
    EXPECT_TRUE (processor.capture.freezeRequest.load());

    ASSERT_EQ (plain ("hold"), 0.0f);
    content.holdButton.triggerClick();
    torvik::testing::pumpMessages();
    EXPECT_EQ (plain ("hold"), 1.0f);

    // And back the other way: the host turns HOLD off, the button follows.
    setPlain ("hold", 0.0f);
    torvik::testing::pumpMessages();
    EXPECT_FALSE (content.holdButton.getToggleState());

    content.showSection (SorvaneContent::midi);
    const auto autoKill = plain ("autoKill");
    content.autoKillButton.triggerClick();
    torvik::testing::pumpMessages();
    EXPECT_EQ (plain ("autoKill"), 1.0f - autoKill);
}

TEST_F (ContentBehaviour, UndoAndRedoFollowTheHistory)
{
    content.timerCallback();
    EXPECT_FALSE (content.undoButton.available);

    torvik::testing::dragBy (content.bottomRow[0].slider, 0.0f, -40.0f);
    const auto moved = plain ("gravity");
    content.timerCallback();
    EXPECT_TRUE (content.undoButton.available);
    EXPECT_FALSE (content.redoButton.available);

    // Control+Z undoes (the click runs from the message queue); control+shift+Z redoes.
    EXPECT_TRUE (content.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    torvik::testing::pumpMessages();
    EXPECT_NE (plain ("gravity"), moved);
    EXPECT_TRUE (content.redoButton.available);

    EXPECT_TRUE (content.keyPressed (juce::KeyPress ('Z', juce::ModifierKeys::ctrlModifier
                                                              | juce::ModifierKeys::shiftModifier, 0)));
    torvik::testing::pumpMessages();
    EXPECT_EQ (plain ("gravity"), moved);

    EXPECT_FALSE (content.keyPressed (juce::KeyPress ('z')));
}

TEST_F (ContentBehaviour, TheTimerUpdatesCaptionsAndMetersFromARenderedBlock)
{
    torvik::testing::preparePlainSine (processor, 48000.0);
    content.showSection (SorvaneContent::oscMixer);
    content.timerCallback();
    for (auto meter : content.sourceMeters)
        EXPECT_GE (meter, 0.0f); // the first tick switches the meters on

    torvik::testing::renderNote (processor, 60, 0, -1, 48000);
    content.timerCallback();
    EXPECT_GT (content.sourceMeters[0], 0.3f); // the wave sounds

    // The readouts follow the parameters.
    setPlain ("gravity", 0.75f);
    setPlain ("level", -6.0f);
    content.timerCallback();
    EXPECT_EQ (content.bottomRow[0].value.getText(), "0.75");
    EXPECT_EQ (content.bottomRow[7].value.getText(),
               content.bottomRow[7].slider.getTextFromValue (content.bottomRow[7].slider.getValue()));
    EXPECT_EQ (content.bottomRow[0].caption.getText(), "GRAVITY");

    // The week's title on the week chooser, the LFO caption on SKY.
    content.showSection (SorvaneContent::sky);
    content.timerCallback();
    EXPECT_EQ (content.weekChooser.menu.getButtonText(), processor.weekTitle());
    EXPECT_EQ (content.lfoDestinationCaption.getText(), "free running");
    EXPECT_EQ (content.weekStatus.getText(), "30 real weeks are built in. Install more from a file.");

    setPlain ("lfoSync", 1.0f);
    content.timerCallback();
    EXPECT_TRUE (content.lfoDestinationCaption.getText().startsWith ("1: sky letting through "));

    // A knob waiting for MIDI learn says so.
    processor.learnTarget.store (processor.parameterIndexOf ("gravity"));
    content.timerCallback();
    EXPECT_EQ (content.bottomRow[0].caption.getText(), "GRAVITY  MOVE ONE");
}

TEST_F (ContentBehaviour, OrbitShowsBarsFromItsSixLengths)
{
    auto& slider = content.orbitKnob.slider;
    EXPECT_EQ (slider.getTextFromValue (5.7), "64 bars");
    EXPECT_EQ (slider.getTextFromValue (-1.0), "2 bars");
    EXPECT_EQ (slider.getTextFromValue (2.0), "8 bars");
}

TEST_F (ContentBehaviour, SwitchingTheSkinRecoloursTheControls)
{
    const auto original = mirrow::skin::current().name;

    mirrow::skin::setCurrent ("BONE");
    content.applySkin();
    const auto bone = mirrow::skin::make ("BONE");
    EXPECT_EQ (content.saveButton.findColour (juce::TextButton::buttonColourId), bone.panel);
    EXPECT_EQ (content.patchList.findColour (juce::ComboBox::backgroundColourId), bone.panel);
    EXPECT_EQ (content.statusLine.findColour (juce::Label::textColourId), bone.accent.withAlpha (0.9f));
    EXPECT_EQ (content.installWeekButton.findColour (juce::TextButton::buttonColourId), bone.screenMid);
    EXPECT_EQ (content.killButton.findColour (juce::TextButton::textColourOffId), bone.screenDim);
    // BONE's base is its light colour: the long keys take it, the short keys the dark text colour.
    EXPECT_EQ (content.keyboard.findColour (juce::MidiKeyboardComponent::whiteNoteColourId), bone.base);
    EXPECT_EQ (content.keyboard.findColour (juce::MidiKeyboardComponent::blackNoteColourId), bone.text);

    mirrow::skin::setCurrent ("GRAPHITE");
    content.applySkin();
    const auto graphite = mirrow::skin::make ("GRAPHITE");
    EXPECT_EQ (content.saveButton.findColour (juce::TextButton::buttonColourId), graphite.panel);
    EXPECT_EQ (content.keyboard.findColour (juce::MidiKeyboardComponent::blackNoteColourId), graphite.base);
    EXPECT_NE (graphite.panel, bone.panel);

    mirrow::skin::setCurrent (original);
}

/** Every text shown on a page's screen, with the colour it is drawn in: labels and lists, but not the labels inside
    a list (the list's own colour says how its text is drawn). */
std::vector<std::pair<juce::Component*, juce::Colour>> screenTexts (SorvaneContent& content)
{
    const juce::Rectangle<int> screen { 54, 118, 1292, 448 };
    std::vector<std::pair<juce::Component*, juce::Colour>> found;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible())
                continue;
            const auto area = content.getLocalArea (child, child->getLocalBounds());
            if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            {
                if (screen.contains (area) && box->getText().isNotEmpty())
                    found.emplace_back (box, box->findColour (juce::ComboBox::textColourId));
                continue;
            }
            // A text button draws its text from the screen roles only when it knows it is on a screen (or when it
            // carries an ink of its own, as the LFO tabs do).
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                if (screen.contains (area) && button->getButtonText().trim().isNotEmpty()
                    && ! (bool) button->getProperties().getWithDefault ("onScreen", false)
                    && ! button->getProperties().contains ("ink"))
                    ADD_FAILURE() << "\"" << button->getButtonText() << "\" is on a screen but not drawn as on one";
            if (auto* label = dynamic_cast<juce::Label*> (child))
                if (screen.contains (area) && label->getText().trim().isNotEmpty())
                    found.emplace_back (label, label->findColour (juce::Label::textColourId));
            visit (*child);
        }
    };
    visit (content);
    return found;
}

TEST_F (ContentBehaviour, EveryTextOnTheScreensStandsOutInBothSkins)
{
    // The screens are dark in both skins, while the light skin's captions and main text are dark: every caption,
    // readout and list on a screen must take the screen's inks.
    const auto original = mirrow::skin::current().name;
    for (const auto* name : { "BONE", "GRAPHITE" })
    {
        mirrow::skin::setCurrent (name);
        content.applySkin();
        const auto screenMiddle = mirrow::skin::current().screenMid.getPerceivedBrightness();
        const auto screenTop = mirrow::skin::current().screenTop;
        for (const auto page : { SorvaneContent::sky, SorvaneContent::oscMixer, SorvaneContent::texture,
                                 SorvaneContent::patches, SorvaneContent::midi })
        {
            content.showSection (page);
            const auto texts = screenTexts (content);
            // PATCHES shows its texts in its own grid and buttons: only its buttons are checked above.
            if (page != SorvaneContent::patches)
                EXPECT_GT (texts.size(), 8u) << name << ", page " << page;
            for (const auto& [component, colour] : texts)
            {
                const auto what = name + juce::String (", page ") + juce::String (page) + ": \""
                                  + component->getName() + "\" "
                                  + (dynamic_cast<juce::Label*> (component) != nullptr
                                         ? static_cast<juce::Label*> (component)->getText()
                                         : static_cast<juce::ComboBox*> (component)->getText())
                                  + " in " + colour.toDisplayString (true);
                EXPECT_GE (colour.getPerceivedBrightness() - screenMiddle, 0.3f) << what;
                // Readable text (WCAG AA, 4.5:1) on the screen's lightest stop; a disabled control may stay dim.
                if (component->isEnabled())
                    EXPECT_GE (mirrow::skin::contrastRatio (screenTop.overlaidWith (colour), screenTop), 4.5f)
                        << what;
            }
        }
    }
    mirrow::skin::setCurrent (original);
    content.applySkin();
}

TEST_F (ContentBehaviour, ApplyingASkinOnTheEnvelopePageLeavesNoPage)
{
    content.showSection (SorvaneContent::envelope);
    content.applySkin();
    EXPECT_EQ (content.currentSection(), SorvaneContent::noSection);
    for (auto& tab : content.tabs)
        EXPECT_FALSE ((bool) tab.getProperties()["active"]);
}

TEST_F (ContentBehaviour, TheKeyboardButtonShowsAndHidesTheDeck)
{
    content.keyboardButton.triggerClick();
    torvik::testing::pumpMessages();
    EXPECT_TRUE (content.isDeckShown());
    EXPECT_EQ (f.editor->getHeight(), 978);
    content.keyboardButton.triggerClick();
    torvik::testing::pumpMessages();
    EXPECT_FALSE (content.isDeckShown());
    EXPECT_EQ (f.editor->getHeight(), 860);
}
} // namespace
} // namespace sorvane

namespace sorvane
{
namespace
{
TEST_F (ContentBehaviour, TheAboutButtonOpensTheAboutPanelOverEverything)
{
    EXPECT_FALSE (content.aboutPanel.isVisible());
    content.aboutButton.triggerClick();
    torvik::testing::pumpMessages();
    EXPECT_TRUE (content.aboutPanel.isVisible());
    EXPECT_EQ (content.aboutPanel.getBounds(), content.getLocalBounds());
    ASSERT_TRUE (content.aboutPanel.onClose != nullptr);
    content.aboutPanel.onClose();
    EXPECT_FALSE (content.aboutPanel.isVisible());
}

TEST_F (ContentBehaviour, ANewApproachPassingFlashesTheProvenanceDiagram)
{
    const auto pass = [this] (int index, float pull)
    {
        processor.readout.shownPull = pull;
        processor.readout.passingIndex = index;
        content.timerCallback();
    };

    // At GRAVITY 0.004 or less nothing flashes.
    setPlain ("gravity", 0.004f);
    pass (1, 1.0f);
    EXPECT_EQ (content.originDiagram.flashStart, 0u);
    EXPECT_EQ (content.anchorView.flash, 0.0f);

    // The anchor view's sky body flashes with the diagram, to the same level, on any page.
    content.showSection (SorvaneContent::patches);
    setPlain ("gravity", 1.0f);
    pass (2, 0.3f);
    EXPECT_NE (content.originDiagram.flashStart, 0u);
    EXPECT_NEAR (content.originDiagram.flashLevel, 0.66f, 1.0e-4f);
    EXPECT_NEAR (content.anchorView.flash, 0.66f, 1.0e-4f);

    // A second approach within 1800 ms flashes nothing.
    const auto first = content.originDiagram.flashStart;
    pass (3, 1.0f);
    EXPECT_EQ (content.originDiagram.flashStart, first);
    EXPECT_NEAR (content.originDiagram.flashLevel, 0.66f, 1.0e-4f);
}
} // namespace
} // namespace sorvane

namespace sorvane
{
namespace
{
TEST_F (ContentBehaviour, TheShownLfoTabKeepsItsInkThroughASkinChange)
{
    content.showSection (SorvaneContent::sky);
    content.timerCallback();
    EXPECT_EQ (content.lfoTabs[0].findColour (juce::TextButton::textColourOffId), accentInk());

    content.applySkin();
    content.timerCallback();
    EXPECT_EQ (content.lfoTabs[0].findColour (juce::TextButton::textColourOffId), accentInk());
    EXPECT_EQ (content.lfoTabs[1].findColour (juce::TextButton::textColourOffId),
               mirrow::skin::current().screenDim);
}
} // namespace
} // namespace sorvane
