#include "plugin/LeftoverSweep.h"

#include "patches/UserPatches.h"
#include "platform/AppDataFolder.h"
#include "platform/LeftoverWrites.h"
#include "sky/Dataset.h"

#include <sys/stat.h>

namespace sorvane
{
juce::Array<juce::File> instrumentFolders()
{
    const auto presets = UserPatches::folder();
    juce::Array<juce::File> folders{platform::productFolder(), presets, datasetsFolder()};

    // Pack folders: real folders only (a link in the presets folder leads somewhere the instrument did not make).
    for (const auto& entry : juce::RangedDirectoryIterator (presets, false, "*", juce::File::findDirectories))
    {
        struct stat info
        {
        };
        const auto path = entry.getFile().getFullPathName();
        if (::lstat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode))
            folders.add (entry.getFile());
    }
    return folders;
}

int sweepLeftoverWrites()
{
    int removed = 0;
    for (const auto& folder : instrumentFolders())
        removed += platform::sweepLeftoverWrites (folder);
    return removed;
}
} // namespace sorvane
