#include "views/AccessProxy.h"

#include "plugin/ValueTexts.h"

namespace sorvane::access
{
Proxy::Proxy()
{
    setInterceptsMouseClicks (false, false);
}

void Proxy::parentSizeChanged()
{
    if (followParent)
        if (auto* parent = getParentComponent())
            setBounds (0, 0, parent->getWidth(), parent->getHeight());
}

// Joining a parent need not come with a resize, so the bounds are also taken here.
void Proxy::parentHierarchyChanged()
{
    parentSizeChanged();
}

std::unique_ptr<juce::AccessibilityHandler> Proxy::createAccessibilityHandler()
{
    // Both the handler and the value call back through the proxy, so later changes of its callbacks apply.
    class Value : public juce::AccessibilityValueInterface
    {
    public:
        explicit Value (Proxy& p) : proxy (p) {}

        bool isReadOnly() const override { return ! proxy.setValue; }
        double getCurrentValue() const override { return proxy.getValue ? proxy.getValue() : 0.0; }
        void setValue (double x) override
        {
            // Clamping alone would let NaN through, so NaN and both infinities become 0 first; 1.7
            // becomes 1.
            if (proxy.setValue)
                proxy.setValue (juce::jlimit (0.0, 1.0, std::isfinite (x) ? x : 0.0));
        }
        juce::String getCurrentValueAsString() const override
        {
            if (proxy.valueText)
                return proxy.valueText();
            return params::displayFixed (getCurrentValue(), 2);
        }
        void setValueAsString (const juce::String& text) override { setValue (text.getDoubleValue()); }
        AccessibleValueRange getRange() const override
        {
            // A zero, negative or NaN step falls back to 0.05.
            return { { 0.0, 1.0 }, proxy.step > 0.0 ? proxy.step : 0.05 };
        }

    private:
        Proxy& proxy;
    };

    class Handler : public juce::AccessibilityHandler
    {
    public:
        Handler (Proxy& p, juce::AccessibilityActions actionsToUse, Interfaces interfacesToUse)
            : juce::AccessibilityHandler (p, p.role, std::move (actionsToUse), std::move (interfacesToUse)), proxy (p)
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            auto state = juce::AccessibilityHandler::getCurrentState();
            if (proxy.isOn)
            {
                state = state.withCheckable();
                if (proxy.isOn())
                    state = state.withChecked();
            }
            return state;
        }

    private:
        Proxy& proxy;
    };

    // Which actions and value exist is settled now: an onPress or getValue first set after this
    // needs a new handler to show up.
    juce::AccessibilityActions actions;
    if (onPress)
    {
        // Checks again because onPress may have been cleared since the handler was built.
        auto press = [this] {
            if (onPress)
                onPress();
        };
        actions.addAction (juce::AccessibilityActionType::press, press);
        if (isOn)
            actions.addAction (juce::AccessibilityActionType::toggle, press);
    }

    juce::AccessibilityHandler::Interfaces interfaces;
    if (getValue)
        interfaces = juce::AccessibilityHandler::Interfaces (std::unique_ptr<juce::AccessibilityValueInterface> (
            std::make_unique<Value> (*this)));

    return std::make_unique<Handler> (*this, std::move (actions), std::move (interfaces));
}
} // namespace sorvane::access
