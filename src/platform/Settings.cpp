#include "platform/Settings.h"

#include "platform/AppDataFolder.h"
#include "platform/FileGuards.h"
#include "platform/SafeWrite.h"

namespace sorvane::settings
{
namespace
{
juce::File settingFile (const char* name)
{
    return platform::productFolder().getChildFile (name);
}

/** The trimmed text of a setting file, or empty when there is no such file or it is not one: a folder, a named pipe,
    a device, an unreadable file or one larger than maximumSettingBytes gives the default without a word, since
    these are read at start-up where nobody chose the file. */
juce::String readSetting (const juce::File& file)
{
    juce::String text;
    if (file == juce::File() || ! readSmallTextFile (file, maximumSettingBytes, text))
        return {};
    return text.trim();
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

juce::String setHintsOn (bool on)
{
    return writeTextSafely (hintsFile(), on ? "on" : "off");
}

juce::File controllerFile()
{
    return settingFile ("controller.txt");
}

juce::String defaultControllerProfile()
{
    return readSetting (controllerFile());
}

juce::String setDefaultControllerProfile (const juce::String& name)
{
    return writeTextSafely (controllerFile(), name);
}

juce::File skinFile()
{
    return settingFile ("skin.txt");
}

juce::String savedSkinName()
{
    return readSetting (skinFile());
}

juce::String saveSkinName (const juce::String& name)
{
    return writeTextSafely (skinFile(), name);
}

bool replaceWithText (const juce::File& file, const juce::String& text)
{
    return file != juce::File() && writeTextSafely (file, text).isEmpty();
}
} // namespace sorvane::settings
