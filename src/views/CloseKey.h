#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
/** Whether a key press closes an overlay or a flipped view: Escape without shift, control or alt. */
inline bool isCloseKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() &&
           ! mods.isAltDown();
}
} // namespace sorvane
