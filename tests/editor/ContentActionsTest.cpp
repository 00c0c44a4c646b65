/*
 * Drives the editor's actions as a user would start them and checks what they leave behind:
 * resetting the sound, switching hints, choosing a skin and loading Scala files. Each test sets a
 * state that differs from the expected result, runs the action, then reads the processor, the
 * settings and the text on screen. Clicks made with triggerClick arrive as messages, so the loop
 * is run before their results are read.
 */
#include "editor/EditorFixture.h"
#include "platform/Skin.h"
#include "platform/Settings.h"
#include "support/TakeFixtures.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using ContentActions = torvik::testing::ContentTest;

TEST_F (ContentActions, InitResetsTheSoundInOneStepAndLeavesTheSky)
{
    // Both values are set before the undo steps are counted, so the single step expected further
    // down is the reset's own.
    setPlain ("tone", 0.6f);
    setPlain ("week", 7.0f);
    // getDefaultValue and getValue are both normalised, so they compare directly although setPlain
    // was given a plain value.
    const auto toneDefault = processor.parameters.getParameter ("tone")->getDefaultValue();
    const auto steps = undoSteps();

    content.initButton.triggerClick();
    torvik::testing::pumpMessages();

    EXPECT_FLOAT_EQ (processor.parameters.getParameter ("tone")->getValue(), toneDefault);
    EXPECT_EQ ((int) plain ("week"), 7);
    EXPECT_EQ (undoSteps(), steps + 1);
    EXPECT_TRUE (processor.initPatch);
    EXPECT_EQ (processor.currentTake(), nullptr);
}

TEST_F (ContentActions, InitClearsTheTakeWhereverItShows)
{
    const auto folder = torvik::testing::makeScratchFolder ("ContentActionsInit");
    const auto file = folder.getChildFile ("sung.wav");
    ASSERT_TRUE (torvik::testing::writeAudioFile (file, torvik::testing::makeSine (440.0, 1.0, 48000.0), 48000.0));
    content.takeFileChosen (file);
    // Asserted beforehand, so the checks after the reset prove a change and not a state that was
    // there from the start.
    ASSERT_NE (processor.currentTake(), nullptr);
    ASSERT_NE (content.takeStrip.take, nullptr);
    ASSERT_TRUE (content.clearButton.isVisible());

    content.initButton.triggerClick();
    torvik::testing::pumpMessages();

    EXPECT_EQ (processor.currentTake(), nullptr);
    EXPECT_EQ (content.takeStrip.take, nullptr);
    EXPECT_TRUE (content.takeStatus.getText().startsWith ("no take  -  drop an audio file here"));
    EXPECT_TRUE (content.radialMixer.arms[2].silent);
    EXPECT_FALSE (content.clearButton.isVisible());
    folder.deleteRecursively();
}

TEST_F (ContentActions, ShowHintsFlipsTheSettingAndToursThePageShown)
{
    settings::setHintsOn (false);
    processor.hintsOn = false;
    // SKY counts as toured already, so its glow can appear below only if switching the hints on
    // clears these bits.
    processor.touredPages = 0x01;
    content.showSection (SorvaneContent::sky);
    torvik::testing::pumpMessages();

    content.toggleHints();
    EXPECT_TRUE (processor.hintsOn);
    EXPECT_TRUE (content.glow (3).isVisible()); // SKY toured again: the toured pages were forgotten
    EXPECT_EQ (processor.touredPages, 0x01);    // ... and SKY's bit set by that tour
    EXPECT_FALSE (settings::hintsOn());         // the tour leaves later instances without tours

    // The same item again switches this instance's hints off, although the tour already wrote "off".
    content.toggleHints();
    // The processor's flag decides the direction, not the stored setting: the setting was already
    // off and the flag on, and the toggle still goes to off.
    EXPECT_FALSE (settings::hintsOn());
    EXPECT_FALSE (processor.hintsOn);
    EXPECT_EQ (processor.touredPages, 0);

    content.toggleHints();
    EXPECT_TRUE (processor.hintsOn);
}

TEST_F (ContentActions, ChoosingASkinRemembersItAndRecolours)
{
    // The current skin is shared beyond this editor, so its name is kept and put back at the end
    // for the tests that follow.
    const auto original = mirrow::skin::current().name;
    mirrow::skin::setCurrent ("GRAPHITE");
    content.applySkin();

    content.chooseSkin ("BONE");
    EXPECT_EQ (mirrow::skin::current().name, "BONE");
    EXPECT_EQ (settings::skinFile().loadFileAsString().trim(), "BONE");
    EXPECT_EQ (content.saveButton.findColour (juce::TextButton::buttonColourId), mirrow::skin::make ("BONE").panel);

    content.chooseSkin ("GRAPHITE");
    EXPECT_EQ (settings::skinFile().loadFileAsString().trim(), "GRAPHITE");

    mirrow::skin::setCurrent (original);
    content.applySkin();
}

class ScalaFiles : public torvik::testing::ContentTest
{
protected:
    // Supplies a place to write in; the scales themselves are siblings of this file under names of
    // their own, as the status line shows the file name.
    juce::TemporaryFile temporary { ".scl" };

    juce::File write (const juce::String& name, const juce::String& text)
    {
        auto file = temporary.getFile().getSiblingFile (name);
        // Plain "\n" line ends and no byte order mark keep the size in bytes equal to the text's
        // length, which the size limit test relies on.
        file.replaceWithText (text, false, false, "\n");
        written.push_back (file);
        return file;
    }

    ~ScalaFiles() override
    {
        // The temporary file removes only itself, so the siblings written next to it are deleted
        // here.
        for (auto& f : written)
            f.deleteFile();
    }

    std::vector<juce::File> written;
};

TEST_F (ScalaFiles, TheStatusLineSaysHowALoadWent)
{
    const auto good = write ("fifths.scl", "! fifths.scl\nTwo fifths\n2\n!\n700.0\n2/1\n");
    content.loadScala (good);
    EXPECT_EQ (content.statusLine.getText(), "fifths.scl: 2 notes. Two fifths");

    // An empty description line: the status then ends after the number of notes, without the full
    // stop and text that follow it above.
    const auto plainScale = write ("plain.scl", "! plain.scl\n\n2\n!\n700.0\n2/1\n");
    content.loadScala (plainScale);
    EXPECT_EQ (content.statusLine.getText(), "plain.scl: 2 notes");

    // The word "lots" stands where the number of notes belongs, so the file cannot be read as a
    // scale.
    const auto bad = write ("bad.scl", "! bad.scl\nBroken\nlots\n");
    content.loadScala (bad);
    EXPECT_TRUE (content.statusLine.getText().startsWith ("bad.scl is not a Scala tuning: "));
    EXPECT_TRUE (content.statusLine.getText().endsWith ("."));
    EXPECT_EQ (processor.scaleName, "plain.scl"); // the scale in use stays
}

TEST_F (ScalaFiles, AFileAboveTheLimitIsRefusedUnread)
{
    const auto header = juce::String ("! big.scl\nBig\n2\n!\n700.0\n2/1\n");
    // The padding fills the file up to 262145 bytes, one above the limit. It starts on a new line
    // with "!", which makes it a Scala comment, so size is the sole reason to refuse the file.
    const auto big = write ("big.scl", header + juce::String::repeatedString ("!", 262145 - header.length()));
    ASSERT_EQ (big.getSize(), 262145);
    content.loadScala (big);
    EXPECT_EQ (content.statusLine.getText(), "big.scl is not a Scala tuning: it is too large to be a scale.");

    // Exactly 262144 bytes is still allowed, so the limit itself is inclusive.
    const auto limit = write ("limit.scl", header + juce::String::repeatedString ("!", 262144 - header.length()));
    ASSERT_EQ (limit.getSize(), 262144);
    content.loadScala (limit);
    EXPECT_FALSE (content.statusLine.getText().contains ("too large"));
}
} // namespace
} // namespace sorvane

namespace sorvane
{
namespace
{
TEST_F (ContentActions, ThePatchListReadsInitAfterInit)
{
    content.initPatch();
    // Called directly, so the test need not wait for the timer before it reads the list.
    content.timerCallback();
    EXPECT_EQ (content.patchList.getText(), "INIT");
}
} // namespace
} // namespace sorvane
