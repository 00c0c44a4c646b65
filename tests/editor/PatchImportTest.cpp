/*
 * Drives the editor's import of one chosen file through importChosenFile() and checks what it
 * leaves behind: recorded messages, parameter values, undo history and the listing of the home
 * folder. The refusals and the pack installs go through the processor's file worker, so those
 * tests call finishFileWork() before they look at the outcome. The "before" readings are taken
 * once the input files are written, so only the import can account for a difference. Cases that
 * rest on permission bits are skipped where those bits do not hold, and the test then runs again
 * in an unprivileged child process.
 */
#include "editor/PatchesFixture.h"
#include "patches/PackFile.h"
#include "platform/FileGuards.h"
#include "support/TestChild.h"

#include <functional>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using namespace torvik::testing;

class PatchImport : public torvik::testing::PatchesTest
{
};

/** A file of the given size (bytes) holding the start of a pack and then blanks. */
juce::File oversizedFile (juce::int64 size)
{
    const auto file = ScopedCleanPresets::scratch().getChildFile ("huge.json");
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    out.writeText ("{\"format\": \"wendmark-pack\", \"patches\": [", false, false, nullptr);
    juce::HeapBlock<char> blanks (1 << 20);
    std::memset (blanks.get(), ' ', 1 << 20);
    // Writes blocks of 1 MiB and shortens the last, so the length is exact. For a size of
    // 2,097,153 the 40 characters of header are followed by 1,048,576 blanks and then 1,048,537.
    for (auto written = out.getPosition(); written < size; written = out.getPosition())
        out.write (blanks.get(), (size_t)juce::jmin ((juce::int64) (1 << 20), size - written));
    return file;
}

TEST_F (PatchImport, BadFilesAreRefusedWithTheirSentenceAndChangeNothing)
{
    // The editor's timer runs while a large file is sorted on the file worker: no hint tour may write its setting.
    processor.hintsOn = false;

    // The user's own files, which no import may touch.
    setPlain ("tone", 0.35f);
    savePreset ("Mine");
    UserPatches::toggleStar ("u/Mine");
    const auto ownPack = writePackFile ("own.json", packObject ("TORVIK", namedPack ("Own"), {packEntry ("Kept")}));
    int installed = 0;
    juce::String error;
    ASSERT_NE (UserPatches::installPack (ownPack, processor.parameters, installed, error), juce::File());
    rescan();

    auto* otherKind = new juce::DynamicObject();
    otherKind->setProperty ("format", "someone-else");
    otherKind->setProperty ("name", "x");

    // What the readers say of a file they cannot take is what the musician is told.
    const auto jsonFault = [] (const juce::File& file)
    { return readJsonFile (file, mirrow::presets::maxPackBytes, mirrow::presets::maxPackDepth, "a patch file").error; };
    const auto presetFault = [] (const juce::File& file) { return UserPatches::presetReadFault (file); };
    const auto scratch = ScopedCleanPresets::scratch();
    scratch.createDirectory();

    const auto pipe = scratch.getChildFile ("pipe.json");
    // Opening a pipe that nobody writes to would block, so the import has to tell the kind of file
    // without a plain open and read.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto device = scratch.getChildFile ("device.torvikpreset");
    // The link is made at device and points to /dev/zero, which yields zero bytes without end, so
    // a read to the end of the file would never finish.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (device, true));
    // Two million unclosed brackets take only about 2 MB: the depth is what matters here, as a
    // parser that recursed once per level could run out of stack. The nested elements below do the
    // same for XML.
    const auto brackets =
        writeFile (scratch.getChildFile ("brackets.json"), juce::String::repeatedString ("[", 2000000));
    const auto elements =
        writeFile (scratch.getChildFile ("elements.torvikpreset"), juce::String::repeatedString ("<a>", 340000));
    const auto brokenJson = writeFile (scratch.getChildFile ("text.json"), "just some words {");
    const auto brokenXml = writeFile (scratch.getChildFile ("cut.torvikpreset"), "<SORVANE name=\"Cut\"><PARAM");
    auto* bigPatch = new juce::DynamicObject();
    bigPatch->setProperty ("format", "sorvane-patch");
    bigPatch->setProperty ("parameters", new juce::DynamicObject());
    // The padding alone is maxImportBytes long, so the rest of the object takes the file over the
    // patch limit. The sentence expected differs from the one for a file over maxPackBytes.
    bigPatch->setProperty ("padding", juce::String::repeatedString (" ", (int)UserPatches::maxImportBytes));
    const auto bigPatchFile = writePackFile ("big patch.json", juce::var (bigPatch));

    // A real preset that the musician may not read: only where permission bits hold (see the end of the test).
    const auto locked = scratch.getChildFile ("locked.torvikpreset");
    ASSERT_TRUE (UserPatches::folder().getChildFile ("Mine.torvikpreset").copyFileTo (locked));
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);

    struct Case
    {
        const char* label;
        juce::File file;
        const char* title;
        juce::String message;
    };
    // The title tells how far a file got: another product's pack and an empty one are recognised
    // as packs and so fail as installs, while the others fail as reads.
    const Case cases[]{
        {"over the size limit", oversizedFile (mirrow::presets::maxPackBytes + 1), "Could not read that file",
         "That file is too large to be a TORVIK patch, bank or pack."},
        {"a named pipe", pipe, "Could not read that file",
         "It is not an ordinary file: it is a folder, a named pipe or a device."},
        {"a link to a device", device, "Could not read that file",
         "It is not an ordinary file: it is a folder, a named pipe or a device."},
        {"2,000,000 [", brackets, "Could not read that file", jsonFault (brackets)},
        {"340,000 nested <a>", elements, "Could not read that file", presetFault (elements)},
        {"not JSON", brokenJson, "Could not read that file", jsonFault (brokenJson)},
        {"cut-off XML", brokenXml, "Could not read that file", presetFault (brokenXml)},
        {"a patch over the patch limit", bigPatchFile, "Could not read that file", "The file is too large."},
        {"a preset that may not be read", locked, "Could not read that file", "The file could not be read."},
        {"XML of another kind",
         writeFile (ScopedCleanPresets::scratch().getChildFile ("p.torvikpreset"), "<?xml version=\"1.0\"?><OTHER/>"),
         "Could not read that file", "It does not look like a TORVIK patch or bank."},
        {"JSON of another kind", writePackFile ("kind.json", juce::var (otherKind)), "Could not read that file",
         "It does not look like a TORVIK patch or bank."},
        {"a pack of another product",
         writePackFile ("other.json", packObject ("VELLUM", namedPack ("Theirs"), {packEntry ("A")})),
         "Could not install that pack", "That pack is for VELLUM, not TORVIK."},
        {"a pack with no patches", writePackFile ("empty.json", packObject ("TORVIK", namedPack ("Bare"), {})),
         "Could not install that pack", "That pack holds no patches."},
    };

    const auto presets = UserPatches::folder();
    const auto tree = treeBelow (home());
    const auto mine = presets.getChildFile ("Mine.torvikpreset").loadFileAsString();
    const auto stars = UserPatches::favouritesFile().loadFileAsString();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        if (c.file == locked && !permissionsHold())
            continue;
        // Some expected sentences are computed by the readers, and an empty one would match an
        // empty message below.
        EXPECT_TRUE (c.message.isNotEmpty()) << "every refusal has a sentence";
        messages.clear();
        const auto before = values();
        const auto undo = processor.history.undoStack.size();
        const auto redo = processor.history.redoStack.size();
        const auto filesBefore = treeBelow (home());

        content.importChosenFile (c.file);
        ASSERT_TRUE (torvik::testing::finishFileWork (processor.fileWork));

        ASSERT_EQ (messages.size(), 1u);
        EXPECT_EQ (messages[0].title, c.title);
        EXPECT_EQ (messages[0].text, c.message);
        EXPECT_EQ (values(), before);
        EXPECT_EQ (processor.history.undoStack.size(), undo);
        EXPECT_EQ (processor.history.redoStack.size(), redo);
        EXPECT_EQ (treeBelow (home()), filesBefore);
    }
    // The listings compare paths, which would not show a file rewritten in place, so the contents
    // are compared as well.
    EXPECT_EQ (presets.getChildFile ("Mine.torvikpreset").loadFileAsString(), mine);
    EXPECT_EQ (UserPatches::favouritesFile().loadFileAsString(), stars);
    juce::ignoreUnused (tree);
    ::chmod (locked.getFullPathName().toRawUTF8(), 0600);

    // Run as root (as CI runs), the whole test runs again as a musician would, where the locked preset is unreadable.
    if (!permissionsHold())
    {
        // Where permissions hold this branch is not entered, so a child without root does not
        // start another in turn.
        const auto child = runThisTestUnprivileged();
        EXPECT_TRUE (child.passed) << child.failure;
    }
}

// A pack whose folder cannot be made says the system's reason under the install's title, and leaves nothing.
TEST_F (PatchImport, APackWhoseFolderCannotBeMadeSaysWhy)
{
    // The editor's timer runs while the install is tried on the file worker: no hint tour may write its setting.
    processor.hintsOn = false;
    const auto pack = writePackFile ("dusk.json", packObject ("TORVIK", namedPack ("Dusk"), {packEntry ("A")}));
    const auto presets = UserPatches::folder();

    struct Case
    {
        const char* what;
        std::function<void()> spoil;
        juce::String why;
        bool needsPermissions = false;
    };
    const Case cases[]{
        {"a file where the presets folder should be",
         [&]
         {
             presets.deleteRecursively();
             writeFile (presets, "not a folder");
         },
         "The folder for the pack could not be made: something that is not an ordinary file is in the way."},
        {"a read-only presets folder",
         [&]
         {
             // The folder has to exist before its mode is set; 0555 lets it be listed and entered
             // but refuses new entries.
             presets.createDirectory();
             ::chmod (presets.getFullPathName().toRawUTF8(), 0555);
         },
         "The folder for the pack could not be made: the folder may not be written to.", true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.needsPermissions && !permissionsHold())
            continue;
        // Spoils first and lists second, so the damage done here does not count as a change made
        // by the import.
        c.spoil();
        const auto before = treeBelow (home());
        messages.clear();

        content.importChosenFile (pack);
        ASSERT_TRUE (torvik::testing::finishFileWork (processor.fileWork));

        ASSERT_EQ (messages.size(), 1u);
        EXPECT_EQ (messages[0].title, "Could not install that pack");
        EXPECT_EQ (messages[0].text, c.why);
        EXPECT_EQ (treeBelow (home()), before);

        ::chmod (presets.getFullPathName().toRawUTF8(), 0755);
        // With write permission back, whatever stands at the path is removed, folder or plain
        // file; a file left by the first case would stop the second from making its folder.
        presets.deleteRecursively();
        presets.deleteFile();
    }

    // Run as root (as CI runs), the whole test runs again as a musician would, where the read-only folder holds.
    if (!permissionsHold())
    {
        const auto child = runThisTestUnprivileged();
        EXPECT_TRUE (child.passed) << child.failure;
    }
}

TEST_F (PatchImport, AHostilePackLandsInOneNewFolderAndNowhereElse)
{
    // The editor's timer runs while the pack installs on the file worker: no hint tour may write its setting.
    processor.hintsOn = false;
    setPlain ("tone", 0.35f);
    savePreset ("Mine");
    rescan();
    const auto mine = UserPatches::folder().getChildFile ("Mine.torvikpreset").loadFileAsString();

    // Names that climb out of the folder, give an absolute or home path, use backslashes, match
    // the user's own preset, read "favourites" or carry a control character. There are eight
    // entries, which the count at the end relies on.
    const auto hostile = writePackFile (
        "hostile.json", packObject ("TORVIK", namedPack ("../../../escape"),
                                    {packEntry ("../../outside"), packEntry ("/etc/passwd"), packEntry ("~/home"),
                                     packEntry (".."), packEntry ("..\\..\\win"), packEntry ("Mine"),
                                     packEntry ("favourites"), packEntry (juce::String::fromUTF8 ("nul\x01name"))}));

    const auto before = values();
    const auto undo = processor.history.undoStack.size();
    const auto outside = treeBelow (home());

    content.importChosenFile (hostile);
    ASSERT_TRUE (torvik::testing::finishFileWork (processor.fileWork));
    EXPECT_TRUE (messages.empty());
    EXPECT_EQ (values(), before);
    EXPECT_EQ (processor.history.undoStack.size(), undo);

    // Everything new sits inside one new folder of the presets folder.
    const auto after = treeBelow (home());
    juce::StringArray added;
    for (const auto& path : after)
        if (!outside.contains (path))
            added.add (path);
    ASSERT_FALSE (added.isEmpty());
    // Relies on the listing putting a folder before what is in it. For a folder "Presets/X" the
    // loop accepts "Presets/X/a", and the added slash turns down a sibling such as "Presets/X2".
    const auto folder = added[0];
    EXPECT_TRUE (folder.startsWith ("Presets/") || folder.startsWith (".config/TORVIK/Presets/")) << folder;
    for (const auto& path : added)
        EXPECT_TRUE (path == folder || path.startsWith (folder + "/")) << path;
    for (const auto& path : outside)
        EXPECT_TRUE (after.contains (path)) << path;
    // The pack has an entry named "Mine" too, and the user's preset of that name has to keep its
    // text.
    EXPECT_EQ (UserPatches::folder().getChildFile ("Mine.torvikpreset").loadFileAsString(), mine);

    // The pack's patches are listed at once.
    ASSERT_EQ (processor.library.packs.size(), 1u);
    // One preset for each entry, so none was dropped for its name and no two were merged.
    EXPECT_EQ (processor.library.packs[0].presets.size(), 8u);
    EXPECT_NE (gridItem (100008), nullptr);
}
} // namespace
} // namespace sorvane

namespace sorvane
{
namespace
{
TEST_F (PatchImport, APresetFileIsAppliedAsOneUndoStep)
{
    setPlain ("tone", 0.65f);
    const auto preset = savePreset ("Shared");
    // The copy ends in .haverinpreset where the preset saved above ends in .torvikpreset, and the
    // import is expected to take it all the same.
    const auto copy = ScopedCleanPresets::scratch().getChildFile ("shared.haverinpreset");
    copy.getParentDirectory().createDirectory();
    ASSERT_TRUE (preset.copyFileTo (copy));
    // Moves the sound away from the saved 0.65, so the import has a change to make and undo has
    // 0.1 to return to.
    setPlain ("tone", 0.1f);
    const auto before = values();
    const auto steps = undoSteps();

    // No wait on the file worker here: the checks that follow expect the preset to be applied by
    // the time the call returns.
    content.importChosenFile (copy);
    EXPECT_TRUE (messages.empty());
    EXPECT_NEAR (plain ("tone"), 0.65f, 1.0e-4f);
    EXPECT_EQ (undoSteps(), steps + 1);
    processor.history.undo();
    EXPECT_EQ (values(), before);
}
} // namespace
} // namespace sorvane
