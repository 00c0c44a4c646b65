#pragma once

#include "platform/AppDataFolder.h"

#include <juce_core/juce_core.h>

namespace torvik::testing
{
/** Removes the product folder's one-line setting files (and folders of the same names), so that a test starts from
    a user who never chose anything. */
inline void clearSettingFiles()
{
    for (const auto* name : { "hints.txt", "controller.txt", "skin.txt" })
        sorvane::platform::productFolder().getChildFile (name).deleteRecursively();
}

/** Writes raw bytes into a setting file, creating the product folder when missing. */
inline void writeSettingFile (const char* name, const juce::String& text)
{
    const auto folder = sorvane::platform::productFolder();
    folder.createDirectory();
    folder.getChildFile (name).replaceWithText (text, false, false, nullptr);
}

/** Clears the setting files around a test. */
struct ScopedCleanSettings
{
    ScopedCleanSettings() { clearSettingFiles(); }
    ~ScopedCleanSettings() { clearSettingFiles(); }
};
} // namespace torvik::testing
