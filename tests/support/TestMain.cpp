#include "editor/PluginEntry.h"
#include "plugin/SorvaneProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include "support/ScratchFolder.h"
#include "support/TestChild.h"
#include "support/WindowManagerAtoms.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
/** Points HOME at a fresh folder so that settings, presets and installed weeks never touch the user's own files. The
    folder goes when the program ends (see removedWhenTheTestsEnd). */
std::filesystem::path makeTemporaryHome()
{
    auto base = std::filesystem::temp_directory_path() / ("torvik-tests-" + std::to_string (::getpid()));
    torvik::testing::removeEverything (base);
    std::filesystem::create_directories (base);
    ::setenv ("HOME", base.c_str(), 1);
    return base;
}
} // namespace

int main (int argc, char** argv)
{
    // A child started by a test works on the files its parent left in the parent's home, and leaves them there.
    const bool child = torvik::testing::childTask().has_value();
    if (! child)
    {
        try
        {
            torvik::testing::removedWhenTheTestsEnd (juce::File (makeTemporaryHome().string()));
        }
        catch (const std::filesystem::filesystem_error& error)
        {
            // As in a child that gives up root while TMPDIR names a folder closed to it.
            const char* temporary = std::getenv ("TMPDIR");
            std::fprintf (stderr, "The tests could not make their home folder in the temporary folder %s: %s.\n",
                          temporary != nullptr && *temporary != 0 ? temporary : "/tmp", error.code().message().c_str());
            return 1;
        }
    }
    const torvik::testing::WindowManagerAtoms windowManagerAtoms;
    ::testing::InitGoogleTest (&argc, argv);
    // As where the plug-in is created: a processor opens its own editor.
    sorvane::SorvaneProcessor::editorFactory.store (sorvane::makeSorvaneEditor);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
