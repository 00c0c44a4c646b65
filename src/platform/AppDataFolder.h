#pragma once

#include <juce_core/juce_core.h>

namespace sorvane::platform
{
/** The product's per-user folder: the system's user application-data folder joined with "TORVIK".
    On Linux that is ~/.config/TORVIK. The folder is not created here. Any thread. */
juce::File productFolder();

/** The framework's special location of a type, found where the framework finds it. On Linux the user's folders
    (documents, music, videos, pictures, desktop, application data) are named in ~/.config/user-dirs.dirs, which the
    framework reads whole and without a look first, so a named pipe there holds the caller for ever and a link to a
    device or a huge file fills the memory. Here that file is read through the guard for outside files: a file that
    is no ordinary file, cannot be read or is larger than any such list gives the same folders as no file (the
    framework's fallbacks), and an ordinary one is read line by line as the framework reads it, so every folder stays
    where the framework puts it. Other types are the framework's own. Any thread. */
juce::File specialLocation (juce::File::SpecialLocationType type);
} // namespace sorvane::platform
