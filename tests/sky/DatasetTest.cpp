/*
 * Exercises the path a downloaded week takes: its text is checked, then the file holding it, and
 * then it is copied into the datasets folder under a name made from its title. A refusal at any
 * stage comes back as a full sentence, and the tests compare those sentences, so a change of
 * wording in the checker has to be made here too. The install tests work on real files, each
 * inside a scratch folder of its own. One of them runs a second, disabled test in a child process
 * to get a write that fails.
 */
#include "sky/Dataset.h"
#include "support/TestChild.h"
#include "support/WeekFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace testing_sky;

namespace
{
juce::String errorOf (const juce::String& text, const juce::String& defaultTitle = "My Week")
{
    return ostvel::checkDataset (text, defaultTitle).error;
}

// Builds one object per day key. The object times do not follow the keys, so a case can use an
// impossible date or any span of days without touching the times.
std::vector<std::pair<juce::String, std::vector<FeedObject>>> daysFrom (const juce::StringArray& keys)
{
    std::vector<std::pair<juce::String, std::vector<FeedObject>>> days;
    double t = 1.7e12;
    for (const auto& key : keys)
    {
        FeedObject o;
        // Times are in milliseconds, so each object comes an hour after the one before. Distinct
        // times keep these feeds clear of the refusal for objects that all share one instant.
        o.time = (t += 3.6e6);
        days.push_back ({ key, { o } });
    }
    return days;
}
} // namespace

TEST (DatasetCheck, RefusesBadWeekTextsWithTheirSentences)
{
    // A speed of zero is still a readable number, so the object gets through the feed parser and
    // is turned down by the later count of usable objects. That is why its sentence differs from
    // the one for a feed with no approaches.
    FeedObject still;
    still.speedKmS = "0";
    FeedObject same1, same2;
    same1.time = same2.time = 1.7e12;

    struct Case { juce::String text; juce::String error; };
    // Each text is meant to reach one particular refusal, so the order of the checks matters. The
    // 44 default objects all share one time, yet the expected sentence is about the count, which
    // must therefore be compared before the times. Spans include both end days: 24 to 31 December
    // is 31 - 24 + 1 = 8 days, one too many, although only three keys are present.
    const Case cases[] = {
        { "", "That file is empty." },
        { "   \n\t ", "That file is empty." },
        { "{\"mirrow\": {\"schema\": 2}, \"near_earth_objects\": {}}",
          "That dataset was published for a newer version of this instrument. It asks for format 2 and this one reads 1." },
        { "{\"near_earth_objects\": []}",
          "That file has no near_earth_objects in it, so it is not a NASA close-approach feed." },
        { "[]", "That file has no near_earth_objects in it, so it is not a NASA close-approach feed." },
        { feedJson (daysFrom ({ "2021-02-28", "2021-02-30" })),
          "\"2021-02-30\" is not a calendar date, so that file is not laid out by day the way a feed is." },
        { "{\"near_earth_objects\": {\"2024-01-01\": {}}}", "The entry for 2024-01-01 is not a list of objects." },
        { "{\"near_earth_objects\": {}}", "That file covers no days at all." },
        { feedJson (daysFrom ({ "2024-12-24", "2024-12-25", "2024-12-31" })),
          "That file covers 8 days, from 2024-12-24 to 2024-12-31. One week at a time is what the instrument plays." },
        { feedJson ({ { "2024-12-24", std::vector<FeedObject> (44) } }, "\"element_count\": 45"),
          "That file says it holds 45 objects but contains 44. It looks truncated." },
        { "{\"near_earth_objects\": {\"2024-01-01\": [1, 2]}}", "The feed contained no usable close approaches." },
        { feedJson ({ { "2024-01-01", { still } } }),
          "None of the objects in that file carry a distance, a speed and a time of closest approach, so there is "
          "nothing in it to play." },
        { feedJson ({ { "2024-01-01", { same1, same2 } } }),
          "Every object in that file is timed to the same instant, so the week has no length for them to pass through." },
    };
    for (const auto& c : cases)
    {
        // The feed of 44 objects is long, so the trace shows just the start of each text.
        SCOPED_TRACE (c.text.substring (0, 200));
        EXPECT_EQ (errorOf (c.text), c.error);
    }

    // What follows this prefix comes from the JSON parser, so its wording is not pinned.
    EXPECT_TRUE (errorOf ("{ oops").startsWith ("That is not a readable JSON file. "));

    // Versions and counts far past any whole number the instrument keeps are read as the largest it keeps, never
    // wrapped round or cast into a small or negative one that would pass.
    for (const auto* schema : { "1e30", "4294967297", "18446744073709551615", "9223372036854775808" })
    {
        SCOPED_TRACE (schema);
        EXPECT_EQ (errorOf (smallWeek ("\"mirrow\": {\"schema\": " + juce::String (schema) + "}")),
                   "That dataset was published for a newer version of this instrument. It asks for format 2147483647 "
                   "and this one reads 1.");
    }
    // The small week holds 3 objects. 4294967299 is 2^32 + 3 and 18446744073709551619 is 2^64 + 3,
    // so either would come out as 3 if it wrapped and would then pass as a matching count.
    for (const auto* count : { "1e30", "-1e30", "4294967299", "18446744073709551615", "18446744073709551619" })
    {
        SCOPED_TRACE (count);
        EXPECT_TRUE (errorOf (smallWeek ("\"element_count\": " + juce::String (count)))
                         .startsWith ("That file says it holds "));
    }
}

TEST (DatasetCheck, AcceptsAWeekAndReportsWhatItHolds)
{
    // The padding round the title and the note is there to be trimmed, while the text itself must
    // come back unchanged.
    const auto text = smallWeek ("\"element_count\": 3, \"mirrow\": {\"schema\": 1, \"title\": \"  Sky  \", \"note\": \" n \"}");
    const auto check = ostvel::checkDataset (text, "Default");
    ASSERT_TRUE (check.error.isEmpty()) << check.error;
    EXPECT_EQ (check.title, "Sky");
    EXPECT_EQ (check.note, "n");
    EXPECT_EQ (check.schema, 1);
    EXPECT_EQ (check.firstDay, "2023-11-14");
    EXPECT_EQ (check.lastDay, "2023-11-15");
    EXPECT_EQ (check.monthLabel, "Nov 2023");
    EXPECT_EQ (check.dayCount, 2);
    EXPECT_EQ (check.objectCount, 3);
    EXPECT_EQ (check.usableCount, 3);
    EXPECT_EQ (check.feed.approaches.size(), 3u);
    EXPECT_EQ (check.text, text);
}

TEST (DatasetCheck, EdgesThatPass)
{
    // Two keys seven days apart pass the span test.
    auto check = ostvel::checkDataset (feedJson (daysFrom ({ "2024-12-24", "2024-12-30" })), {});
    // Counting both ends, 24 to 30 December is 30 - 24 + 1 = 7 days, the longest span accepted.
    // The day count below is the number of keys in the file, not the length of the span, so it is
    // 2. With no default title and no header, the title is made from the first day.
    EXPECT_TRUE (check.error.isEmpty()) << check.error;
    EXPECT_EQ (check.dayCount, 2);
    EXPECT_EQ (check.title, "Week of 2024-12-24");

    // Keys without leading zeros sort as text.
    check = ostvel::checkDataset (feedJson (daysFrom ({ "2024-1-9", "2024-1-10" })), {});
    // At the first differing character '1' sorts before '9', so the tenth becomes the first day
    // and the ninth the last. Anything that reads these two fields gets text order, not calendar
    // order.
    EXPECT_TRUE (check.error.isEmpty()) << check.error;
    EXPECT_EQ (check.firstDay, "2024-1-10");
    EXPECT_EQ (check.lastDay, "2024-1-9");

    // A blank header title keeps the default; schema 0 passes.
    check = ostvel::checkDataset (smallWeek ("\"mirrow\": {\"schema\": 0, \"title\": \"  \"}"), " My Week ");
    // The default title is trimmed in the same way as one from the header.
    EXPECT_TRUE (check.error.isEmpty()) << check.error;
    EXPECT_EQ (check.title, "My Week");
    EXPECT_TRUE (check.note.isEmpty());

    // One usable approach is enough; a matching element_count passes.
    FeedObject one;
    // A lone object has no second time to differ from, so the refusal for a shared instant must
    // not apply to it.
    check = ostvel::checkDataset (feedJson ({ { "2024-01-01", { one } } }, "\"element_count\": 1"), {});
    EXPECT_TRUE (check.error.isEmpty()) << check.error;
    EXPECT_EQ (check.usableCount, 1);
}

TEST (DatasetCheckFile, MissingFoldersAndOversizeFiles)
{
    ScratchFolder scratch;
    const auto missing = scratch.folder.getChildFile ("nothing.json");
    EXPECT_EQ (ostvel::checkDatasetFile (missing).error, "There is no file at " + missing.getFullPathName() + ".");
    // A folder exists on disk but is not a file, so it gets the same sentence as a missing path.
    EXPECT_EQ (ostvel::checkDatasetFile (scratch.folder).error,
               "There is no file at " + scratch.folder.getFullPathName() + ".");
    // An empty File has an empty path, which leaves nothing between "at" and the full stop.
    EXPECT_EQ (ostvel::checkDatasetFile (juce::File()).error, "There is no file at .");

    const auto big = scratch.folder.getChildFile ("big.json");
    // The sentence counts in units of 1048576 bytes: 9000000 / 1048576 is about 8.58, shown as
    // 8.6. The block is all zero bytes and could not be read as JSON, so getting the size sentence
    // shows that the size is tested before the content.
    juce::MemoryBlock block (9000000, true);
    ASSERT_TRUE (big.replaceWithData (block.getData(), block.getSize()));
    EXPECT_EQ (ostvel::checkDatasetFile (big).error,
               "That file is 8.6 MB. A week of close approaches is a few tens of kilobytes, so that is not one.");

    // Exactly 8 MiB passes the size test and fails later, on its content.
    block.setSize ((size_t) ostvel::maximumDatasetBytes, true);
    // Spaces make the content count as empty, so the sentence expected below can only appear once
    // the size test has let the file through.
    block.fillWith (' ');
    ASSERT_TRUE (big.replaceWithData (block.getData(), block.getSize()));
    EXPECT_EQ (ostvel::checkDatasetFile (big).error, "That file is empty.");
}

TEST (DatasetCheckFile, TitleComesFromTheFileNameAndTheTextIsKept)
{
    ScratchFolder scratch;
    const auto text = smallWeek();
    // Just the last extension is removed, so "archive.v2" keeps its dot. A name that is nothing
    // but an extension is kept whole, which avoids an empty title.
    const std::pair<const char*, const char*> cases[] = {
        { "Quiet Night.json", "Quiet Night" }, { "archive.v2.json", "archive.v2" }, { ".json", ".json" },
    };
    for (const auto& [name, title] : cases)
    {
        SCOPED_TRACE (name);
        const auto file = scratch.folder.getChildFile (name);
        ASSERT_TRUE (file.replaceWithText (text));
        const auto check = ostvel::checkDatasetFile (file);
        EXPECT_TRUE (check.error.isEmpty()) << check.error;
        EXPECT_EQ (check.title, title);
        EXPECT_EQ (check.text, text);
    }
}

//======================================================================================================================
namespace
{
// Writes a small valid week, replacing any file of that name, so a loop can reuse one source file.
// An empty title leaves the header out altogether.
juce::File writeWeek (const juce::File& folder, const juce::String& fileName, const juce::String& title)
{
    const auto file = folder.getChildFile (fileName);
    // JSON::toString adds the quotes and escapes the title. Without it the backslashes in a title
    // such as \\server\share would be read as JSON escapes.
    const auto header = title.isEmpty() ? juce::String()
                                        : "\"mirrow\": {\"schema\": 1, \"title\": " + juce::JSON::toString (title) + "}";
    file.replaceWithText (smallWeek (header));
    return file;
}
} // namespace

TEST (InstallDataset, NamesAfterTheTitleAndNumbersRepeats)
{
    ScratchFolder scratch;
    // Neither "deep" nor the folder inside it exists yet, so the install has to make both.
    const auto datasets = scratch.folder.getChildFile ("deep/Datasets");
    const auto source = writeWeek (scratch.folder, "download.json", "Christmas Sky");

    // Starts non-empty to show that a successful install clears what an earlier failure left
    // behind.
    juce::String error = "stale";
    const auto first = ostvel::installDataset (datasets, source, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    EXPECT_EQ (first, datasets.getChildFile ("Christmas Sky.json"));
    EXPECT_EQ (first.loadFileAsString(), source.loadFileAsString());

    const auto second = ostvel::installDataset (datasets, source, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    // Numbering begins at 2, and the file without a number counts as the first.
    EXPECT_EQ (second, datasets.getChildFile ("Christmas Sky 2.json"));

    const auto slashed = writeWeek (scratch.folder, "other.json", "A/B: test?");
    // Characters that do not belong in a file name are dropped and nothing takes their place, so
    // "A/B: test?" becomes "AB test".
    EXPECT_EQ (ostvel::installDataset (datasets, slashed, error), datasets.getChildFile ("AB test.json"));

    // A file already in the folder under its own title is returned as it is.
    const auto again = ostvel::installDataset (datasets, first, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    EXPECT_EQ (again, first);
    // The header of this file still says "Christmas Sky" while its name ends in 2. It has to be
    // recognised as installed all the same, or each repeat would add another copy.
    EXPECT_EQ (ostvel::installDataset (datasets, second, error), second);
    EXPECT_EQ (datasets.getNumberOfChildFiles (juce::File::findFiles), 3);
}

TEST (InstallDataset, RefusedFilesChangeNothing)
{
    ScratchFolder scratch;
    const auto datasets = scratch.folder.getChildFile ("Datasets");
    const auto bad = scratch.folder.getChildFile ("bad.json");
    bad.replaceWithText ("{\"near_earth_objects\": {}}");

    juce::String error;
    EXPECT_EQ (ostvel::installDataset (datasets, bad, error), juce::File());
    EXPECT_EQ (error, "That file covers no days at all.");
    // The week is checked before anything is created, so a refusal must not leave an empty
    // datasets folder.
    EXPECT_FALSE (datasets.exists());

    // A folder that cannot be made: a plain file stands where it should be.
    const auto blocked = scratch.folder.getChildFile ("blocked");
    blocked.replaceWithText ("x");
    const auto good = writeWeek (scratch.folder, "good.json", "Good");
    EXPECT_EQ (ostvel::installDataset (blocked, good, error), juce::File());
    EXPECT_EQ (error, "Could not make the datasets folder at " + blocked.getFullPathName() + ".");
}

// Titles come from the file's own header and become part of a path. JUCE treats a path that starts
// with ~ or a separator as absolute, so such a title used as it stands would name a place outside
// the datasets folder.
TEST (InstallDataset, TitlesNeverLeaveTheDatasetsFolder)
{
    ScratchFolder scratch;
    const auto datasets = scratch.folder.getChildFile ("Datasets");
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    struct Case { const char* title; const char* installedAs; };
    // Tildes and both kinds of slash are removed while dots stay, so "../../escape" becomes
    // "....escape", a plain file name. A title with nothing left falls back to the week's first
    // day.
    const Case cases[] = {
        { "~", "Week of 2023-11-14.json" },
        { "~~", "Week of 2023-11-14.json" },
        { "~evil", "evil.json" },
        { "~/.bashrc", ".bashrc.json" },
        { "../../escape", "....escape.json" },
        { "..", "...json" },
        { "/etc/passwd", "etcpasswd.json" },
        { "\\\\server\\share", "servershare.json" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        const auto source = writeWeek (scratch.folder, "source.json", c.title);
        juce::String error;
        const auto installed = ostvel::installDataset (datasets, source, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        EXPECT_EQ (installed.getParentDirectory(), datasets);
        EXPECT_EQ (installed.getFileName(), c.installedAs);
        EXPECT_TRUE (installed.existsAsFile());
        // Clears the name for the next case. "~" and "~~" lead to the same file name, so without
        // this the second would be installed with a 2 after it.
        installed.deleteFile();
    }
    EXPECT_FALSE (home.getChildFile ("evil.json").exists());
    // The standard library does not expand ~, so this looks for a file literally called "~.json"
    // in the working directory.
    EXPECT_FALSE (std::filesystem::exists ("~.json"));
}

TEST (InstallDataset, RefusesWhenEveryNumberedNameIsTaken)
{
    ScratchFolder scratch;
    const auto datasets = scratch.folder.getChildFile ("Datasets");
    datasets.createDirectory();
    datasets.getChildFile ("Full.json").replaceWithText ("mine");
    // The plain name and the numbers 2 to 99 make 1 + 98 = 99 files, which is the limit the
    // sentence below quotes. Each holds its own text, so an overwrite would show.
    for (int i = 2; i <= 99; ++i)
        datasets.getChildFile ("Full " + juce::String (i) + ".json").replaceWithText ("mine " + juce::String (i));

    const auto source = writeWeek (scratch.folder, "source.json", "Full");
    juce::String error;
    EXPECT_EQ (ostvel::installDataset (datasets, source, error), juce::File());
    EXPECT_EQ (error, "The datasets folder already holds 99 weeks named Full, so this one was not installed.");
    EXPECT_EQ (datasets.getChildFile ("Full 99.json").loadFileAsString(), "mine 99");
    EXPECT_EQ (datasets.getChildFile ("Full.json").loadFileAsString(), "mine");
    EXPECT_EQ (datasets.getNumberOfChildFiles (juce::File::findFiles), 99);

    // One free number is found and used.
    datasets.getChildFile ("Full 57.json").deleteFile();
    // The free number lies in the middle of the run, so the search must try each name and not
    // merely count the files or add one to the highest.
    EXPECT_EQ (ostvel::installDataset (datasets, source, error), datasets.getChildFile ("Full 57.json"));
    EXPECT_TRUE (error.isEmpty()) << error;
}

TEST (InstallDataset, AFolderInTheWayIsAFailureNotAnOverwrite)
{
    ScratchFolder scratch;
    const auto datasets = scratch.folder.getChildFile ("Datasets");
    // Making this folder also makes the datasets folder above it. A folder under the wanted name
    // does not lead to "Busy 2.json": the write to that name is attempted and fails.
    datasets.getChildFile ("Busy.json").createDirectory();
    const auto source = writeWeek (scratch.folder, "source.json", "Busy");
    juce::String error;
    EXPECT_EQ (ostvel::installDataset (datasets, source, error), juce::File());
    EXPECT_EQ (error, "Could not write Busy.json into the datasets folder.");
    EXPECT_TRUE (datasets.getChildFile ("Busy.json").isDirectory());
    // Nothing may be left over from the failed write, such as a partly written file.
    EXPECT_EQ (datasets.getNumberOfChildFiles (juce::File::findFiles), 0);
}

namespace
{
/** The week file and the datasets folder of the child install below. */
constexpr const char* weekForChild = "TORVIK_TEST_WEEK";
// The paths travel in environment variables because a test body takes no arguments.
constexpr const char* datasetsForChild = "TORVIK_TEST_DATASETS";
} // namespace

// A child of the test after it, never run alone: an install under a file-size limit smaller than the week, as on a full
// disk, into a datasets folder that does not exist yet.
TEST (InstallDatasetChild, DISABLED_OnAFullDisk)
{
    const auto* week = std::getenv (weekForChild);
    const auto* datasets = std::getenv (datasetsForChild);
    // The DISABLED_ prefix keeps this test out of ordinary runs. If it is started by hand the
    // variables are unset, and the message names the test that should launch it.
    ASSERT_TRUE (week != nullptr && datasets != nullptr) << "run by InstallDataset.AFailedInstallLeavesNoFolderItMade";

    juce::String error;
    // The install is expected to fail here, so the child passes when it gets the failure. The
    // parent then looks at what is left on disk.
    EXPECT_EQ (ostvel::installDataset (juce::File (datasets), juce::File (week), error), juce::File());
    EXPECT_TRUE (error.startsWith ("Could not write Full Disk.json into the datasets folder")) << error;
}

TEST (InstallDataset, AFailedInstallLeavesNoFolderItMade)
{
    ScratchFolder scratch;
    // Written by the parent, which has no size limit, so the source is a complete week and only
    // the child's copy fails.
    const auto source = writeWeek (scratch.folder, "source.json", "Full Disk");
    const auto product = scratch.folder.getChildFile ("TORVIK");
    const auto datasets = product.getChildFile ("Datasets");

    torvik::testing::TestChild install { "InstallDatasetChild.DISABLED_OnAFullDisk" };
    install.environment = { { weekForChild, source.getFullPathName().toStdString() },
                            { datasetsForChild, datasets.getFullPathName().toStdString() } };
    install.limits.fileSizeLimit = 64;
    const auto child = torvik::testing::runTestInChild (install);
    // Without this, a child that never got as far as the install would also leave no folders and
    // the checks below would pass for nothing.
    ASSERT_TRUE (child.passed) << child.failure;
    EXPECT_FALSE (datasets.exists());
    EXPECT_FALSE (product.exists()) << "nor the folder above it that the install made";

    // A folder that was there before the install stays, empty or not.
    product.createDirectory();
    // The same failure is repeated with more of the path already there: first neither folder, then
    // the upper one, then both. Clean-up must remove exactly the folders the install made itself,
    // even when one that was there before is empty.
    ASSERT_TRUE (torvik::testing::runTestInChild (install).passed);
    EXPECT_TRUE (product.isDirectory());
    EXPECT_FALSE (datasets.exists());
    datasets.createDirectory();
    ASSERT_TRUE (torvik::testing::runTestInChild (install).passed);
    EXPECT_TRUE (datasets.isDirectory());
}

TEST (DatasetsFolder, SitsBesideThePresets)
{
    // The expected names are written out here because installed weeks are looked for under this
    // path; renaming either folder would leave existing files behind.
    EXPECT_EQ (sorvane::datasetsFolder().getFileName(), "Datasets");
    EXPECT_EQ (sorvane::datasetsFolder().getParentDirectory().getFileName(), "TORVIK");
}
