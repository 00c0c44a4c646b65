#pragma once

#include "look/HaverinLookAndFeel.h"

namespace sorvane
{
/** A dialog of the editor in the editor's own look: an AlertWindow that owns a `HaverinLookAndFeel` made from the
    current skin and set before anything is added, so the title, the message, the text fields and the buttons take
    the skin's colours and the embedded faces. Owning its look, it may outlive the editor. Message thread. */
class SkinnedAlert : public juce::AlertWindow
{
public:
    SkinnedAlert (const juce::String& title, const juce::String& message);
    ~SkinnedAlert() override;

    /** Shows a message with an "OK" button (Return and Escape press it) in a window of its own that deletes itself
        when dismissed; whenClosed, when given, runs then. Every message of the editor is shown through here, so all
        of them wear the skin and none carries the framework's icon. */
    static void show (const juce::String& title, const juce::String& message, std::function<void()> whenClosed = {});

private:
    /** Set on the window before its base is filled; outlives the window's use of it (see the destructor). */
    std::unique_ptr<HaverinLookAndFeel> look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkinnedAlert)
};
} // namespace sorvane
