#include "platform/AppDataFolder.h"

namespace sorvane::platform
{
juce::File productFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("TORVIK");
}
} // namespace sorvane::platform
