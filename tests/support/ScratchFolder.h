#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace torvik::testing
{
/** Removes path and all below it, whatever the permission bits a test left on its folders (a test that failed halfway
    may leave one read-only, which stops an ordinary user, unlike root, from removing what is in it). Links are removed,
    never followed. */
inline void removeEverything (const std::filesystem::path& path)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status (path, error);
    if (error || status.type() == std::filesystem::file_type::not_found)
        return;
    if (status.type() == std::filesystem::file_type::directory)
    {
        ::chmod (path.c_str(), 0700);
        std::vector<std::filesystem::path> entries;
        for (std::filesystem::directory_iterator it (path, error), end; ! error && it != end; it.increment (error))
            entries.push_back (it->path());
        for (const auto& entry : entries)
            removeEverything (entry);
    }
    std::filesystem::remove (path, error);
}

/** Hands back folder (or file), which is removed with all it holds when this process ends: after its last test, whether that
    passed or failed, or at exit() (a forked child that leaves with _exit removes nothing of its parent's). A run of
    the tests leaves nothing in the temporary folder. */
inline juce::File removedWhenTheTestsEnd (const juce::File& folder)
{
    struct Folders
    {
        std::mutex lock;
        std::vector<juce::File> folders;

        ~Folders()
        {
            for (const auto& f : folders)
                removeEverything (f.getFullPathName().toStdString());
        }
    };
    static Folders made;
    const std::scoped_lock hold (made.lock);
    if (std::find (made.folders.begin(), made.folders.end(), folder) == made.folders.end())
        made.folders.push_back (folder);
    return folder;
}

/** A fresh, empty folder under the temporary folder for this test process alone, removed when the process ends (see
    removedWhenTheTestsEnd). The tests of one suite run at once in processes of their own, so a folder shared by name
    would be emptied under another test's feet. */
inline juce::File freshScratchFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile (name + "-" + juce::String ((int) ::getpid()));
    removeEverything (folder.getFullPathName().toStdString());
    folder.createDirectory();
    return removedWhenTheTestsEnd (folder);
}
} // namespace torvik::testing
