#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{
/** Moves a key listener from the component it listens to (`listened`, none when null) to `to` (none when null), and
    remembers `to` there; nothing when it listens to `to` already. Message thread. */
void moveKeyListener (juce::KeyListener& listener, juce::Component::SafePointer<juce::Component>& listened,
                      juce::Component* to);

/** Hears every key pressed in the window around one component (the editor's content) before whatever there holds the
    keyboard focus, and takes the keys a handler wants: a text field, a knob, an overlay or the window itself. The
    framework hands a key to the focused component's key listeners first, then to the component, then up through its
    parents; this is a listener of the component that has the keys, moved with the focus, so no control can use a key
    the handler takes, and every control keeps the keys the handler lets pass.

    The focus is followed when the desktop tells of a change, which it does from the message queue, and at once after
    every press inside home (where a click gives a control the keys) and whenever `follow` is called: a key the window
    system sends right behind a click finds the preview listening to what the click focused. Message thread. */
class KeyPreview final : private juce::FocusChangeListener, private juce::KeyListener, private juce::MouseListener
{
public:
    /** `wants` is asked about each key and returns true when it took it. */
    KeyPreview (juce::Component& home, std::function<bool (const juce::KeyPress&)> wants);
    ~KeyPreview() override;

    /** Listens to the component that gets the window's keys now: the focused one when it lies in home's window,
        otherwise the window itself (where the framework sends keys when nothing of it has the focus). */
    void follow();

    /** The component listened to now (null while home is in no window). */
    juce::Component* listening() const noexcept { return heard.getComponent(); }

private:
    void globalFocusChanged (juce::Component*) override { follow(); }
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
    void mouseDown (const juce::MouseEvent&) override { follow(); }

    juce::Component& home;
    std::function<bool (const juce::KeyPress&)> wants;
    juce::Component::SafePointer<juce::Component> heard;

    JUCE_DECLARE_NON_COPYABLE (KeyPreview)
};
} // namespace sorvane
