#pragma once

#include "look/WindowLookAndFeel.h"
#include "platform/Skin.h"

#include <functional>

namespace sorvane
{
/** Keeps a window around the editor (the Standalone's window, a dialog of its own) in the current skin: the window is
    drawn in a `WindowLookAndFeel` of its own, on the skin's base colour, and each skin change sets both afresh and
    repaints the window and every window open in its look (the menus it was given to). Made after the window and
    gone before it: the window is given back the default look as this goes. Message thread. */
class WindowSkin : private mirrow::skin::Listener
{
public:
    explicit WindowSkin (juce::ResizableWindow& window);
    ~WindowSkin() override;

    /** The look the window is drawn in; the menus the window opens take it (`juce::PopupMenu::setLookAndFeel`). */
    WindowLookAndFeel& look() noexcept { return lookAndFeel; }

    /** Called after each skin change, once the window and its menus are repainted: a window whose controls keep
        colours copied from their look (choice boxes do) sends them a look-and-feel change here. */
    std::function<void()> onSkinChanged;

private:
    void skinChanged() override;
    /** The windows on the desktop, other than this one, drawn in this look. */
    juce::Array<juce::Component*> otherWindowsInLook() const;

    juce::ResizableWindow& window;
    WindowLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowSkin)
};
} // namespace sorvane
