// The files a musician chooses in the editor (a week to install or play, a Scala tuning, a take), given a deeply
// nested file, a named pipe, a link to /dev/zero or a 4 GiB file: a whole sentence where the file was chosen, no
// crash and no hang.

#include "EditorFixture.h"

#include "sky/Dataset.h"
#include "support/CraftedTexts.h"
#include "support/HostileFiles.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace torvik::testing
{
namespace
{
/** Watches one call on the message thread: a call still running after a minute (each takes milliseconds; a minute
    holds on two busy cores under a sanitizer) has its named pipe released and fails the test; one still running ten
    seconds later ends the test run rather than block it for ever. */
class HangWatch
{
public:
    HangWatch (const juce::File& watchedFile, const juce::String& watchedCase) : file (watchedFile), what (watchedCase)
    {
        // Started in the body, once all the members that `watch` uses have been constructed.
        watcher = std::thread ([this] { watch(); });
    }

    // Ends the watch when the guarded call returns. The failure is added here, on the test's own
    // thread, and only after the join, when `hung` can no longer change.
    ~HangWatch()
    {
        {
            // Setting the flag under the lock keeps the wake-up from falling between the watcher's
            // check of `finished` and its wait, which would leave the join below waiting out the
            // full minute.
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        woken.notify_all();
        // Needed on every path: destroying a `std::thread` that is still joinable ends the
        // program.
        watcher.join();
        if (hung)
            ADD_FAILURE() << what << ": the editor did not finish within a minute";
    }

private:
    // Waits in two stages, 60 seconds and then 10, so a call that never returns ends the run after
    // about 70 seconds. A call that returns in time wakes the first wait and leaves `hung` false.
    void watch()
    {
        std::unique_lock<std::mutex> lock (mutex);
        // The predicate makes stray wake-ups harmless, and it returns at once if the call finished
        // before this thread got here.
        if (woken.wait_for (lock, std::chrono::seconds (60), [this] { return finished; }))
            return;
        // Set before the pipe is released, so a call that only finishes thanks to the release is
        // still reported as a failure.
        hung = true;
        // Opening a named pipe for reading blocks until a writer appears, so the stuck call cannot
        // notice a flag; it has to be freed from outside.
        hostile::releasePipeReader (file);
        if (! woken.wait_for (lock, std::chrono::seconds (10), [this] { return finished; }))
        {
            std::fprintf (stderr, "%s: the editor hangs for good; the test run ends here.\n", what.toRawUTF8());
            // Leaves without running destructors or exit handlers, which could wait on the thread
            // that hangs.
            std::_Exit (1);
        }
    }

    juce::File file;
    juce::String what;
    std::mutex mutex;
    std::condition_variable woken;
    // Guarded by `mutex`, and set once, by the destructor.
    bool finished = false;
    std::atomic<bool> hung { false };
    std::thread watcher;
};

// Gives each test an empty folder of its own and no installed weeks, and collects the editor's
// message boxes in `boxes` instead of showing them.
class HostileFilesInEditor : public ContentTest
{
protected:
    HostileFilesInEditor()
    {
        // Cleared on the way in as well as out: a run that `HangWatch` ended never reached the
        // destructor, so its planted files may still be there.
        sorvane::datasetsFolder().deleteRecursively();
        folder.deleteRecursively();
        folder.createDirectory();
        // Title and message are joined as "title: message", the form in which the expected
        // sentences below are written.
        content.desktop.showMessage = [this] (const juce::String& title, const juce::String& message)
        { boxes.add (title + ": " + message); };
    }

    ~HostileFilesInEditor() override
    {
        sorvane::datasetsFolder().deleteRecursively();
        folder.deleteRecursively();
    }

    // Whatever stands under this name is deleted with all it holds, before and after each test.
    juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("hostile-choices");
    juce::StringArray boxes;
};

/** The sentence a week reader gives for each kind of hostile week file. */
juce::String weekSentence (const juce::File& file, hostile::Hostile kind)
{
    switch (kind)
    {
        case hostile::Hostile::deepArrays:
        case hostile::Hostile::deepObjects:
        case hostile::Hostile::deepElements: return "That is not a readable JSON file. It nests more deeply than any file of its kind.";
        // A link to /dev/zero leads to a device, so it shares the pipe's sentence.
        case hostile::Hostile::namedPipe:
        case hostile::Hostile::zeroLink:
            return "The file at " + file.getFullPathName()
                   + " cannot be read: it is not an ordinary file but a named pipe, a device or a socket.";
        case hostile::Hostile::overLimit:
            return "That file is 4.0 GB. A week of close approaches is a few tens of kilobytes, so that is not one.";
    }
    return {};
}
} // namespace

TEST_F (HostileFilesInEditor, ChosenFilesAreRefusedInSentencesWhereTheyWereChosen)
{
    using hostile::Hostile;
    const std::vector<Hostile> weekKinds { Hostile::deepArrays, Hostile::deepObjects, Hostile::namedPipe,
                                           Hostile::zeroLink, Hostile::overLimit };
    // A Scala tuning is plain lines of text and a take is audio, so the deeply nested kinds are
    // tried on weeks only.
    const std::vector<Hostile> plainKinds { Hostile::namedPipe, Hostile::zeroLink, Hostile::overLimit };

    const struct
    {
        const char* what;
        const char* fileName;
        // A reference, so the lists above must outlive the table.
        const std::vector<Hostile>& kinds;
        // Makes the choice and gives back what the musician reads, wherever that editor path puts
        // it: a message box, `fileMessage` or the take's status line.
        std::function<juce::String (sorvane::SorvaneContent&, const juce::File&)> choose;
        std::function<juce::String (const juce::File&, Hostile)> expected;
    } cases[] = {
        { "Install a week from a file...", "Week.json", weekKinds,
          [this] (sorvane::SorvaneContent& c, const juce::File& file)
          {
              c.installWeekFiles ({ file });
              // Joining all boxes makes the comparison strict: no box gives an empty text and a
              // second box adds a "|", and neither equals the one expected sentence.
              return boxes.joinIntoString ("|");
          },
          [] (const juce::File& file, Hostile kind)
          { return "That file is not a week: " + file.getFileName() + " - " + weekSentence (file, kind); } },
        { "an installed week chosen from the sky menu", "Installed.json", weekKinds,
          [this] (sorvane::SorvaneContent& c, const juce::File& file)
          {
              c.playInstalledWeek (file);
              return boxes.joinIntoString ("|");
          },
          [] (const juce::File& file, Hostile kind) { return "Could not play that week: " + weekSentence (file, kind); } },
        { "a Scala tuning", "Tuning.scl", plainKinds,
          [] (sorvane::SorvaneContent& c, const juce::File& file)
          {
              c.scalaFileChosen (file);
              return c.fileMessage;
          },
          [] (const juce::File& file, Hostile kind)
          {
              return file.getFileName() + " is not a Scala tuning: "
                     + (kind == Hostile::overLimit ? "it is too large to be a scale." : "it could not be read.");
          } },
        { "a take", "Take.wav", plainKinds,
          [] (sorvane::SorvaneContent& c, const juce::File& file)
          {
              c.takeFileChosen (file);
              return c.takeStatus.getText();
          },
          [] (const juce::File& file, Hostile kind)
          {
              // For Take.wav the oversized file gives "could not read Take.wav", while the pipe
              // and the link give the longer sentence that names what the file is.
              return kind == Hostile::overLimit
                         ? "could not read " + file.getFileName()
                         : "Nothing was loaded: " + file.getFileName()
                               + " is not an ordinary file but a named pipe, a device or a socket.";
          } },
    };

    for (const auto& c : cases)
    {
        for (const auto kind : c.kinds)
        {
            const auto what = juce::String (c.what) + ", " + hostile::hostileName (kind);
            SCOPED_TRACE (what);
            // A week picked from the sky menu is one already installed, so that case plants its
            // file in the datasets folder.
            const auto file = (juce::String (c.fileName) == "Installed.json" ? sorvane::datasetsFolder() : folder)
                                  .getChildFile (c.fileName);
            hostile::plant (file, kind);
            boxes.clear();

            juce::String outcome;
            {
                // The block limits the watch to the choice itself. The object needs its name: an
                // unnamed temporary would be destroyed, and the watch over, before the next line
                // ran.
                const HangWatch watch (file, what);
                outcome = c.choose (content, file);
            }
            EXPECT_EQ (outcome, c.expected (file, kind));
            // The next kind is planted under the same name, so the path is freed first.
            file.deleteRecursively();
        }
    }
}
} // namespace torvik::testing

namespace torvik::testing
{
namespace
{
// Repeats the choices with crafted texts and adds the import of patches. The wording may differ
// from text to text, so the checks are for one box, a full stop at its end, and no change to the
// weeks or the sound.
TEST_F (HostileFilesInEditor, CraftedDeepTextsChosenInTheEditorAreRefusedInSentences)
{
    const struct
    {
        const char* what;
        const char* fileName;
        bool xml;
        std::function<void (sorvane::SorvaneContent&, const juce::File&)> choose;
    } cases[] = {
        { "Install a week from a file...", "Week.json", false,
          [] (sorvane::SorvaneContent& c, const juce::File& file) { c.installWeekFiles ({ file }); } },
        { "an installed week chosen from the sky menu", "Installed.json", false,
          [] (sorvane::SorvaneContent& c, const juce::File& file) { c.playInstalledWeek (file); } },
        { "Import a patch or a pack..., JSON", "Patch.json", false,
          [] (sorvane::SorvaneContent& c, const juce::File& file) { c.importChosenFile (file); } },
        { "Import a patch or a pack..., a preset", "Patch.torvikpreset", true,
          [] (sorvane::SorvaneContent& c, const juce::File& file) { c.importChosenFile (file); } },
    };

    // Taken once before all cases, so a change made by any refused file shows in every later
    // comparison.
    const auto patchBefore = processor.parameters.copyState().toXmlString();
    for (const auto& c : cases)
    {
        for (const auto& crafted : c.xml ? torvik::testing::craftedXml() : torvik::testing::craftedJson())
        {
            SCOPED_TRACE (juce::String (c.what) + ", " + crafted.name);
            const auto file = (juce::String (c.fileName) == "Installed.json" ? sorvane::datasetsFolder() : folder)
                                  .getChildFile (c.fileName);
            // The fixture deleted the datasets folder, and the text cannot be written into a
            // folder that does not exist.
            file.getParentDirectory().createDirectory();
            // The two false arguments ask for UTF-8 rather than UTF-16, and for no byte order mark
            // ahead of the crafted text.
            ASSERT_TRUE (file.replaceWithText (crafted.text, false, false));
            boxes.clear();

            {
                const HangWatch watch (file, c.what);
                c.choose (content, file);
                // An import may go on in the file worker after `choose` returns, so its end is
                // awaited inside the watch and before the boxes are counted.
                ASSERT_TRUE (torvik::testing::finishFileWork (processor.fileWork));
            }
            ASSERT_EQ (boxes.size(), 1);
            EXPECT_TRUE (boxes[0].trimEnd().endsWithChar ('.')) << boxes[0];
            // The planted Installed.json is itself in this folder and counts as 1. In the other
            // cases the folder must stay empty, which shows that a refused week was not copied in.
            EXPECT_EQ (sorvane::datasetsFolder().getNumberOfChildFiles (juce::File::findFiles, "*.json"),
                       juce::String (c.fileName) == "Installed.json" ? 1 : 0);
            EXPECT_EQ (processor.parameters.copyState().toXmlString(), patchBefore);
            file.deleteRecursively();
        }
    }
}
} // namespace
} // namespace torvik::testing
