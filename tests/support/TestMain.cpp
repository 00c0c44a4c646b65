#include "editor/PluginEntry.h"
#include "plugin/SorvaneProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include "support/TestChild.h"
#include "support/WindowManagerAtoms.h"

#include <cstdlib>
#include <filesystem>

namespace
{
/** Points HOME at a fresh folder so that settings, presets and installed weeks never touch the user's own files. */
std::filesystem::path makeTemporaryHome()
{
    auto base = std::filesystem::temp_directory_path() / ("torvik-tests-" + std::to_string (::getpid()));
    std::filesystem::remove_all (base);
    std::filesystem::create_directories (base);
    ::setenv ("HOME", base.c_str(), 1);
    return base;
}
} // namespace

int main (int argc, char** argv)
{
    // A child started by a test works on the files its parent left in the parent's home, and leaves them there.
    const bool child = torvik::testing::childTask().has_value();
    const auto home = child ? std::filesystem::path() : makeTemporaryHome();
    const torvik::testing::WindowManagerAtoms windowManagerAtoms;
    ::testing::InitGoogleTest (&argc, argv);
    // As where the plug-in is created: a processor opens its own editor.
    sorvane::SorvaneProcessor::editorFactory.store (sorvane::makeSorvaneEditor);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    if (! child)
        std::filesystem::remove_all (home, ignored);
    return result;
}
