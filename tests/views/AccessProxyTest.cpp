/*
 * Drives a Proxy's accessibility handler directly, with lambdas over local variables in place of a
 * real control, and checks what the handler reports and which callbacks it runs. The first test
 * swaps and adds callbacks while one handler stays alive, so its later checks build on earlier
 * state. The second leaves onPress and getValue unset to see what the handler then withholds, and
 * checks how the proxy tracks its parent's bounds.
 */
#include "views/AccessProxy.h"
#include "views/ViewFixture.h"

namespace sorvane::access
{
namespace
{
TEST (AccessProxy, PressToggleAndValueGoThroughTheCallbacks)
{
    juce::Component parent;
    parent.setBounds (0, 0, 200, 100);
    Proxy proxy;
    proxy.setTitle ("Wave source");
    parent.addAndMakeVisible (proxy);

    int presses = 0;
    bool on = false;
    double value = 0.25;
    proxy.onPress = [&] {
        ++presses;
        on = ! on;
    };
    proxy.isOn = [&] { return on; };
    proxy.getValue = [&] { return value; };

    auto handler = proxy.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ (handler->getTitle(), "Wave source");
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::toggle));
    // Press and toggle both run onPress, so on went false, true and back to false.
    EXPECT_EQ (presses, 2);
    int laterPresses = 0;
    proxy.onPress = [&] { ++laterPresses; }; // the handler calls whatever the proxy holds at the time
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (laterPresses, 1);
    EXPECT_EQ (presses, 2);
    // Set directly, without a press, so the checked state can only come from asking isOn again.
    on = true;
    EXPECT_TRUE (handler->getCurrentState().isCheckable());
    EXPECT_TRUE (handler->getCurrentState().isChecked());

    auto* v = handler->getValueInterface();
    ASSERT_NE (v, nullptr);
    EXPECT_TRUE (v->isReadOnly());
    EXPECT_EQ (v->getCurrentValueAsString(), "0.25");
    v->setValue (0.9); // read-only: nothing happens
    EXPECT_DOUBLE_EQ (value, 0.25);
    EXPECT_DOUBLE_EQ (v->getRange().getInterval(), 0.05);

    // With a setter the value becomes writable, clamped to 0..1.
    proxy.setValue = [&] (double x) { value = x; };
    proxy.valueText = [&] { return juce::String (juce::roundToInt (value * 100)) + "%"; };
    // The handler was created before setValue was assigned, yet it must now report the value as
    // writable.
    v = handler->getValueInterface();
    ASSERT_NE (v, nullptr);
    EXPECT_FALSE (v->isReadOnly());
    v->setValue (1.7);
    EXPECT_DOUBLE_EQ (value, 1.0);
    v->setValue (-3.0);
    EXPECT_DOUBLE_EQ (value, 0.0);
    // Text input is a plain number, while output goes through valueText: 0.5 reads back as "50%".
    v->setValueAsString ("0.5");
    EXPECT_DOUBLE_EQ (value, 0.5);
    EXPECT_EQ (v->getCurrentValueAsString(), "50%");
}

TEST (AccessProxy, WithoutPressThereAreNoActionsAndItFollowsItsParent)
{
    juce::Component parent;
    parent.setBounds (0, 0, 120, 30);
    Proxy proxy;
    // A state callback alone must not bring in the toggle action; that takes onPress.
    proxy.isOn = [] { return true; };
    // Set before the proxy is added, so joining the parent already gives it the 120 x 30 bounds.
    proxy.followParent = true;
    parent.addAndMakeVisible (proxy);
    EXPECT_EQ (proxy.getBounds(), juce::Rectangle<int> (0, 0, 120, 30));
    parent.setSize (300, 40);
    EXPECT_EQ (proxy.getBounds(), juce::Rectangle<int> (0, 0, 300, 40));

    // Both start true so that the call has to clear them.
    bool self = true, children = true;
    proxy.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);

    auto handler = proxy.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_FALSE (handler->getActions().contains (juce::AccessibilityActionType::press));
    EXPECT_FALSE (handler->getActions().contains (juce::AccessibilityActionType::toggle));
    EXPECT_EQ (handler->getValueInterface(), nullptr);
}
} // namespace
} // namespace sorvane::access
