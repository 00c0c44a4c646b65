#include "platform/MakeFolder.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace sorvane::platform
{
int makeFolder (const juce::File& folder)
{
    // create_directories makes the missing levels one at a time, and a level whose mkdir fails with EEXIST because it
    // was made meanwhile counts as made, since it is a folder.
    std::error_code error;
    std::filesystem::create_directories (folder.getFullPathName().toStdString(), error);
    if (error)
        return error.value();
    return folder.isDirectory() ? 0 : ENOTDIR;
}
} // namespace sorvane::platform
