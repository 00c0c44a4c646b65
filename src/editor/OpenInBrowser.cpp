#include "editor/OpenInBrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
const char* const userGuideAddress = "https://wendmark.com/torvik/guide";

void openInBrowser (const juce::String& address)
{
    const juce::URL url (address);
    if (url.getScheme() == "https" && url.launchInDefaultBrowser())
        return;

    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::NoIcon)
                                      .withTitle ("TORVIK")
                                      .withMessage ("Your browser could not be opened. The address is:\n\n" + address)
                                      .withButton ("OK"),
                                  std::function<void (int)>());
}
} // namespace sorvane
