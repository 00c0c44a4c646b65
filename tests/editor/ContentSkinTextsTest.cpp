/*
 * Measures the colours the editor's content draws with against the current skin, and compares its
 * hint, caption and value texts with what they should say. The colour tests change the current
 * skin, which is shared state, then call applySkin so the components take its colours, and read
 * those colours back from them. The value-text tests set a parameter or a field of the processor's
 * readout, run timerCallback by hand and read the label straight afterwards. The order of set,
 * refresh and read therefore matters throughout.
 */
#include "editor/EditorFixture.h"
#include "look/LabelStyles.h"
#include "look/WcagContrast.h"
#include "patches/UserPatches.h"
#include "platform/Skin.h"
#include "support/ControlDriving.h"
#include "views/ChromeFader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace sorvane
{
namespace
{
using ContentSkinTexts = torvik::testing::ContentTest;

/** The contrast of an ink (composited over the background when translucent) against the background. */
double contrast (juce::Colour ink, juce::Colour background)
{
    // The ink is flattened onto the background before measuring, so a half-transparent ink counts
    // as the blend that reaches the eye. An opaque ink comes through overlaidWith unchanged.
    return mirrow::skin::contrastRatio (background.overlaidWith (ink), background);
}

/** Every visible slider drawn on a page's screen, with the colour of its value mark. The level faders paint their
    bar without their fill colour and are left out (their own test checks the bar). */
std::vector<std::pair<juce::Slider*, juce::Colour>> screenMarks (SorvaneContent& content)
{
    // In the content's own coordinates: x runs from 54 to 1346 and y from 118 to 566. A slider
    // must lie wholly inside to count, so one that straddles the edge is left out.
    const juce::Rectangle<int> screen { 54, 118, 1292, 448 };
    std::vector<std::pair<juce::Slider*, juce::Colour>> found;
    // A std::function rather than a plain lambda, because the body calls itself by name to walk
    // down the component tree.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            // isVisible reads the component's own flag and not its parents', so a hidden parent
            // has to end the walk here. Otherwise the sliders on hidden pages would be collected
            // too.
            if (! child->isVisible())
                continue;
            // getLocalArea brings the slider's bounds from its own coordinates into the content's,
            // however deeply it is nested; its plain getBounds would be relative to its direct
            // parent.
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
                if (dynamic_cast<ChromeFader*> (slider) == nullptr
                    && screen.contains (content.getLocalArea (child, child->getLocalBounds())))
                    found.emplace_back (slider, slider->findColour (juce::Slider::rotarySliderFillColourId));
            visit (*child);
        }
    };
    visit (content);
    return found;
}

TEST_F (ContentSkinTexts, EveryMarkOnTheScreensStandsOutInBothSkins)
{
    // The screens are dark in both skins; the light skin's accent is a dark navy. What is drawn on a screen in the
    // accent (knob arcs, the mixer's arms, the GRAVITY dial) must stand out from the screen by 3:1.
    torvik::testing::ScopedSkin restore (mirrow::skin::current().name);
    for (const auto* name : { "BONE", "GRAPHITE" })
    {
        // The skin is switched before applySkin runs, since the checks read the colours back from
        // the components and not from the skin.
        mirrow::skin::setCurrent (name);
        content.applySkin();
        // The lightest stop of the screen's gradient is where a mark stands out least.
        const auto screen = mirrow::skin::current().screenTop;

        for (const auto page : { SorvaneContent::sky, SorvaneContent::oscMixer, SorvaneContent::texture,
                                 SorvaneContent::midi })
        {
            content.showSection (page);
            content.timerCallback();
            const auto marks = screenMarks (content);
            // Without this check a page where no slider is found would pass, because the loop
            // below would have nothing to compare.
            EXPECT_FALSE (marks.empty()) << name << ", page " << page;
            for (const auto& [slider, colour] : marks)
                EXPECT_GE (contrast (colour, screen), 3.0)
                    << name << ", page " << page << ": \"" << slider->getName() << "\" in "
                    << colour.toDisplayString (true);
        }

        // Checked by hand because screenMarks passes over hidden components, and the chooser that
        // holds this dial is hidden while a page is shown.
        auto& gravity = content.skyChooser.gravitySlider;
        EXPECT_GE (contrast (gravity.findColour (juce::Slider::rotarySliderFillColourId), screen), 3.0) << name;

        for (const auto role : { 0, 1, 2 })
        {
            RadialMixer::Arm arm;
            arm.colourRole = role;
            EXPECT_GE (contrast (RadialMixer::armInk (arm), screen), 3.0) << name << ", arm role " << role;
        }
    }
}

TEST_F (ContentSkinTexts, GraphiteKeepsItsAccentOnTheScreens)
{
    torvik::testing::ScopedSkin skin ("GRAPHITE");
    content.applySkin();
    // The arm keeps its default colour role, and that role is expected to give the plain accent in
    // this skin.
    RadialMixer::Arm arm;
    EXPECT_EQ (RadialMixer::armInk (arm), mirrow::skin::current().accent);
    EXPECT_EQ (content.skyChooser.gravitySlider.findColour (juce::Slider::rotarySliderFillColourId),
               mirrow::skin::current().accent);
}

TEST_F (ContentSkinTexts, TheAboutCardFollowsEverySkinSwitchWithItsOwnColours)
{
    torvik::testing::ScopedSkin restore (mirrow::skin::current().name);
    auto& about = content.aboutPanel;
    // BONE comes round a second time so that going back to an earlier skin is covered as well.
    // Colours set on the first pass and never refreshed would fail at the second or third step.
    for (const auto* name : { "BONE", "GRAPHITE", "BONE" })
    {
        mirrow::skin::setCurrent (name);
        content.applySkin();
        const auto& s = mirrow::skin::current();
        for (auto* link : { &about.mailLink, &about.webLink })
            EXPECT_EQ (link->findColour (juce::HyperlinkButton::textColourId), s.accent) << name;
        EXPECT_EQ (about.closeButton.findColour (juce::TextButton::textColourOffId), s.text) << name;
        EXPECT_EQ (about.closeButton.findColour (juce::ComboBox::outlineColourId), s.edge) << name;
        // "Close" keeps its see-through body: the card's pass leaves the panel's children alone.
        EXPECT_EQ (about.closeButton.findColour (juce::TextButton::buttonColourId), juce::Colours::transparentBlack)
            << name;
    }
}

TEST_F (ContentSkinTexts, HoverTextsThatCountSayTheRealCount)
{
    // The count is taken from the factory patches themselves, so adding or removing a patch needs
    // no change here.
    const auto factory = juce::String (UserPatches::factoryPatches().patches.size());
    ASSERT_NE (factory, "0");
    for (auto* control : { static_cast<juce::Component*> (&content.tabs[(size_t) SorvaneContent::patches]),
                           static_cast<juce::Component*> (&content.patchList) })
    {
        const auto hint = content.hintFor (*control);
        // The number must stand as a word of its own, followed by a space or a comma. With a count
        // of 12, " 12 " and " 12," match but "112" does not.
        EXPECT_TRUE (hint.contains (" " + factory + " ") || hint.contains (" " + factory + ",")) << hint;
        // The digits 64 may appear nowhere in the hint, so a factory count containing them would
        // fail here too. The brace check below catches a placeholder left unfilled in the text.
        EXPECT_FALSE (hint.contains ("64")) << hint;
        EXPECT_FALSE (hint.contains ("{")) << hint;
    }
}

TEST_F (ContentSkinTexts, RetrogradeSaysWhatItIs)
{
    EXPECT_EQ (content.hintFor (content.retrogradeKnob),
               "RETROGRADE - the four sources backwards to a degree you can select - i.e. number of bars. Click it to "
               "hear ONLY the reverse");
}

TEST_F (ContentSkinTexts, DensityShowsTheSkysGrainRateWhileSynced)
{
    content.showSection (SorvaneContent::oscMixer);
    setPlain ("whispDensity", 0.4f);
    setPlain ("whispSync", 0.0f);
    processor.readout.noiseRate = 3.3f;
    content.timerCallback();
    // With sync off the knob must show its own value, formatted by the slider, although the
    // readout already holds a rate of 3.3. The text is kept to compare with the fallback at the
    // end.
    const auto own = content.windDensityKnob.slider.getTextFromValue (content.windDensityKnob.slider.getValue());
    EXPECT_EQ (content.windDensityKnob.value.getText(), own);

    // Rates below ten show one decimal and the larger ones a whole number, both rounded: 9.94
    // gives "9.9", 12.6 gives "13" and 41.2 gives "41".
    const struct
    {
        float rate;
        const char* expected;
    } cases[] = { { 3.3f, "3.3 /s" }, { 9.94f, "9.9 /s" }, { 12.6f, "13 /s" }, { 41.2f, "41 /s" } };
    setPlain ("whispSync", 1.0f);
    for (const auto& c : cases)
    {
        processor.readout.noiseRate = c.rate;
        content.timerCallback();
        EXPECT_EQ (content.windDensityKnob.value.getText(), c.expected) << c.rate;
    }

    // No rate yet: the knob's own text.
    processor.readout.noiseRate = 0.0f;
    content.timerCallback();
    EXPECT_EQ (content.windDensityKnob.value.getText(), own);
}

TEST_F (ContentSkinTexts, KnobsAtTheirCentreShowNoMinus)
{
    content.showSection (SorvaneContent::oscMixer);
    content.initPatch();
    for (auto* knob : { &content.pitchKnob, &content.tuneKnob })
    {
        // A value this close below zero is one that plain formatting with few decimals prints as
        // minus zero. It is set without notification, so the slider's listeners are not told and
        // the timer tick is what refreshes the label.
        knob->slider.setValue (-0.0001, juce::dontSendNotification);
        content.timerCallback();
        EXPECT_FALSE (knob->value.getText().startsWith ("-")) << knob->name << ": " << knob->value.getText();
    }
}

TEST_F (ContentSkinTexts, AnyFrameOutsideOneToThreeIsTheFourth)
{
    // Addresses are compared, so these types must give the very same frame object as type 4 and
    // not merely one that looks alike. Negative and very large types are included because they
    // must not run past the frames there are.
    for (const auto type : { 0, 4, 5, -1, 1000 })
        EXPECT_EQ (&content.groupFrame (type), &content.groupFrame (4)) << type;
    EXPECT_NE (&content.groupFrame (1), &content.groupFrame (4));
    EXPECT_EQ (content.groupFrame (4).caption, "SOLAR WIND");
}
} // namespace
} // namespace sorvane
