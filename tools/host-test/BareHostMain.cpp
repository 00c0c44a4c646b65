// The bare host's test program: a home folder of its own for what the plug-in writes, and the plug-in's module loaded
// once for every test, as a host loads a module once for its instances.

#include "BareHostModule.h"

#include "../../tests/support/HostXErrorHandler.h"
#include "../../tests/support/WindowManagerAtoms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

namespace torvikhost
{
extern BareHostModule* bareHostModule;
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Settings and presets the plug-in writes go to a home of the program's own, removed when it ends (but by a signal).
    const auto home = std::filesystem::temp_directory_path() / ("torvik-barehost-" + std::to_string (::getpid()));
    std::filesystem::create_directories (home);
    ::setenv ("HOME", home.c_str(), 1);

    // As a desktop host: the window manager's atoms exist on a bare virtual screen, and an X error is reported, not
    // the end of the process.
    // Not in a process of the display cases (BareHostDisplayTest.cpp): it is to hold no connection of the host's own.
    std::optional<torvik::testing::WindowManagerAtoms> windowManagerAtoms;
    if (std::getenv ("TORVIK_BARE_HOST_DISPLAY_CASE") == nullptr)
        windowManagerAtoms.emplace();
    const torvik::testing::HostXErrorHandler xErrors;
    int result = 0;
    if (GTEST_FLAG_GET (list_tests))
    {
        result = RUN_ALL_TESTS();
    }
    else
    {
        torvikhost::BareHostModule module (TORVIK_VST3_BUNDLE);
        torvikhost::bareHostModule = &module;
        result = RUN_ALL_TESTS();
        torvikhost::bareHostModule = nullptr;
    }
    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
