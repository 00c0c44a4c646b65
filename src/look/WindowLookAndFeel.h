#pragma once

#include "look/HaverinLookAndFeel.h"

namespace sorvane
{
/** The look of the windows around the editor: a window's own title bar and its buttons, the menus it opens and the
    framework's controls in its dialogs (labels, choice boxes, lists of devices with their ticks, buttons, toggles, the
    level meter), all in the current skin's colours and the embedded faces. Its colours are set from the skin at
    construction and by each `applySkin`; what it draws itself reads the skin as it draws. Message thread. */
class WindowLookAndFeel : public HaverinLookAndFeel
{
public:
    WindowLookAndFeel();

    /** Sets every colour of the look from the current skin: the framework's colour scheme (windows, labels, toggles,
        scroll bars), then the menus' and dialogs' colours, then those that differ from both: the lists, which are
        dark screens in either skin, and the choice boxes, whose text reads on their screen. Call after a skin
        change; the components drawn in the look then want repainting. */
    void applySkin();

    /** The title bar in the window's background colour (the skin's base for the windows that follow it), with the
        title in the skin's text colour and the embedded sans, and a line along its foot in the skin's edge colour. */
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int width, int height, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    /** Close, minimise and maximise buttons whose marks are drawn in the title's colour, on the highlight colour while
        the pointer is over them. */
    juce::Button* createDocumentWindowButton (int buttonType) override;

    /** Text buttons on the panel colour inside an outline that stands out from the window (the accent's while the
        pointer is over them), on the highlight colour while held down. */
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted,
                               bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    /** Choice boxes as the editor draws them (a screen with its arrow), outlined in the look's outline colour so that
        they stand out from the window in either skin. */
    void drawComboBox (juce::Graphics&, int width, int height, bool down, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;

    /** A toggle's box and tick; in a list (a dark screen) in the screen's inks, elsewhere in the toggle's colours. */
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool enabled, bool highlighted, bool down) override;

    /** The input level as a row of blocks on a screen: lit in the accent that reads on a screen, the last in the
        skin's hazard colour. */
    void drawLevelMeter (juce::Graphics&, int width, int height, float level) override;

    /** Labels in the embedded sans, at the height they ask for. */
    juce::Font getLabelFont (juce::Label&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowLookAndFeel)
};
} // namespace sorvane
