#pragma once

#include <juce_core/juce_core.h>

#include <unistd.h>

namespace torvik::testing
{
/** A fresh, empty folder under the temporary folder for this test process alone. The tests of one suite run at once
    in processes of their own, so a folder shared by name would be emptied under another test's feet. */
inline juce::File freshScratchFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile (name + "-" + juce::String ((int) ::getpid()));
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}
} // namespace torvik::testing
