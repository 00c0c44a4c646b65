#include "editor/OpenInBrowser.h"

#include "editor/SkinnedAlert.h"

namespace sorvane
{
const char* const userGuideAddress = "https://wendmark.com/torvik/guide";

void openInBrowser (const juce::String& address)
{
    const juce::URL url (address);
    if (url.getScheme() == "https" && url.launchInDefaultBrowser())
        return;

    // The editor's look and the current skin, not the framework's.
    SkinnedAlert::show ("TORVIK", "Your browser could not be opened. The address is:\n\n" + address);
}
} // namespace sorvane
