#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace sorvane
{
/** The search box in the patch browser's header: a rounded box with a magnifier and the placeholder
    "SEARCH ALL PATCHES", holding a borderless single-line text editor that does the typing. The browser positions
    it, reads its text and sets its text-changed, return and escape callbacks. The field keeps the editor's colours
    in step with the current skin when it paints.

    The editor exists only while the browser shows (`keepEditor`): every framework text editor makes the framework
    ask the display server for the pointer's place ten times a second for as long as it lives, on every page. The
    text and the callbacks outlive it. Message thread. */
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

    /** Called when the text changes, on Return and on Escape, as the editor's own callbacks are. */
    std::function<void()> onTextChange, onReturnKey, onEscapeKey;

    /** The editor that does the typing, made if it does not exist. */
    juce::TextEditor& editor();
    /** Whether the editor exists now. */
    bool hasEditor() const noexcept { return textEditor != nullptr; }
    /** The editor's text, or the text it held when it was let go. */
    juce::String text() const;
    /** Sets the text without a change callback, in the editor or in what is kept for it. */
    void setText (const juce::String& newText);
    /** Makes the editor (true) or lets it go, keeping its text (false). */
    void keepEditor (bool kept);

    /** Whether the keyboard focus is in the editor (or anything inside it). */
    bool isFocused() const;

    void resized() override;
    void paint (juce::Graphics&) override;
    void focusOfChildComponentChanged (FocusChangeType) override;

private:
    void followSkin();

    std::unique_ptr<juce::TextEditor> textEditor;
    juce::String keptText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchSearchField)
};
} // namespace sorvane
