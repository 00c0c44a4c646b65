#include "platform/MakeFolder.h"

#include <cerrno>

#include <sys/stat.h>

namespace sorvane::platform
{
int makeFolder (const juce::File& folder)
{
    // The levels that are not folders yet, nearest first; the walk ends at the first folder, or at the root. A level
    // that is something else is found by its mkdir below: looked at here, it may be a folder made a moment ago.
    juce::Array<juce::File> missing;
    for (auto level = folder; ! level.isDirectory(); level = level.getParentDirectory())
    {
        if (level.getParentDirectory() == level)
            return ENOENT;
        missing.add (level);
    }

    for (int i = missing.size(); --i >= 0;)
    {
        const auto& level = missing.getReference (i);
        if (::mkdir (level.getFullPathName().toRawUTF8(), 0777) != 0)
        {
            const auto error = errno;
            if (error != EEXIST)
                return error;
            if (! level.isDirectory())
                return ENOTDIR;
        }
    }
    return 0;
}
} // namespace sorvane::platform
