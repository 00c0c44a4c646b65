/*
 * Drives the temperament picker against a real processor and checks its layout, choices, undo
 * steps, change notices, deviations and drawing. Choices enter either through the processor's
 * parameters or through the picker's own choose and step calls, and choosing or stepping a
 * temperament also drops a loaded scale. The button text, the remembered values and the notices
 * are read after timerCallback, where the picker compares itself with the processor. Outside the
 * clock test the picker is never made visible, so its timer stays stopped and the tests call
 * timerCallback by hand.
 */
#include "look/LabelStyles.h"
#include "platform/Skin.h"
#include "plugin/SorvaneProcessor.h"
#include "plugin/Temperament.h"
#include "support/ControlDriving.h"
#include "views/TemperPick.h"

#include <gtest/gtest.h>

using namespace torvik::testing;

namespace
{
/** Seven degrees: 8/7, 7/6, 5/4, 4/3, 3/2, 7/4 and the octave. */
const char* const sevenScale = "! seven.scl\nSeven-limit sevenths\n 7\n!\n 8/7\n 7/6\n 5/4\n 4/3\n 3/2\n 7/4\n 2/1\n";

/** A 264 px picker on a real processor, counting its change notices and close requests. */
class Picker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pick.setBounds (0, 0, 264, 264);
        pick.processor = &processor;
        pick.onTemperamentChanged = [this] { ++notices; };
        pick.onClose = [this] { ++closes; };
        setChoice ("temperament", 0);
        setChoice ("temperRoot", 0);
        // Cleared after the two resets, so that any steps they recorded are gone before a test
        // starts counting.
        processor.history.undoStack.clear();
    }

    // Converts the plain index first, because setValueNotifyingHost expects a value from 0 to 1.
    // This goes past the picker, so a loaded scale stays in place.
    void setChoice (const juce::String& id, int index)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 ((float) index));
    }

    // The raw value is a float holding the plain index, so it is rounded rather than truncated.
    int choice (const juce::String& id)
    {
        return juce::roundToInt (processor.parameters.getRawParameterValue (id)->load());
    }

    // A failed ASSERT_TRUE returns from this helper only; the calling test carries on without the
    // scale.
    void loadScale (const juce::String& name = "seven.scl")
    {
        juce::String error;
        ASSERT_TRUE (processor.loadScale (sevenScale, name, error)) << error;
    }

    // Declared before the picker so that it is destroyed after it: the picker holds a plain
    // pointer to the processor.
    sorvane::SorvaneProcessor processor;
    sorvane::TemperPick pick;
    int notices = 0, closes = 0;
};

TEST_F (Picker, ButtonsSitWhereTheLayoutPutsThem)
{
    // Both rows are symmetric about x = 132, the middle of the 264 px width: the name spans 74 to
    // 190, the temperament arrows 40 to 224 and the root arrows 55 to 209.
    EXPECT_EQ (pick.nameButton.getBounds(), juce::Rectangle<int> (74, 89, 116, 30));
    EXPECT_EQ (pick.prevTemperament.getBounds(), juce::Rectangle<int> (40, 89, 30, 30));
    EXPECT_EQ (pick.nextTemperament.getBounds(), juce::Rectangle<int> (194, 89, 30, 30));
    EXPECT_EQ (pick.prevRoot.getBounds(), juce::Rectangle<int> (55, 129, 30, 30));
    EXPECT_EQ (pick.nextRoot.getBounds(), juce::Rectangle<int> (179, 129, 30, 30));
    // Child order is also the stacking order, and JUCE falls back on it for focus traversal.
    EXPECT_EQ (pick.getChildComponent (0), &pick.nameButton);
    EXPECT_EQ (pick.getChildComponent (4), &pick.nextRoot);
    EXPECT_EQ (pick.prevTemperament.getButtonText(), "<");
    EXPECT_EQ (pick.nextRoot.getButtonText(), ">");
    // Both flags start as the opposite of what is expected, so a call that left them alone would
    // fail.
    bool self = true, children = false;
    pick.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
    EXPECT_TRUE (pick.getWantsKeyboardFocus());
}

TEST_F (Picker, ChoosingEachTemperamentDropsTheScaleAndShowsItsName)
{
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (i);
        loadScale();
        pick.timerCallback();
        EXPECT_EQ (pick.nameButton.getButtonText(), "seven");
        // Read after the scale is loaded, so only the choice below is counted.
        const auto before = processor.history.undoStack.size();

        pick.chooseTemperament (i);
        EXPECT_TRUE (processor.scaleName.isEmpty());
        EXPECT_EQ (choice ("temperament"), i);
        pick.timerCallback();
        EXPECT_EQ (pick.nameButton.getButtonText(), sorvane::temperamentLabel (i));
        // One undo step, except where the scale only gave way to the temperament already chosen.
        EXPECT_EQ (processor.history.undoStack.size(), before + (i > 0 ? 1u : 0u));
    }
    // The loop ends on index 5 with its scale dropped. The next choice is made with no scale
    // loaded, and the name must follow all the same.
    EXPECT_EQ (pick.nameButton.getButtonText(), "Septimal");
    pick.chooseTemperament (4);
    pick.timerCallback();
    EXPECT_EQ (pick.nameButton.getButtonText(), "Well");
}

TEST_F (Picker, TheTemperamentStepsWrapAndDropTheScale)
{
    struct Case
    {
        int start, delta, expected;
    };
    // The six temperaments are indices 0 to 5: 5 + 1 comes round to 0 and 0 - 1 to 5. The other
    // two cases step without wrapping.
    for (const auto& c : { Case { 5, 1, 0 }, Case { 0, -1, 5 }, Case { 2, 1, 3 }, Case { 3, -1, 2 } })
    {
        setChoice ("temperament", c.start);
        loadScale();
        pick.stepTemperament (c.delta);
        EXPECT_EQ (choice ("temperament"), c.expected) << c.start << " " << c.delta;
        EXPECT_TRUE (processor.scaleName.isEmpty());
    }
}

TEST_F (Picker, TheRootStepsWrapWithinTheTwelveInOneUndoStepEach)
{
    struct Case
    {
        int start, n, expected;
    };
    for (const auto& c : { Case { 11, 1, 0 }, Case { 0, -1, 11 }, Case { 4, 1, 5 }, Case { 7, -1, 6 } })
    {
        setChoice ("temperRoot", c.start);
        // Taken after the start value is set, so the difference is what stepRoot alone records.
        const auto before = processor.history.undoStack.size();
        pick.stepRoot (c.n);
        EXPECT_EQ (choice ("temperRoot"), c.expected) << c.start << " " << c.n;
        EXPECT_EQ (processor.history.undoStack.size(), before + 1);
    }
}

TEST_F (Picker, TheClockSendsAChangeNoticeOnlyForATemperamentChangedWithoutAScale)
{
    // The first update only takes in the current state; later ones are compared with it.
    pick.timerCallback();
    EXPECT_EQ (notices, 0); // not at the first update
    EXPECT_EQ (pick.nameButton.getButtonText(), "Equal");

    setChoice ("temperament", 1);
    pick.timerCallback();
    EXPECT_EQ (notices, 1);
    pick.timerCallback();
    EXPECT_EQ (notices, 1);

    // A changed root is remembered but sends no notice.
    setChoice ("temperRoot", 3);
    pick.timerCallback();
    EXPECT_EQ (pick.lastRoot, 3);
    EXPECT_EQ (notices, 1);

    // With a scale loaded a temperament change shows only through the name: no notice.
    loadScale ("a-scale-of-thirteen.scl");
    pick.timerCallback();
    EXPECT_EQ (pick.nameButton.getButtonText(), "a-scale-of..");
    setChoice ("temperament", 2);
    pick.timerCallback();
    EXPECT_EQ (notices, 1);
    EXPECT_EQ (pick.nameButton.getButtonText(), "a-scale-of..");
    // The new temperament is remembered although no notice went out.
    EXPECT_EQ (pick.lastTemperament, 2);

    // Without a processor the clock does nothing.
    pick.processor = nullptr;
    setChoice ("temperament", 3);
    pick.timerCallback();
    EXPECT_EQ (pick.lastTemperament, 2);
}

TEST_F (Picker, ScaleNamesLoseTheirExtensionAndLongOnesAreCut)
{
    // Up to twelve characters stay whole. The thirteen of "thirteen-char" become the first ten and
    // two dots, twelve again. Only the last extension goes, and a name that is nothing but an
    // extension is kept.
    EXPECT_EQ (sorvane::TemperPick::scaleLabel ("twelve-chars.scl"), "twelve-chars");
    EXPECT_EQ (sorvane::TemperPick::scaleLabel ("thirteen-char.scl"), "thirteen-c..");
    EXPECT_EQ (sorvane::TemperPick::scaleLabel ("no-extension"), "no-extension");
    EXPECT_EQ (sorvane::TemperPick::scaleLabel (".scl"), ".scl");
    EXPECT_EQ (sorvane::TemperPick::scaleLabel ("a.b.scl"), "a.b");
}

TEST_F (Picker, EscapeClosesUnlessAModifierIsHeld)
{
    // True marks the key as used; on false JUCE goes on to offer it to the parent components.
    EXPECT_TRUE (pick.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
    for (auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                       juce::ModifierKeys::altModifier })
        EXPECT_FALSE (pick.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, mods, 0)));
    EXPECT_FALSE (pick.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (closes, 1);
}

TEST_F (Picker, DeviationsComeFromTheScaleOrTheTemperamentCountedFromTheRoot)
{
    // The arguments are pitch class and root. All three calls come to eight steps above the root:
    // 8 - 0, 10 - 2, and 0 - 4 = -4, which wraps to 8.
    setChoice ("temperament", 3); // Meantone
    EXPECT_NEAR (pick.deviation (8, 0), -27.37f, 1.0e-3f);
    EXPECT_NEAR (pick.deviation (10, 2), -27.37f, 1.0e-3f);
    EXPECT_NEAR (pick.deviation (0, 4), -27.37f, 1.0e-3f); // 8 below the root, wrapped

    // With a scale, each step from the root is one degree and the result is folded to the nearest
    // semitone: 231.17 - 100 = 131.17, which folds to 31.17.
    loadScale();
    // 8/7 is 231.17 cents: 31.17 sharp of a semitone step above the root, also an octave (seven degrees) up.
    EXPECT_NEAR (pick.deviation (1, 0), 31.174f, 1.0e-2f);
    EXPECT_NEAR (pick.deviation (8, 0), 31.174f, 1.0e-2f);
    // Seven steps up is the octave: 1200 - 700 = 500 cents, a whole number of semitones, so
    // nothing is left.
    EXPECT_NEAR (pick.deviation (7, 0), 0.0f, 1.0e-3f);
    // Two below the root: degree 5 (3/2) an octave down, 701.96 - 1200 against -200 cents.
    EXPECT_NEAR (pick.deviation (0, 2), 1.955f, 1.0e-2f);
    // With root 5 the steps run from -5 to 6, so degrees on both sides of the root must fold into
    // half a semitone either way.
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_GE (pick.deviation (i, 5), -50.0f);
        EXPECT_LE (pick.deviation (i, 5), 50.0f);
    }
}

TEST_F (Picker, TheBarsLeanWithTheDeviationAndTheRootIsLitInEachSkin)
{
    setChoice ("temperament", 3); // Meantone from C: pitch class 3 +10.26 cents, 8 -27.37
    for (const auto& name : mirrow::skin::names())
    {
        ScopedSkin skin (name);
        SCOPED_TRACE (name);
        // Read after the skin is set, since the expected colours come from the current skin.
        const auto& s = mirrow::skin::current();
        const auto image = snapshot (pick);
        const int baseline = 132 + 43;
        // Bars stand 10 px apart, from x = 77 for pitch class 0 to x = 187 for 11, centred on 132.
        // Sharp bars rise from the baseline and flat ones hang below it.
        auto at = [&] (int pitchClass, int y) { return image.getPixelAt (132 - 55 + 10 * pitchClass, y); };

        EXPECT_LT (colourDistance (at (0, baseline - 1), sorvane::accentInk()), 24);                       // the root, 1 px
        EXPECT_LT (colourDistance (at (3, baseline - 4), s.screenDim.brighter (0.2f)), 24);     // 5 px up
        // Past the tip of the 5 px bar the picture must be clear, which bounds its length from
        // above.
        EXPECT_EQ (at (3, baseline - 8).getAlpha(), 0);
        EXPECT_LT (colourDistance (at (8, baseline + 11), s.screenDim.brighter (0.2f)), 24);    // 13 px down
        EXPECT_EQ (at (8, baseline + 15).getAlpha(), 0);
        // A flat bar leaves the side above the baseline empty.
        EXPECT_EQ (at (8, baseline - 3).getAlpha(), 0);
    }

    pick.processor = nullptr;
    // Calling paint directly leaves out the child buttons, so any variation would come from the
    // picker's own drawing.
    EXPECT_TRUE (isUniform (paintInto (264, 264, [this] (juce::Graphics& g) { pick.paint (g); })));
}

TEST_F (Picker, TheClockRunsOnlyWhileThePickerIsVisible)
{
    // A new JUCE component starts invisible, so the timer must not run yet.
    EXPECT_FALSE (pick.isTimerRunning());
    pick.setVisible (true);
    EXPECT_TRUE (pick.isTimerRunning());
    pick.setVisible (false);
    EXPECT_FALSE (pick.isTimerRunning());
}
} // namespace
