#include "editor/KeyboardReturn.h"
#include "editor/SkinnedAlert.h"
#include "support/KeyboardHome.h"
#include "support/PumpUntil.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using torvik::testing::KeyboardHome;
using torvik::testing::pumpUntil;

TEST (KeyboardReturn, TheKeysComeBackWhenAMessageClosesOrAControlHides)
{
    KeyboardHome window;
    const KeyboardReturn keys (window.home);
    window.home.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { return window.home.hasKeyboardFocus (false); }));

    // A message in a window of its own takes the keys; closed, it gives them to nothing, and they come back.
    SkinnedAlert::show ("Could not export your patches", "A pack holds at most 1,024 patches, and you have 5,000.");
    ASSERT_TRUE (pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 1; }));
    auto* alert = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    ASSERT_NE (alert, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return alert->hasKeyboardFocus (true); }));
    EXPECT_FALSE (window.home.hasKeyboardFocus (false));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // the desktop tells of the change
    alert->exitModalState (0);
    EXPECT_TRUE (pumpUntil ([&] { return window.home.hasKeyboardFocus (false); })) << "after a message";

    // A control of the home's that had the keys hides (an overlay closing): they come back to the home.
    juce::Component overlay;
    overlay.setWantsKeyboardFocus (true);
    window.home.addAndMakeVisible (overlay);
    overlay.setBounds (0, 0, 50, 50);
    overlay.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { return overlay.hasKeyboardFocus (false); }));
    window.home.setWantsKeyboardFocus (false); // so that the framework itself would not hand them up
    overlay.setVisible (false);
    window.home.setWantsKeyboardFocus (true);
    EXPECT_TRUE (pumpUntil ([&] { return window.home.hasKeyboardFocus (false); })) << "after an overlay";
    window.home.removeChildComponent (&overlay);
}
} // namespace
} // namespace sorvane
