/*
 * Tests how the Standalone's settings file is read, checked and written, with the framework's own
 * PropertiesFile as the measure for format and values. A SettingsFile is loaded from a path under
 * a size limit, changed like any property set, and saved either on request or by itself a little
 * later. Loading and saving report a problem as a sentence, and an empty one means success. A
 * refused load yields no values, and a refused save leaves the old bytes on disk and the change
 * still pending. The last test takes the same path without a SettingsFile, through the functions
 * that turn a file or text into values and back.
 */
#include "platform/StandaloneSettings.h"
#include "platform/StandaloneSettingsFile.h"
#include "support/ChildProcess.h"
#include "support/FrameworkSettings.h"
#include "support/PumpUntil.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace sorvane::standalone
{
namespace
{
/** The limit the tests read and write under: far above their files, far below the Standalone's. */
constexpr juce::int64 testLimit = juce::int64 (64) << 20;

// Gives each test a fresh folder of its own, so counting the files in it shows whether a save has
// left anything beside its target.
class StandaloneSettingsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = torvik::testing::freshScratchFolder ("standalone-settings-file");
        ASSERT_TRUE (folder.isDirectory());
        // A child that gives up root must still reach the folder.
        ::chmod (folder.getFullPathName().toRawUTF8(), 0777);
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File at (const juce::String& name) const { return folder.getChildFile (name); }

    // Replaces whatever the file held, so a table of cases can use one name over and over and
    // still start each row from known bytes.
    juce::File withBytes (const juce::String& name, const std::string& bytes) const
    {
        const auto file = at (name);
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    juce::File folder;
};

// The framing is spelled out with its CR LF line ends, so a test can put arbitrary bytes between
// header and footer, including ones an XML writer would never produce.
const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n";
const std::string footer = "</PROPERTIES>\r\n";

// Puts the value in as it stands, without escaping. Callers pass references such as &amp;
// ready-made, and can pass bytes that are not valid UTF-8.
std::string entry (const std::string& name, const std::string& value)
{
    return "  <VALUE name=\"" + name + "\" val=\"" + value + "\"/>\r\n";
}

// Reserves the full length first, so that parts repeated up to a million times do not make the
// string grow again and again.
std::string repeated (const std::string& part, int times)
{
    std::string all;
    all.reserve (part.size() * (std::size_t) times);
    for (int i = 0; i < times; ++i)
        all += part;
    return all;
}

/** What the framework's player does with the values it is given at start: the device setup parsed as XML, the
    sound decoded from base-64 (which the processor then restores). */
void decodeAsTheFrameworkDoes (const juce::PropertySet& settings)
{
    // The parsed setup is not looked at; what matters is that parsing the string comes to an end
    // without harm.
    const auto setup = settings.getXmlValue ("audioSetup");
    juce::MemoryBlock sound;
    sound.fromBase64Encoding (settings.getValue ("filterState"));
    // A base-64 character carries six bits, so a sound can never be larger than its text. The
    // framework's form states the size in front of a dot, and a larger block here would mean that
    // a stated size was believed without the data to match.
    EXPECT_LE (sound.getSize(), (std::size_t) settings.getValue ("filterState").length());
}

/** Values as the framework's player and window store them. */
void setAsTheFrameworkDoes (juce::PropertySet& settings, const juce::MemoryBlock& sound)
{
    // The names hold ampersands, quotes, angle brackets and letters outside ASCII, so the setup is
    // escaped once as XML of its own and must survive being stored inside another XML file.
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "ALSA");
    setup.setAttribute ("audioOutputDeviceName", juce::CharPointer_UTF8 ("Rock & Roll \"Out\" <1> \xc3\xa9t\xc3\xa9"));
    setup.setAttribute ("audioDeviceRate", 48000.0);
    setup.createNewChildElement ("MIDIINPUT")->setAttribute ("name", "Keys & Pads");
    settings.setValue ("filterState", sound.toBase64Encoding());
    settings.setValue ("audioSetup", &setup);
    settings.setValue ("shouldMuteInput", true);
    settings.setValue ("lastStateFile",
                       juce::String (juce::CharPointer_UTF8 ("/home/me/Rock & Roll/\"caf\xc3\xa9\"\t<live>.state")));
    settings.setValue ("windowX", 329);
    settings.setValue ("windowY", 139);
}

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
juce::MemoryBlock someSound (std::size_t bytes)
{
    juce::MemoryBlock sound (bytes);
    juce::Random (51).fillBitsRandomly (sound.getData(), sound.getSize());
    return sound;
}
} // namespace

TEST_F (StandaloneSettingsFile, FilesTheFrameworkCouldNotReadAreRefusedOrReadAsTheyStand)
{
    // The shapes that the framework's reader, walking the raw bytes, read past its buffer on, nested without end on,
    // allocated without bound for or spent minutes on. Each is read here, or refused, with the values it holds given
    // to the framework's own decoders as the very strings that were checked.
    const struct
    {
        // Goes into the trace of a failing row. The refusal below is matched as a part of the
        // sentence, so the rest of the wording may change without breaking the test.
        const char* what;
        std::string bytes;
        const char* refusal; ///< a part of the sentence that says why; empty for a file that is read
        const char* name;    ///< a value read, and
        const char* value;   ///< what it holds (UTF-8)
    } cases[] = {
        { "stray continuation and lead bytes with nothing after them",
          "<PROPERTIES>\xa6\xc2" + std::string (8, '\xff') + std::string (4, '\xc2') + std::string (6, '\xff')
              + ";</PROPERTIES>",
          "", nullptr, nullptr },
        { "a device setup of bytes the framework read as markup",
          header + entry ("audioSetup", "\xbc" "a\xa2 \xa6" "amp;\xbe") + footer, "", "audioSetup",
          "\xc2\xbc" "a\xc2\xa2 \xc2\xa6" "amp;\xc2\xbe" },
        { "a path in Latin-1", header + entry ("lastStateFile", "/home/Caf\xe9") + footer, "", "lastStateFile",
          "/home/Caf\xc3\xa9" },
        { "a lead byte announcing more bytes than follow", header + entry ("lastStateFile", "a\xf4") + footer, "",
          "lastStateFile", "a\xc3\xb4" },
        { "elements nested 300,000 deep", header + repeated ("<a>", 300000) + repeated ("</a>", 300000) + footer,
          "nests", nullptr, nullptr },
        { "a saved sound of -1 bytes", header + entry ("filterState", "-1.AAAA") + footer, "sound", nullptr, nullptr },
        { "a million references", header + entry ("lastStateFile", repeated ("&amp;", 1000000)) + footer,
          "references", nullptr, nullptr },
        { "a device setup nested past the limit",
          header + "  <VALUE name=\"audioSetup\">" + repeated ("<a>", maximumSettingsDepth)
              + repeated ("</a>", maximumSettingsDepth) + "</VALUE>\r\n" + footer,
          "nests", nullptr, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = withBytes ("TORVIK.settings", c.bytes);
        SettingsFile settings (file, testLimit);
        const auto problem = settings.load();
        // An empty refusal has the terminating zero as its first character, so this one comparison
        // covers both kinds of row: a problem must be reported exactly where one is expected.
        EXPECT_EQ (problem.isNotEmpty(), *c.refusal != 0) << problem;
        EXPECT_TRUE (problem.contains (c.refusal)) << problem;
        // Bytes that do not form UTF-8 are taken as Latin-1 characters, not dropped. The e9 that
        // ends "Caf" is read as the character U+00E9, which is c3 a9 in UTF-8, and the lone f4
        // becomes c3 b4 in the same way.
        if (c.name != nullptr)
            EXPECT_EQ (settings.getValue (c.name), juce::String (juce::CharPointer_UTF8 (c.value)));
        // A refusal must not leave behind the values read before the fault was met, or a later
        // save could write half a file over the user's settings.
        if (problem.isNotEmpty())
            EXPECT_EQ (settings.getAllProperties().size(), 0);
        // Runs for refused rows too, where the decoders get empty strings, as a player would that
        // starts without settings.
        decodeAsTheFrameworkDoes (settings);

        // Reading never changes the file.
        EXPECT_EQ (torvik::testing::fileBytes (file), c.bytes);
        // Values that come from loading are not changes. If they counted as such, the file would
        // be written again just for having been read.
        EXPECT_FALSE (settings.needsToBeSaved());
    }
}

TEST_F (StandaloneSettingsFile, WritesTheFrameworksFormatByteForByteAndReadsBackEveryValue)
{
    // One MiB of sound makes about 1.4 million characters of base-64, a large value that is still
    // far below testLimit.
    const auto sound = someSound (1 << 20);
    const auto ours = at ("ours/TORVIK.settings");
    const auto theirs = at ("theirs/TORVIK.settings");
    {
        SettingsFile settings (ours, testLimit);
        // Neither the file nor its folder exists yet. That is no problem for load, which leaves
        // the settings empty, and save has to make the folder.
        EXPECT_EQ (settings.load(), "");
        setAsTheFrameworkDoes (settings, sound);
        EXPECT_TRUE (settings.needsToBeSaved());
        EXPECT_EQ (settings.save(), "");
        EXPECT_FALSE (settings.needsToBeSaved());
    }
    {
        juce::PropertiesFile::Options options;
        // With a negative delay PropertiesFile starts no timer, so its file is written by the
        // explicit save below.
        options.millisecondsBeforeSaving = -1;
        juce::PropertiesFile framework (theirs, options);
        setAsTheFrameworkDoes (framework, sound);
        ASSERT_TRUE (framework.save());
    }
    // The framework's own file, so an earlier build reads what this one writes, and this one what it wrote.
    EXPECT_EQ (torvik::testing::fileBytes (ours), torvik::testing::fileBytes (theirs));

    // Reads both files with both readers. Equal bytes alone would not show that either reader gets
    // the right values out of them.
    for (const auto& file : { ours, theirs })
    {
        SCOPED_TRACE (file.getFullPathName());
        SettingsFile read (file, testLimit);
        EXPECT_EQ (read.load(), "");
        juce::PropertiesFile framework (file, {});
        EXPECT_TRUE (torvik::testing::sameSettings (read.getAllProperties(), framework.getAllProperties()));

        juce::MemoryBlock readSound;
        EXPECT_TRUE (readSound.fromBase64Encoding (read.getValue ("filterState")));
        EXPECT_EQ (readSound, sound);
        const auto setup = read.getXmlValue ("audioSetup");
        // Stops here if the setup did not parse, since the next check goes through the pointer.
        ASSERT_NE (setup, nullptr);
        EXPECT_EQ (setup->getStringAttribute ("audioOutputDeviceName"),
                   juce::String (juce::CharPointer_UTF8 ("Rock & Roll \"Out\" <1> \xc3\xa9t\xc3\xa9")));
        EXPECT_EQ (read.getValue ("lastStateFile"),
                   juce::String (juce::CharPointer_UTF8 ("/home/me/Rock & Roll/\"caf\xc3\xa9\"\t<live>.state")));
    }
}

TEST_F (StandaloneSettingsFile, ValuesReadAreWrittenBackAsTheyWereRead)
{
    // XML the framework would write again in its own spelling is kept in "val", so that it reads back the same.
    const std::string bytes = header + entry ("audioSetup", "&lt;DEVICESETUP  deviceType='ALSA'/&gt;")
                              + "  <VALUE name=\"other\"><A x=\"1\"/></VALUE>\r\n"
                              + entry ("lastStateFile", "/home/Caf\xe9 &amp; &#10;") + footer;
    const auto file = withBytes ("TORVIK.settings", bytes);
    SettingsFile settings (file, testLimit);
    ASSERT_EQ (settings.load(), "");
    // A copy, taken before the changes below, so that it still holds what was first read.
    const auto read = settings.getAllProperties();
    // Adding a value and taking it away again marks the settings as changed but leaves the same
    // set of values, so the save writes what was read.
    settings.setValue ("windowX", 1);
    settings.removeValue ("windowX");
    ASSERT_EQ (settings.save(), "");

    SettingsFile again (file, testLimit);
    ASSERT_EQ (again.load(), "");
    EXPECT_TRUE (torvik::testing::sameSettings (again.getAllProperties(), read));
    // The two blanks and the single quotes are the proof: parsing the setup and writing it out
    // anew would give one blank and double quotes.
    EXPECT_EQ (again.getValue ("audioSetup"), "<DEVICESETUP  deviceType='ALSA'/>");
    EXPECT_EQ (again.getValue ("other"), "<A x=\"1\"/>");
}

TEST_F (StandaloneSettingsFile, ALinkIsWrittenThroughToTheFileItNames)
{
    const auto real = withBytes ("real.settings", header + entry ("windowX", "5") + footer);
    const auto link = at ("TORVIK.settings");
    ASSERT_EQ (::symlink (real.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    SettingsFile settings (link, testLimit);
    ASSERT_EQ (settings.load(), "");
    EXPECT_EQ (settings.getIntValue ("windowX"), 5);
    settings.setValue ("windowX", 77);
    ASSERT_EQ (settings.save(), "");

    // A save that moved a new file over the given path would have put an ordinary file where the
    // link was.
    EXPECT_TRUE (link.isSymbolicLink());
    // Reads through the real name, to show that the bytes arrived in the file behind the link.
    SettingsFile read (real, testLimit);
    ASSERT_EQ (read.load(), "");
    EXPECT_EQ (read.getIntValue ("windowX"), 77);
}

TEST_F (StandaloneSettingsFile, AFailedSaveLeavesTheOldFileByteForByteAndSaysWhy)
{
    const auto oldBytes = header + entry ("windowX", "5") + footer;
    // 64 KiB of sound gives more than 87,000 characters of base-64, well past the 4096 bytes of
    // the limits below. The old file is far smaller than that, so loading it works and the save is
    // the step that fails.
    const auto sound = someSound (64 * 1024);
    const struct
    {
        const char* what;
        torvik::testing::ChildLimits limits;
        bool readOnlyFolder;
        // This limit is the SettingsFile's own, for what it is willing to read back. The limits
        // above are the system's and bind the child process.
        juce::int64 limit;
        const char* why;
    } cases[] = {
        { "a file-size limit of 4 KiB", { 4096, false }, false, testLimit, "larger than the system allows" },
        // The signal at its default, as in a program that never touched it: a write past the limit would end it.
        { "a file-size limit, its signal at its default", { 4096, false, false }, false, testLimit,
          "larger than the system allows" },
        { "a read-only folder", { std::nullopt, true }, true, testLimit, "may not be written to" },
        { "larger than the Standalone reads", {}, false, 4096, "larger than TORVIK reads" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Written before the folder is made read-only, as it could not be replaced afterwards.
        const auto file = withBytes ("TORVIK.settings", oldBytes);
        std::optional<torvik::testing::ScopedMode> readOnly;
        if (c.readOnlyFolder)
            readOnly.emplace (folder, 0555);

        // Runs in a child, so that a file-size limit or the loss of root does not stay with the
        // test program. Root has to be given up for the read-only row because the folder's mode
        // would not hold it back.
        const auto outcome = torvik::testing::runInChild (c.limits,
                                               [&]
                                               {
                                                   SettingsFile settings (file, c.limit);
                                                   // This text and "saved" do not start with the
                                                   // sentence expected below, so a load that fails or a
                                                   // change no longer pending fails the test instead of
                                                   // passing unseen.
                                                   if (settings.load().isNotEmpty())
                                                       return juce::String ("not read");
                                                   setAsTheFrameworkDoes (settings, sound);
                                                   const auto failure = settings.save();
                                                   // Still to be saved: the next save tries again.
                                                   return settings.needsToBeSaved() ? failure
                                                                                    : juce::String ("saved");
                                               });
        readOnly.reset();

        // A child ended by the file-size signal would not have finished, and is reported here
        // before its text is compared.
        ASSERT_TRUE (outcome.finished) << outcome.failure;
        // The text holds the file's path in UTF-8. A juce::String made straight from a char
        // pointer expects plain ASCII, so the encoding is named.
        const juce::String failure (juce::CharPointer_UTF8 (outcome.text.c_str()));
        EXPECT_TRUE (failure.startsWith ("TORVIK could not save its settings to " + file.getFullPathName())) << failure;
        EXPECT_TRUE (failure.contains (c.why)) << failure;
        EXPECT_TRUE (failure.endsWithChar ('.')) << failure;
        EXPECT_EQ (torvik::testing::fileBytes (file), oldBytes);
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    }
}

TEST_F (StandaloneSettingsFile, NothingIsWrittenThatWouldNotReadBack)
{
    const auto oldBytes = header + entry ("windowX", "5") + footer;
    // One level deeper than allowed by itself, without counting the elements that the file puts
    // around a value.
    const auto deep = repeated ("<a>", maximumSettingsDepth + 1) + repeated ("</a>", maximumSettingsDepth + 1);
    const struct
    {
        const char* what;
        const char* name;
        // Each bare ampersand has to be written as a reference, so a million of them make a file
        // that load refuses for its number of references.
        juce::String value;
    } cases[] = {
        { "a value of XML nested past the limit", "lastStateFile", juce::String (deep) },
        { "a saved sound that is not a base-64 block", "filterState", "-1.AAAA" },
        { "a million references", "lastStateFile", juce::String (repeated ("&", 1000000)) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = withBytes ("TORVIK.settings", oldBytes);
        SettingsFile settings (file, testLimit);
        ASSERT_EQ (settings.load(), "");
        // Setting the value is not refused. The check comes with the save, which has to find the
        // fault before it touches the old file.
        settings.setValue (c.name, c.value);
        const auto failure = settings.save();
        EXPECT_TRUE (failure.contains ("would not read back")) << failure;
        EXPECT_EQ (torvik::testing::fileBytes (file), oldBytes);
    }
}

TEST_F (StandaloneSettingsFile, AChangeIsSavedAfterAFewSecondsWithoutBeingAsked)
{
    const auto file = at ("TORVIK.settings");
    SettingsFile settings (file, testLimit);
    ASSERT_EQ (settings.load(), "");
    settings.setValue ("windowX", 12);
    EXPECT_TRUE (settings.needsToBeSaved());
    // No save is called here; the wait ends once the settings have saved themselves and the change
    // is no longer pending.
    EXPECT_TRUE (torvik::testing::pumpUntil ([&] { return ! settings.needsToBeSaved(); }));

    // A second object has to read the file, because the first would answer 12 from memory even if
    // nothing had been written.
    SettingsFile read (file, testLimit);
    ASSERT_EQ (read.load(), "");
    EXPECT_EQ (read.getIntValue ("windowX"), 12);
}

// The settings harness's seeds (fuzz/corpus/settings), read as the Standalone reads them: the shapes that took the
// framework's reader past its buffer, through the stack or into unbounded work are refused or read as they stand,
// and what the Standalone would write of what it reads reads back the same, here and in an earlier build.
TEST_F (StandaloneSettingsFile, TheFuzzSeedsAreReadOrRefusedAndWhatIsReadWritesBackTheSame)
{
    // The seeds lie outside the fixtures folder, two levels up from it and then down into the
    // harness's own folder.
    const auto corpus = juce::File (TORVIK_TEST_FIXTURES).getParentDirectory().getParentDirectory().getChildFile (
        "fuzz/corpus/settings");
    const struct
    {
        const char* name;
        bool refused;
    } cases[] = {
        { "written.settings", false },
        { "stray-bytes.settings", false },
        { "latin-1.settings", false },
        { "setup-element-at-limit.settings", false },
        { "deep-elements.settings", true },
        { "deep-setup-escaped.settings", true },
        { "minus-one.settings", true },
        { "many-references.settings", true },
        { "depth-past-limit.settings", true },
        { "setup-depth-past-limit.settings", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto read = readSettingsFile (corpus.getChildFile (c.name), testLimit);
        EXPECT_EQ (read.problem.isNotEmpty(), c.refused) << read.problem;
        // A refused seed has no values to write, so the round trip below does not apply to it.
        if (c.refused)
            continue;

        // The decoders take a property set, so the values read are put into a plain one, with no
        // file behind it that could be saved.
        juce::PropertySet settings;
        settings.getAllProperties() = read.values;
        decodeAsTheFrameworkDoes (settings);

        // The round trip stays in memory and leaves the seed files as they are. The text is read
        // back by this reader and by the framework's, and both must give the values first read.
        const auto written = settingsText (read.values);
        const auto again = readSettingsText (written);
        EXPECT_EQ (again.problem, "");
        EXPECT_TRUE (torvik::testing::sameSettings (again.values, read.values));
        EXPECT_TRUE (torvik::testing::sameSettings (torvik::testing::readByTheFramework (written), read.values));
    }
}
} // namespace sorvane::standalone
