/*
 * Puts tuning files through the editor's three ways in, scalaFileChosen, loadScala and
 * filesDropped, and checks what each leaves behind. The fixture writes small scale texts into a
 * directory on disk that lives for one test, then the test hands over the file and reads the
 * processor's scaleName and the status line's text. A load that succeeds changes both, while a
 * refusal changes the status line and leaves the earlier scale in place.
 */
#include "EditorFixture.h"

namespace torvik::testing
{
namespace
{
// Lines that begin with "!" are comments, so the description is the second line and the count is
// the 12 after it. The twelve ratios end with 2/1, the period.
const juce::String twelveNotes ("! just.scl\n"
                                "Just twelve, sweet in C\n"
                                " 12\n"
                                "!\n"
                                "16/15\n9/8\n6/5\n5/4\n4/3\n45/32\n3/2\n8/5\n5/3\n9/5\n15/8\n2/1\n");
} // namespace

class ScalaTuningFiles : public ContentTest
{
protected:
    // Supplies an unused path only; nothing exists there until SetUp makes a directory of it.
    juce::TemporaryFile folder;
    juce::File dir;

    void SetUp() override
    {
        dir = folder.getFile();
        dir.createDirectory();
    }
    // Recursive because the tests leave files inside, and a directory that is not empty cannot be
    // deleted by itself.
    void TearDown() override { dir.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::String& text)
    {
        // A name used twice overwrites the earlier file, which the refusal cases rely on with
        // bad.scl.
        auto file = dir.getChildFile (name);
        file.replaceWithText (text);
        return file;
    }

    /** The text padded with comment lines to exactly size bytes. */
    juce::File padded (const juce::String& name, const juce::String& text, juce::int64 size)
    {
        auto body = text;
        // A full line is "!", 200 x and a newline, 202 bytes. twelveNotes has 94 bytes, so a size
        // of 262144 takes 1297 full lines and a last one of 56. The text must end in a newline, or
        // the first padding would join its last line.
        for (auto bytes = (juce::int64) body.getNumBytesAsUTF8(); bytes < size; bytes = (juce::int64) body.getNumBytesAsUTF8())
        {
            // With one byte left even an empty comment, "!" and a newline, is too long, so a bare
            // newline fills it.
            const auto left = size - bytes;
            if (left == 1)
                body << "\n";
            else
                body << "!" << juce::String::repeatedString ("x", (int) std::min<juce::int64> (left - 2, 200)) << "\n";
        }
        auto file = dir.getChildFile (name);
        // Raw bytes, because replaceWithText converts line endings by default and the file would
        // miss its exact size.
        file.replaceWithData (body.toRawUTF8(), body.getNumBytesAsUTF8());
        return file;
    }
};

TEST_F (ScalaTuningFiles, ARealScaleLoadsThroughTheDialogAndSaysSoAndTheStatusStaysAfterTheHoverEnds)
{
    const auto file = write ("just.scl", twelveNotes);
    content.scalaFileChosen (file);
    EXPECT_EQ (processor.scaleName, "just.scl");
    EXPECT_EQ (content.statusLine.getText(), "just.scl: 12 notes. Just twelve, sweet in C");

    // Leaving a control clears hints, not a file's outcome; a control's text shows over it while hovered, and the
    // outcome comes back when the hover ends.
    content.mouseExit (mouseAt (content.killButton, {}, {}, false, false));
    EXPECT_EQ (content.statusLine.getText(), "just.scl: 12 notes. Just twelve, sweet in C");
    content.mouseEnter (mouseAt (content.killButton, {}, {}, false, false));
    EXPECT_EQ (content.statusLine.getText(), "Silence the patch");
    content.mouseExit (mouseAt (content.killButton, {}, {}, false, false));
    EXPECT_EQ (content.statusLine.getText(), "just.scl: 12 notes. Just twelve, sweet in C");

    // No description: the text ends after " notes".
    content.scalaFileChosen (write ("plain.scl", "\n2\n150.0\n2/1\n"));
    // The blank first line is the empty description, so the 2 after it is read as the count.
    EXPECT_EQ (content.statusLine.getText(), "plain.scl: 2 notes");
}

TEST_F (ScalaTuningFiles, ACancelledDialogAFolderOrAMissingFileDoNothing)
{
    // A marker text: if one of the calls below reported anything, it would be overwritten.
    content.showHint ("before");
    for (const auto& file : { juce::File(), dir, dir.getChildFile ("gone.scl") })
    {
        content.scalaFileChosen (file);
        EXPECT_EQ (content.statusLine.getText(), "before");
        EXPECT_TRUE (processor.scaleName.isEmpty());
    }
}

TEST_F (ScalaTuningFiles, TheSizeLimitReadsExactly256KiBAndRefusesOneByteMoreUnread)
{
    const auto atLimit = padded ("big.scl", twelveNotes, 262144);
    // Stops the test if the padding is off, since a file one byte away would probe the wrong side
    // of the limit.
    ASSERT_EQ (atLimit.getSize(), 262144);
    content.loadScala (atLimit);
    EXPECT_EQ (processor.scaleName, "big.scl");
    EXPECT_EQ (content.statusLine.getText(), "big.scl: 12 notes. Just twelve, sweet in C");

    // One byte more: refused by its size even though its text would parse; the old scale stays.
    const auto over = padded ("bigger.scl", twelveNotes, 262145);
    ASSERT_EQ (over.getSize(), 262145);
    content.loadScala (over);
    EXPECT_EQ (content.statusLine.getText(), "bigger.scl is not a Scala tuning: it is too large to be a scale.");
    EXPECT_EQ (processor.scaleName, "big.scl");
}

TEST_F (ScalaTuningFiles, EveryParserRefusalShowsTheParsersSentenceAndKeepsTheOldScale)
{
    // Loaded first so that each refusal below has a scale it could wrongly replace.
    content.loadScala (write ("good.scl", twelveNotes));
    ASSERT_EQ (processor.scaleName, "good.scl");

    // A degree with a point is judged as a number and one without as a ratio, hence the different
    // sentences for 1x0.0 and abc. The count of 129 is refused for its size although no degrees
    // follow it. In the last case the final degree, -50.0, is the period and lies below the first
    // note.
    const std::vector<std::pair<juce::String, juce::String>> cases {
        { "only a description\n", "it has no degrees" },
        { "desc\nmany\n", "the note count is missing" },
        { "desc\n0\n", "it has no degrees" },
        { "desc\n129\n", "it has more than 128 degrees" },
        { "desc\n3\n100.0\n2/1\n", "it lists fewer degrees than it says" },
        { "desc\n2\n1x0.0\n2/1\n", "degree 1 is not a number" },
        { "desc\n2\nabc\n2/1\n", "degree 1 is not a ratio" },
        { "desc\n2\n0/1\n2/1\n", "degree 1 is not a positive ratio" },
        { "desc\n2\n100.0\n-50.0\n", "its period is not above its first note" },
    };
    for (const auto& [text, sentence] : cases)
    {
        SCOPED_TRACE (sentence);
        content.loadScala (write ("bad.scl", text));
        EXPECT_EQ (content.statusLine.getText(), "bad.scl is not a Scala tuning: " + sentence + ".");
        EXPECT_EQ (processor.scaleName, "good.scl");
    }
}

TEST_F (ScalaTuningFiles, ADropLoadsTheFirstUsableFileWhateverItsKind)
{
    // The upper-case extension shows that the match ignores case.
    const auto scale = write ("DROP.SCL", twelveNotes);
    const auto text = write ("notes.txt", "hello");
    EXPECT_TRUE (content.isInterestedInFileDrag ({ text.getFullPathName(), scale.getFullPathName() }));
    EXPECT_FALSE (content.isInterestedInFileDrag ({ text.getFullPathName() }));

    // The directory and the text file come first, so the scale loads only if both are passed over.
    content.filesDropped ({ dir.getFullPathName(), text.getFullPathName(), scale.getFullPathName() }, 0, 0);
    EXPECT_EQ (processor.scaleName, "DROP.SCL");
    EXPECT_EQ (content.statusLine.getText(), "DROP.SCL: 12 notes. Just twelve, sweet in C");

    // A refused drop leaves the scale and says why in the parser's words.
    content.filesDropped ({ write ("broken.scl", "x\ny\n").getFullPathName() }, 0, 0);
    EXPECT_EQ (content.statusLine.getText(), "broken.scl is not a Scala tuning: the note count is missing.");
    EXPECT_EQ (processor.scaleName, "DROP.SCL");
}
} // namespace torvik::testing
