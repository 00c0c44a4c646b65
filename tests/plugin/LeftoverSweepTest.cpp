// A starting instrument sweeps what writes cut off halfway left in the folders it writes into by itself (the product's
// folder, the presets and each pack folder in them, the installed weeks), and nowhere else.

#include "patches/UserPatches.h"
#include "platform/AppDataFolder.h"
#include "platform/LeftoverWrites.h"
#include "plugin/LeftoverSweep.h"
#include "plugin/SorvaneProcessor.h"
#include "sky/Dataset.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** The hidden name of a write whose process has ended: an id that was just freed. */
juce::String abandonedName (int tag)
{
    const auto gone = ::fork();
    if (gone == 0)
        ::_exit (0);
    ::waitpid (gone, nullptr, 0);
    return ".saving-" + juce::String::toHexString ((juce::int64)gone).paddedLeft ('0', 8) + "-" +
           juce::String ("1").paddedLeft ('0', 16) + "-" + juce::String::toHexString (tag).paddedLeft ('0', 8);
}

TEST (LeftoverSweep, AStartingInstrumentSweepsItsOwnFoldersOnly)
{
    const auto presets = sorvane::UserPatches::folder();
    const auto elsewhere = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Exports");
    const auto linkedPack = presets.getChildFile ("Linked pack");

    const struct
    {
        const char* what;
        juce::File folder;
        bool swept;
    } places[]{
        {"the product's folder", sorvane::platform::productFolder(), true},
        {"the presets folder", presets, true},
        {"a pack folder", presets.getChildFile ("Night Pack"), true},
        {"the installed weeks", sorvane::datasetsFolder(), true},
        {"a folder the user exported into", elsewhere, false},
        {"a folder a link in the presets folder names", linkedPack, false},
    };

    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (presets.createDirectory());
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), linkedPack.getFullPathName().toRawUTF8()), 0);

    juce::Array<juce::File> planted;
    int tag = 0;
    for (const auto& place : places)
    {
        ASSERT_TRUE (place.folder.createDirectory());
        const auto leftover = place.folder.getChildFile (abandonedName (++tag));
        ASSERT_TRUE (leftover.replaceWithText ("cut off"));
        planted.add (leftover);
    }

    {
        const sorvane::SorvaneProcessor processor;
    }

    for (int i = 0; i < (int)std::size (places); ++i)
    {
        SCOPED_TRACE (places[i].what);
        EXPECT_EQ (planted[i].existsAsFile(), !places[i].swept);
    }

    linkedPack.deleteFile();
    elsewhere.deleteRecursively();
    presets.getChildFile ("Night Pack").deleteRecursively();
    for (const auto& file : planted)
        file.deleteFile();
}
} // namespace
