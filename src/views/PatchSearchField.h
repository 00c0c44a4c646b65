#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
/** The search box in the patch browser's header: a rounded box with a magnifier and the placeholder
    "SEARCH ALL PATCHES", holding a borderless single-line text editor that does the typing. The browser positions
    it, reads the editor's text and installs the editor's text-changed, return and escape callbacks. The field keeps
    the editor's colours in step with the current skin when it paints. Message thread. */
class PatchSearchField : public juce::Component
{
public:
    /** A look-and-feel that leaves the editor's background and outline undrawn: the field paints the box. */
    class Clear : public juce::LookAndFeel_V4
    {
    public:
        void fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&) override {}
        void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    };

    PatchSearchField();
    ~PatchSearchField() override;

    Clear clear;
    juce::TextEditor editor;

    /** Whether the keyboard focus is in the editor (or anything inside it). */
    bool isFocused() const;

    void resized() override;
    void paint (juce::Graphics&) override;
    void focusOfChildComponentChanged (FocusChangeType) override;

private:
    void followSkin();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchSearchField)
};
} // namespace sorvane
