#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirrow::skin
{
/** The in-house look-and-feel: buttons, text editors, popup menus, combo boxes and rotary knobs drawn from the
    current skin at paint time. Controls tune it through component properties: "bare", "onScreen", "tab", "active",
    "fontSize", "ink", "capRadius", "collarRadius", "arcRadius". Holds no state. Message thread. */
class ConsoleLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ConsoleLookAndFeel();

    /** Sets the popup-menu colours from the current skin, and those of the dialogs drawn in this look (their
        window, text and text fields); call again after every skin change. */
    void applyMenuColours();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted,
                               bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    /** Menu items in the embedded sans. */
    juce::Font getPopupMenuFont() override;
    /** Section headers of menus in the embedded semibold sans, tracked by the skin. */
    juce::Font getPopupMenuHeaderFont();
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;

    /** Dialogs: title, message and field labels in the embedded sans. */
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    int getAlertWindowButtonHeight() override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool down, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position, float startAngle,
                           float endAngle, juce::Slider&) override;

    /** The body rectangle of a component of that size: (0.8, 0.8, w - 1.6, h - 1.6), sizes not below 0. */
    static juce::Rectangle<float> body (int width, int height);

    /** The colour a slider's arcs and value lines use: its own rotary-fill colour when set and not transparent,
        else the skin's accent. */
    static juce::Colour fillColour (const juce::Slider& slider);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConsoleLookAndFeel)
};
} // namespace mirrow::skin
