#include "platform/Settings.h"

#include "platform/AppDataFolder.h"

namespace sorvane::settings
{
namespace
{
juce::File settingFile (const char* name)
{
    return platform::productFolder().getChildFile (name);
}

/** The trimmed text of a setting file, or empty when there is no such file. */
juce::String readSetting (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return {};
    return file.loadFileAsString().trim();
}
} // namespace

juce::File hintsFile()
{
    return settingFile ("hints.txt");
}

bool hintsOn()
{
    return readSetting (hintsFile()) != "off";
}

void setHintsOn (bool on)
{
    replaceWithText (hintsFile(), on ? "on" : "off");
}

juce::File controllerFile()
{
    return settingFile ("controller.txt");
}

juce::String defaultControllerProfile()
{
    return readSetting (controllerFile());
}

void setDefaultControllerProfile (const juce::String& name)
{
    replaceWithText (controllerFile(), name);
}

juce::File skinFile()
{
    return settingFile ("skin.txt");
}

juce::String savedSkinName()
{
    return readSetting (skinFile());
}

void saveSkinName (const juce::String& name)
{
    replaceWithText (skinFile(), name);
}

bool replaceWithText (const juce::File& file, const juce::String& text)
{
    if (file == juce::File() || file.isDirectory())
        return false;

    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory())
        return false;

    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (out.failedToOpen() || ! out.writeText (text, false, false, "\r\n"))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace sorvane::settings
