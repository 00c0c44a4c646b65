#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
/** Makes label a caption: mouse-transparent, property "caption", text set quietly, centred-left, the skin's
    caption colour, mono 8.5 tracked 0.16 x letter spacing. Message thread. */
void styleCaption (juce::Label& label, const juce::String& text);

/** `styleCaption`, then property "heading" and the semibold sans at 10 tracked 0.15 x letter spacing, as every
    tracked text is. */
void styleHeading (juce::Label& label, const juce::String& text);

/** Property "captionSize" = height and the mono face at that height tracked 0.16 x letter spacing. */
void styleCaptionSize (juce::Label& label, float height);

/** Button colour = the skin's panel, text when off = its secondary text. */
void styleButton (juce::TextButton& button);

/** Combo-box background panel, text main text, outline edge, arrow secondary text. */
void styleComboBox (juce::ComboBox& box);

/** The skin's accent, brightened by 1.2 when its perceived brightness is below 0.5, for accents on screens. */
juce::Colour accentInk();

/** The observatory glyph centred on (x, y) of size s: dome, walls, base, feet and the slit in ink. */
void drawDish (juce::Graphics& g, float x, float y, float s, juce::Colour line, juce::Colour ink);

/** How far the observatory glyph reaches below its centre: 1.26 x s. */
float deckScale (float s);
} // namespace sorvane
