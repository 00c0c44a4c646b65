#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace torvik::testing
{
/** One entry of a popup menu as a test reads it. */
struct MenuEntry
{
    int id = 0;
    juce::String text;
    bool ticked = false, enabled = false, header = false, separator = false;
};

/** The entries of a menu, top to bottom, sub-menus not entered. */
inline std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({ item.itemID, item.text, item.isTicked, item.isEnabled, item.isSectionHeader,
                             item.isSeparator });
    }
    return entries;
}

/** The selectable entries only (no headers or separators). */
inline std::vector<MenuEntry> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> items;
    for (const auto& e : entriesOf (menu))
        if (! e.header && ! e.separator)
            items.push_back (e);
    return items;
}

/** The IDs of the ticked items. */
inline std::vector<int> tickedIds (const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (const auto& e : itemsOf (menu))
        if (e.ticked)
            ids.push_back (e.id);
    return ids;
}
} // namespace torvik::testing
