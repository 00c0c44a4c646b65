/*
 * Gives the editor's controls names and states that a screen reader can speak. setUpAccess sets
 * fixed titles, copies hover hints into empty descriptions, then walks the component tree to title
 * controls that still have none; the order matters, because the later steps fill only what is
 * still empty. Proxy components then stand in for the mixer's arms and for the views' toggles, and
 * read their state from the processor whenever they are asked. unnamedControlsForCheck walks the
 * same tree and reports the interactive controls left without a name.
 */
#include "editor/SorvaneContent.h"

#include "plugin/SorvaneProcessor.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace sorvane
{
namespace
{
/** Visits a component's descendants depth-first, each before its children. */
void visitDescendants (const juce::Component& parent, const std::function<void (juce::Component&)>& visit)
{
    for (auto* child : parent.getChildren())
    {
        // The loop runs over the parent's live child list, so a visitor must not add, remove or
        // reorder children.
        visit (*child);
        visitDescendants (*child, visit);
    }
}

/** A short title made from a hover text: its first phrase, when that is short enough to speak as a name. */
juce::String titleFromDescription (const juce::String& description)
{
    auto text = description;
    // Each cut works on the text the previous one left, so the earliest stop wins whatever its
    // kind: "Glide: slow. Hold" becomes "Glide: slow", then "Glide".
    for (auto* stop : { ".", ":", " - " })
        if (text.contains (stop))
            text = text.upToFirstOccurrenceOf (stop, false, false);
    text = text.trim();
    // Forty characters still pass; a longer text gives an empty string, on which setUpAccess falls
    // back to the component's name.
    return text.length() > 40 ? juce::String() : text;
}

/** The platform's name of a component's class, for a component that has no name of its own. */
juce::String typeName (const juce::Component& component)
{
    const auto* raw = typeid (component).name();
    int status = 0;
    // Given no buffer, __cxa_demangle allocates its result with malloc. The String copies the text
    // before it is freed, and free accepts the null that a failure returns.
    auto* readable = abi::__cxa_demangle (raw, nullptr, nullptr, &status);
    const auto name = juce::String (status == 0 && readable != nullptr ? readable : raw);
    std::free (readable);
    return name;
}

juce::String nameOrType (const juce::Component& component)
{
    return component.getName().isNotEmpty() ? component.getName() : typeName (component);
}

// The roles for which unnamedControlsForCheck demands a title; a component with another role
// passes unreported.
bool isInteractiveRole (juce::AccessibilityRole role)
{
    using Role = juce::AccessibilityRole;
    return role == Role::button || role == Role::toggleButton || role == Role::radioButton || role == Role::comboBox
           || role == Role::slider || role == Role::editableText;
}

/** Sets a proxy's title, press and fill-parent flag and adds it, visible, to its parent. */
void placeProxy (access::Proxy& proxy, const juce::String& title, juce::Component& parent, std::function<void()> press)
{
    proxy.setTitle (title);
    proxy.onPress = std::move (press);
    proxy.followParent = true;
    parent.addAndMakeVisible (proxy);
}
} // namespace

// Reads the children, the hint map and the mixer's arms as they are at the time of the call, so
// they must be in place before it; a control added later gets no title from here.
void SorvaneContent::setUpAccess()
{
    // Knobs are announced by their captions (a caption showing a controller suffix keeps it).
    for (auto* knob : learnableControls)
        if (knob->slider.getTitle().isEmpty())
            knob->slider.setTitle (knob->caption.getText().isNotEmpty() ? knob->caption.getText() : knob->name);

    // Controls whose hover text would make a poor name.
    waveSelector.setTitle ("Wave");
    intervalSelector.setTitle ("Octave");
    bendRangeSelector.setTitle ("Bend");
    weekChooser.box.setTitle ("Sky week");
    weekChooser.menu.setTitle ("Sky week");
    skyChooser.titleButton.setTitle ("Sky week");
    skyChooser.gravitySlider.setTitle ("Gravity");
    slideList.box.setTitle ("Slide moves");
    bendList.box.setTitle ("Note bend range");
    pressureList.box.setTitle ("Aftertouch moves");
    wheelList.box.setTitle ("Modwheel moves");
    controllerList.box.setTitle ("Controller");
    patchList.setTitle ("Patch");
    temperPick.nameButton.setTitle ("Tuning");
    temperPick.prevRoot.setTitle ("Root down");
    temperPick.nextRoot.setTitle ("Root up");

    // Clicking the RETROGRADE knob flips the solo; the toggle itself is never on screen.
    retrogradeSolo.setAccessible (false);

    // The keyboard's octave scroll buttons: down first, then up.
    bool firstOctaveButton = true;
    // The two scroll buttons are told apart only by their order among the keyboard's children,
    // where the first button found is taken as the one that scrolls down.
    for (auto* child : keyboard.getChildren())
        if (dynamic_cast<juce::Button*> (child) != nullptr)
        {
            child->setTitle (firstOctaveButton ? "Keys down an octave" : "Keys up an octave");
            firstOctaveButton = false;
        }

    // Has to come before the sweep below, which makes titles out of descriptions. A description
    // that a control already has is kept.
    for (const auto& [control, hint] : hintMap)
        if (control->getDescription().isEmpty())
            control->setDescription (hint);

    visitDescendants (*this, [] (juce::Component& c)
    {
        if (c.getTitle().isNotEmpty())
            return;

        if (auto* text = dynamic_cast<juce::TextButton*> (&c))
        {
            if (text->getButtonText() == "<")
                c.setTitle ("Previous");
            else if (text->getButtonText() == ">")
                c.setTitle ("Next");
        }

        const auto interactive = dynamic_cast<juce::ComboBox*> (&c) != nullptr
                                 || dynamic_cast<juce::Slider*> (&c) != nullptr
                                 || dynamic_cast<juce::Button*> (&c) != nullptr;
        // The title is tested again because the arrow branch may just have set it.
        if (c.getTitle().isEmpty() && interactive)
        {
            auto title = titleFromDescription (c.getDescription());
            if (title.isEmpty())
                title = c.getName();
            if (title.isNotEmpty())
                c.setTitle (title);
        }
    });

    // The mixer's arms, as level sliders.
    for (size_t j = 0; j < armProxies.size(); ++j)
    {
        // The callbacks below hold the parameter's ID by value and look it up at each call. An ID
        // the tree does not have reads as 0 with an empty text, and writes to it are ignored.
        auto& proxy = armProxies[j];
        const auto& arm = radialMixer.arms[j];
        proxy.role = juce::AccessibilityRole::slider;
        proxy.setTitle (arm.label.isNotEmpty() ? arm.label : "Source " + juce::String ((int) j + 1));
        const auto id = arm.paramID;
        proxy.getValue = [this, id]
        {
            auto* p = processor.parameters.getParameter (id);
            return p != nullptr ? (double) p->getValue() : 0.0;
        };
        proxy.setValue = [this, id] (double value)
        {
            if (auto* p = processor.parameters.getParameter (id))
            {
                // Each write is a complete gesture for the host. The value is normalised, 0 to 1,
                // on the same scale that getValue above returns.
                p->beginChangeGesture();
                p->setValueNotifyingHost ((float) value);
                p->endChangeGesture();
            }
        };
        proxy.valueText = [this, id]
        {
            auto* p = processor.parameters.getParameter (id);
            return p != nullptr ? p->getCurrentValueAsText() : juce::String();
        };
        proxy.followParent = true;
        radialMixer.addAndMakeVisible (proxy);
    }

    placeProxy (mixerFocusProxy, "Bring the mixer forward", radialMixer,
                [this] { setMixerFocus (! processor.mixerFocus.load(), true); });
    mixerFocusProxy.isOn = [this] { return processor.mixerFocus.load(); };

    placeProxy (scopeProxy, "Scope", radialMixer, [this]
    {
        // The flag is a plain atomic in the processor that notifies nobody, so the mixer is
        // repainted here by hand.
        processor.scopeOn.store (! processor.scopeOn.load());
        radialMixer.repaint();
    });
    scopeProxy.isOn = [this] { return processor.scopeOn.load(); };

    // Quads count from 1 because 0 stands for no focus, while the proxies count from 0: quad 3
    // uses panelProxies[2], and pressing it sends 3, or 0 when quad 3 already has the focus.
    for (int quad = 1; quad <= sourceCount; ++quad)
    {
        auto& proxy = panelProxies[(size_t) quad - 1];
        auto& panel = groupFrame (quad);
        placeProxy (proxy, "Bring " + panel.caption + " forward", panel,
                    [this, quad] { setQuadFocus (processor.quadFocus.load() == quad ? 0 : quad, true); });
        proxy.isOn = [this, quad] { return processor.quadFocus.load() == quad; };
    }

    placeProxy (skyChooserProxy, "Choose your sky", orbitView,
                [this] { setSkyChooserOpen (! processor.skyChooserOpen.load()); });
    skyChooserProxy.isOn = [this] { return processor.skyChooserOpen.load(); };

    placeProxy (ringFlipProxy, "Week order: reverse and randomise", weekRing,
                [this] { flipWeekRing (! processor.ringFlipped.load()); });
    ringFlipProxy.isOn = [this] { return processor.ringFlipped.load(); };

    placeProxy (discFlipProxy, "Temperament", bendDisc, [this] { flipBendDisc (! processor.discFlipped.load()); });
    discFlipProxy.isOn = [this] { return processor.discFlipped.load(); };

    // Drops any handler created before the roles and callbacks above were set, so that the next
    // query builds a new one. The list is written out by hand: a new proxy has to be added to it.
    for (auto* proxy : { &armProxies[0], &armProxies[1], &armProxies[2], &armProxies[3], &panelProxies[0],
                         &panelProxies[1], &panelProxies[2], &panelProxies[3], &mixerFocusProxy, &scopeProxy,
                         &skyChooserProxy, &ringFlipProxy, &discFlipProxy })
        proxy->invalidateAccessibilityHandler();
}

juce::StringArray SorvaneContent::unnamedControlsForCheck() const
{
    juce::StringArray lines;
    visitDescendants (*this, [&lines] (juce::Component& c)
    {
        if (! c.isAccessible())
            return;
        // JUCE gives a handler only to a component inside a window, so the content must be on the
        // desktop for this check to find anything. The handler's title is tested rather than the
        // component's, since a handler can supply its own, as a button's does from its text.
        auto* handler = c.getAccessibilityHandler();
        if (handler == nullptr || ! isInteractiveRole (handler->getRole()) || handler->getTitle().trim().isNotEmpty())
            return;

        auto line = nameOrType (c);
        if (auto* button = dynamic_cast<juce::Button*> (&c))
            line << " [" << button->getButtonText() << "]";
        if (auto* parent = c.getParentComponent())
            line << " in " << nameOrType (*parent);
        line << " at " << c.getBounds().toString();
        lines.add (line);
    });
    return lines;
}
} // namespace sorvane
