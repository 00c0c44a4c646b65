#pragma once

#include <juce_core/juce_core.h>

namespace sorvane
{
/** One patch as the patch browser shows it; the editor fills these from its patch list. */
struct PatchItem
{
    /** The patch id: 1 to 1000 a factory patch (id - 1 is the factory index), 1001 to 100000 a user preset, above
        100000 a pack preset. */
    int id = 0;
    /** The text shown in the cell and searched. */
    juce::String name;
    /** The favourites key; empty when the patch cannot be starred. */
    juce::String starKey;
    /** The title of the patch's group: "FACTORY", "FACTORY " and the bank number, "YOUR PATCHES", a pack's label. */
    juce::String group;
    /** The two-letter category code of a factory patch ("PD", "KY", ...); empty for the others. */
    juce::String category;
};

/** The factory category codes in display order: PD, KY, LD, BS, BR, OR, SO. Built once; message thread. */
const juce::StringArray& categoryCodes();

/** The display name of a category code ("PD" gives "PADS"); any other code is its own name. */
juce::String categoryName (const juce::String& code);
} // namespace sorvane
