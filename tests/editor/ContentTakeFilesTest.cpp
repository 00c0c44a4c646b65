#include "editor/EditorFixture.h"
#include "platform/Skin.h"
#include "support/PumpUntil.h"
#include "support/TakeFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace sorvane
{
namespace
{
using torvik::testing::mouseAt;
using torvik::testing::pumpMessages;

/** An open editor and a scratch folder of take files made by the test. */
class ContentTakeFiles : public torvik::testing::ContentTest
{
protected:
    juce::File folder = torvik::testing::makeScratchFolder ("ContentTakeFiles");

    /** A 440 Hz tone framed by silence, written in the format the extension names. */
    juce::File toneFile (const juce::String& name, double seconds = 2.0)
    {
        const auto file = folder.getChildFile (name);
        const auto tone = torvik::testing::padWithSilence (torvik::testing::makeSine (440.0, seconds, 48000.0), 0.1, 0.1,
                                                        48000.0);
        EXPECT_TRUE (torvik::testing::writeAudioFile (file, tone, 48000.0)) << name;
        return file;
    }

    /** A tone file of 2.2 s whose audio ends after 1 s (mono 16-bit: two bytes a frame), as a copy cut short. */
    juce::File cutShortFile (const juce::String& name)
    {
        const auto file = toneFile (name);
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes));
        const auto* data = static_cast<const char*> (bytes.getData());
        size_t at = 0;
        while (at + 4 <= bytes.getSize() && std::memcmp (data + at, "data", 4) != 0)
            ++at;
        EXPECT_LT (at + 4, bytes.getSize());
        EXPECT_TRUE (file.replaceWithData (data, at + 8 + 48000 * 2));
        return file;
    }

    /** The status text of a loaded take, computed here from the take's own numbers. */
    static juce::String takeLine (const ostvel::VoiceSample& take)
    {
        const auto held = juce::String::formatted ("%.1f", take.steadyLength / take.sampleRate);
        const auto total = juce::String::formatted ("%.1f", take.audio.getNumSamples() / take.sampleRate);
        return juce::String::fromUTF8 ("\xe2\x97\x8f  ") + take.name + "   " + held + " s held of " + total + " s"
               + (take.gainClamped ? "   (recorded quietly)" : "");
    }

    juce::Colour statusColour() const { return content.statusLine.findColour (juce::Label::textColourId); }
};

TEST_F (ContentTakeFiles, TheDialogAndADropLoadEveryFormatAndShowTheTakesPage)
{
    struct Case
    {
        const char* name;
        bool dropped;
    };
    const Case cases[] = { { "sung.wav", false }, { "sung.aif", true }, { "sung.flac", false }, { "sung.ogg", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = toneFile (c.name);
        content.showSection (SorvaneContent::sky);
        processor.clearTake();
        content.updateTakeStatus();
        EXPECT_FALSE (content.clearButton.isVisible());

        if (c.dropped)
        {
            const juce::StringArray paths { folder.getFullPathName(), file.getFullPathName() };
            EXPECT_TRUE (content.isInterestedInFileDrag (paths));
            content.filesDropped (paths, 10, 10);
        }
        else
        {
            content.takeFileChosen (file);
        }

        const auto take = processor.currentTake();
        ASSERT_NE (take, nullptr);
        EXPECT_EQ (take->name, "sung");
        EXPECT_EQ (content.currentSection(), SorvaneContent::oscMixer);
        EXPECT_EQ (content.takeStatus.getText(), takeLine (*take));
        EXPECT_TRUE (content.takeStatus.getText().endsWith (" s held of 2.2 s"));
        EXPECT_EQ (content.takeStrip.take, take);
        EXPECT_EQ (content.takeStrip.spanStart, take->steadyStart);
        EXPECT_EQ (content.takeStrip.spanLength, take->steadyLength);
        EXPECT_FALSE (content.radialMixer.arms[2].silent);
        EXPECT_TRUE (content.clearButton.isVisible());
    }

    // CLEAR drops it: the no-take line, a silent CAPTURE arm, and CLEAR hides itself.
    content.clearButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (processor.currentTake(), nullptr);
    EXPECT_TRUE (content.takeStatus.getText().startsWith ("no take  -  drop an audio file here"));
    EXPECT_TRUE (content.radialMixer.arms[2].silent);
    EXPECT_FALSE (content.clearButton.isVisible());
}

TEST_F (ContentTakeFiles, BadInputKeepsThePreviousTakeAndSaysSoInTheHazardColour)
{
    const auto good = toneFile ("good.wav");
    content.takeFileChosen (good);
    const auto previous = processor.currentTake();
    ASSERT_NE (previous, nullptr);

    // Made by the test: text under an audio name, a WAV cut off after its header, a silent WAV, a folder, a path
    // that does not exist.
    const auto notAudio = folder.getChildFile ("notes.wav");
    notAudio.replaceWithText ("These are notes, not sound.");
    const auto truncated = folder.getChildFile ("cut.wav");
    {
        juce::MemoryBlock bytes;
        toneFile ("whole.wav").loadFileAsData (bytes);
        truncated.replaceWithData (bytes.getData(), 46);
    }
    const auto silent = folder.getChildFile ("quiet.wav");
    {
        juce::AudioBuffer<float> nothing (1, 48000);
        nothing.clear();
        torvik::testing::writeAudioFile (silent, nothing, 48000.0);
    }
    const auto subfolder = folder.getChildFile ("takes.wav");
    subfolder.createDirectory();
    const auto missing = folder.getChildFile ("gone.wav");

    struct Case
    {
        juce::File file;
        juce::String text;
    };
    const Case cases[] = {
        { notAudio, "could not read notes.wav" },
        { truncated, "could not read cut.wav" },
        { silent, "nothing audible in quiet.wav" },
        { subfolder, "Nothing was loaded: takes.wav is a folder, not an audio file." },
        { missing, "Nothing was loaded: gone.wav could not be found." },
    };

    const auto hazard = mirrow::skin::current().hazard;
    for (const auto& c : cases)
        for (const auto page : { SorvaneContent::oscMixer, SorvaneContent::sky })
            for (const auto dropped : { false, true })
            {
                SCOPED_TRACE (c.file.getFileName() + (dropped ? " dropped" : " chosen") + " on page "
                              + juce::String ((int) page));
                content.showSection (page);
                content.showHint ({});

                if (dropped)
                    content.filesDropped ({ c.file.getFullPathName() }, 0, 0);
                else
                    content.takeFileChosen (c.file);

                EXPECT_EQ (processor.currentTake(), previous);
                EXPECT_EQ (content.currentSection(), page);
                EXPECT_EQ (content.takeStatus.getText(), c.text);
                EXPECT_EQ (content.takeStatus.findColour (juce::Label::textColourId), hazard);

                // The take status label is never on screen, so the status line carries the failure.
                EXPECT_EQ (content.statusLine.getText(), c.text);
                EXPECT_EQ (statusColour(), hazard);
            }

    // The next hint takes the status line back in its own colour.
    content.showHint ("Something else.");
    EXPECT_NE (statusColour(), hazard);

    // A cancelled dialog says and changes nothing.
    content.showHint ({});
    const auto said = content.statusLine.getText();
    content.takeFileChosen (juce::File());
    EXPECT_EQ (content.statusLine.getText(), said);
    EXPECT_EQ (processor.currentTake(), previous);
}

TEST_F (ContentTakeFiles, AFileCutShortGivesATakeOfWhatItHoldsAndSaysSo)
{
    const auto file = cutShortFile ("cut-short.wav");
    content.showSection (SorvaneContent::sky);
    content.takeFileChosen (file);

    const auto take = processor.currentTake();
    ASSERT_NE (take, nullptr);
    EXPECT_EQ (take->audio.getNumSamples(), 48000);
    EXPECT_TRUE (content.takeStatus.getText().endsWith (" s held of 1.0 s")) << content.takeStatus.getText();
    EXPECT_EQ (content.statusLine.getText(),
               "cut-short.wav holds less audio than its header promises (1.0 s of 2.2 s); the take is what it holds.");
}

// A project whose take cannot be read (its audio text damaged) comes back without it, and the status line under the
// knobs says so in the failure's ink: at once while the editor is open, when the editor opens otherwise; once.
TEST_F (ContentTakeFiles, AProjectWhoseTakeIsDamagedSaysSoInTheStatusLine)
{
    juce::MemoryBlock damaged;
    ASSERT_TRUE (juce::File (TORVIK_TEST_FIXTURES).getChildFile ("states/project-with-damaged-take.bin")
                     .loadFileAsData (damaged));
    const juce::String sentence ("The take saved in this project could not be restored. Its audio text is damaged.");

    content.takeFileChosen (toneFile ("before.wav"));
    const auto before = processor.currentTake();
    ASSERT_NE (before, nullptr);

    // Restored while the editor is open, as a host does when a project is opened over the one playing.
    content.showSection (SorvaneContent::sky);
    processor.setStateInformation (damaged.getData(), (int) damaged.getSize());
    EXPECT_TRUE (torvik::testing::pumpUntil ([&] { return content.statusLine.getText() == sentence; }))
        << content.statusLine.getText();
    EXPECT_TRUE (content.fileMessageFailed);
    EXPECT_EQ (processor.currentTake(), before);
    EXPECT_EQ (content.takeStrip.take, before) << "the take that stays is the one shown";

    // Restored before the editor opens, as a host does when it loads a project: the editor says it as it opens.
    processor.editorBeingDeleted (f.editor.get());
    f.editor.reset();
    processor.setStateInformation (damaged.getData(), (int) damaged.getSize());
    auto& opened = f.open (1.0);
    EXPECT_EQ (opened.statusLine.getText(), sentence);
    EXPECT_TRUE (opened.fileMessageFailed);

    // Said once: the next editor opens on a quiet line.
    processor.editorBeingDeleted (f.editor.get());
    f.editor.reset();
    auto& again = f.open (1.0);
    pumpMessages (300);
    EXPECT_EQ (again.statusLine.getText(), "");
}

/** The take files' fixture with the editor in a window of its own (`EditorWindow`), so that the framework routes
    hovers, presses and keys as it does for a person. */
class FileMessagesInAWindow : public ContentTakeFiles
{
protected:
    torvik::testing::EditorWindow window { f };

    void SetUp() override { ASSERT_NE (window.peer, nullptr); }

    /** Sends the pointer to the middle of a design area of the content, with the left button held or not. */
    void pointer (juce::Rectangle<int> area, bool held) { window.pointer (content, area.getCentre().toFloat(), held); }

    void click (juce::Rectangle<int> area)
    {
        pointer (area, false);
        pointer (area, true);
        pointer (area, false);
    }

    /** A stretch of the plate with no control on it: the status line itself, which takes no clicks. */
    juce::Rectangle<int> plate() const { return content.statusLine.getBounds(); }
};

TEST_F (FileMessagesInAWindow, AFileMessageOutlastsHoversAndGivesWayToTheNextAction)
{
    const auto blip = folder.getChildFile ("blip.wav");
    ASSERT_TRUE (torvik::testing::writeAudioFile (blip, torvik::testing::makeSine (1000.0, 0.001, 48000.0), 48000.0));
    const auto notAudio = folder.getChildFile ("notes.wav");
    notAudio.replaceWithText ("These are notes, not sound.");
    const auto cutShort = cutShortFile ("cut-short.wav");
    const auto whole = toneFile ("whole.wav");
    const auto scale = folder.getChildFile ("five.scl");
    scale.replaceWithText ("Five notes\n5\n240.0\n480.0\n720.0\n960.0\n2/1\n");
    const auto brokenScale = folder.getChildFile ("broken.scl");
    brokenScale.replaceWithText ("x\ny\n");

    ASSERT_EQ (content.getComponentAt (plate().getCentre()), &content);
    const auto control = content.killButton.getBounds();
    const auto controlText = content.hintFor (content.killButton);
    ASSERT_TRUE (controlText.isNotEmpty());

    // Messages about a file the musician gave, a take's and a scale's, through the dialogs and by drops.
    struct Message
    {
        const char* what;
        std::function<void()> give;
        juce::String text;
        bool failure;
    };
    const Message messages[] = {
        { "a take cut short", [&] { content.takeFileChosen (cutShort); },
          "cut-short.wav holds less audio than its header promises (1.0 s of 2.2 s); the take is what it holds.",
          false },
        { "a take too short", [&] { content.takeFileChosen (blip); },
          "blip.wav is too short to play: its sound lasts only 1 ms.", true },
        { "a dropped file that is not audio", [&] { content.filesDropped ({ notAudio.getFullPathName() }, 0, 0); },
          "could not read notes.wav", true },
        { "a scale", [&] { content.scalaFileChosen (scale); }, "five.scl: 5 notes. Five notes", false },
        { "a refused scale", [&] { content.filesDropped ({ brokenScale.getFullPathName() }, 0, 0); },
          "broken.scl is not a Scala tuning: the note count is missing.", false },
    };

    // What the musician does next, and what the line says once the pointer rests on the bare plate after it.
    struct Next
    {
        const char* name;
        std::function<void()> act;
        juce::String after;
    };
    const Next nexts[] = {
        { "a click on a control", [&] { click (control); }, {} },
        { "a press on the plate", [&] { click (plate()); }, {} },
        { "a key", [&] { window.peer->handleKeyPress (juce::KeyPress ('a')); }, {} },
        { "a key while no control has the focus",
          [&]
          {
              juce::Component::unfocusAllComponents();
              window.peer->handleKeyPress (juce::KeyPress ('a'));
          },
          {} },
        { "a whole take", [&] { content.takeFileChosen (whole); }, {} },
        { "a scale", [&] { content.filesDropped ({ scale.getFullPathName() }, 0, 0); },
          "five.scl: 5 notes. Five notes" },
    };

    for (const auto& message : messages)
        for (const auto& next : nexts)
        {
            SCOPED_TRACE (juce::String (message.what) + ", then " + next.name);
            content.showSection (SorvaneContent::sky);
            pointer (plate(), false);
            click (plate());

            message.give();
            ASSERT_EQ (content.statusLine.getText(), message.text);
            const auto ink = statusColour();

            // The pointer crosses a control on its way: the control's text shows meanwhile, in the hint colour, and
            // the message comes back, in its own colour, when the pointer leaves it. Twice, as a pointer wanders.
            for (int pass = 0; pass < 2; ++pass)
            {
                pointer (control, false);
                EXPECT_EQ (content.statusLine.getText(), controlText);
                const auto hintInk = statusColour();
                EXPECT_EQ (ink == hintInk, ! message.failure);

                pointer (plate(), false);
                EXPECT_EQ (content.statusLine.getText(), message.text);
                EXPECT_EQ (statusColour(), ink);
            }

            // The next action ends it; hovers after it behave as hovers always do.
            next.act();
            pointer (plate(), false);
            pointer (control, false);
            EXPECT_EQ (content.statusLine.getText(), controlText);
            pointer (plate(), false);
            EXPECT_EQ (content.statusLine.getText(), next.after);
        }
}

TEST_F (ContentTakeFiles, DropsTakeTheEarliestUsableFileOfEitherKind)
{
    const auto wav = toneFile ("first.wav");
    const auto scale = folder.getChildFile ("tuning.SCL");
    scale.replaceWithText ("! tuning.scl\nFive notes\n5\n240.0\n480.0\n720.0\n960.0\n2/1\n");
    const auto text = folder.getChildFile ("readme.txt");
    text.replaceWithText ("hello");

    EXPECT_FALSE (content.isInterestedInFileDrag ({ text.getFullPathName() }));
    EXPECT_TRUE (content.isInterestedInFileDrag ({ text.getFullPathName(), wav.getFullPathName() }));
    EXPECT_TRUE (content.isInterestedInFileDrag ({ scale.getFullPathName() }));

    // The Scala file first: only the tuning loads.
    content.filesDropped ({ folder.getFullPathName(), scale.getFullPathName(), wav.getFullPathName() }, 0, 0);
    EXPECT_EQ (processor.currentTake(), nullptr);
    EXPECT_TRUE (content.statusLine.getText().startsWith ("tuning.SCL: "));

    // The WAV first: only the take.
    processor.history.undoStack.clear();
    content.filesDropped ({ text.getFullPathName(), wav.getFullPathName(), scale.getFullPathName() }, 0, 0);
    ASSERT_NE (processor.currentTake(), nullptr);
    EXPECT_EQ (processor.currentTake()->name, "first");

    // Nothing usable at all is said too, and loads nothing.
    const auto take = processor.currentTake();
    content.filesDropped ({ text.getFullPathName() }, 0, 0);
    EXPECT_EQ (processor.currentTake(), take);
    EXPECT_EQ (content.statusLine.getText(),
               "Nothing was loaded: none of the dropped files is an audio file or a Scala scale.");
}

TEST_F (ContentTakeFiles, DraggingTheSpanChangesTheTakesStretchThroughTheContent)
{
    content.takeFileChosen (toneFile ("long.wav", 4.0));
    const auto before = processor.currentTake();
    ASSERT_NE (before, nullptr);
    auto& strip = content.takeStrip;
    ASSERT_TRUE (strip.isActive());
    ASSERT_GT (strip.getWidth(), 100);

    // Press inside the span, away from its handles, and slide it left by 40 pixels.
    const auto y = (float) strip.getHeight() - 6.0f;
    const auto x0 = strip.xForSample (strip.spanStart + strip.spanLength / 2.0);
    const juce::Point<float> down { x0, y }, to { x0 - 40.0f, y };
    strip.mouseDown (mouseAt (strip, down, down, false));
    strip.mouseDrag (mouseAt (strip, { x0 - 20.0f, y }, down, true));
    strip.mouseDrag (mouseAt (strip, to, down, true));
    strip.mouseUp (mouseAt (strip, to, down, true));

    const auto after = processor.currentTake();
    ASSERT_NE (after, nullptr);
    EXPECT_NE (after, before);
    EXPECT_LT (after->steadyStart, before->steadyStart);
    EXPECT_EQ (after->steadyStart, strip.spanStart);
    EXPECT_EQ (after->steadyLength, strip.spanLength);
    EXPECT_EQ (content.takeStatus.getText(), takeLine (*after));

    // A double click asks for the steadiest stretch again.
    strip.onDoubleClick();
    EXPECT_EQ (processor.currentTake()->steadyStart, before->steadyStart);
    EXPECT_EQ (strip.spanStart, before->steadyStart);
}

TEST_F (ContentTakeFiles, TheLoadDialogCanOutliveTheEditor)
{
    // The dialog (JUCE's own on this system) is modal; closing the editor under it and then dismissing it must
    // neither crash nor reach the gone content.
    content.showSection (SorvaneContent::oscMixer);
    content.loadButton.triggerClick();
    pumpMessages();
    ASSERT_NE (content.takeChooser, nullptr);

    f.processor->editorBeingDeleted (f.editor.get());
    f.editor.reset();
    pumpMessages();

    if (auto* modal = juce::Component::getCurrentlyModalComponent())
        modal->exitModalState (0);
    pumpMessages (60);
    EXPECT_EQ (f.processor->currentTake(), nullptr);
}
} // namespace
} // namespace sorvane
