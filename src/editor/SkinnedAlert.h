#pragma once

#include "editor/TextFieldFocus.h"
#include "look/HaverinLookAndFeel.h"

#include <functional>

namespace sorvane
{
/** A dialog of the editor in the editor's own look: an AlertWindow that owns a `HaverinLookAndFeel` made from the
    current skin and set before anything is added, so the title, the message, the text fields and the buttons take
    the skin's colours and the embedded faces. Owning its look, it may outlive the editor. Message thread.

    The message is laid out by the dialog itself rather than by the framework, which neither breaks a word wider than
    the window (a long path ran past both edges) nor keeps more than 2,048 characters: its lines break at spaces and,
    inside a word too wide for a line, at any character, so every character shows inside the window. The window grows
    with the message as far as the screen lets it; a message taller than that scrolls. The window manager's close (and
    any other request to close the window) ends the dialog with 0, the result of the button Escape presses.

    A dialog that asks for text opens with the keyboard in its first field and the field's text selected, so that
    typing replaces it (TextFieldFocus); Tab goes through the fields, then the buttons. */
class SkinnedAlert : public juce::AlertWindow
{
public:
    /** over, when given, is the window the dialog is centred over (a file dialog asking a question). */
    SkinnedAlert (const juce::String& title, const juce::String& message, juce::Component* over = nullptr);
    ~SkinnedAlert() override;

    /** Shows a message with an "OK" button (Return and Escape press it) in a window of its own that deletes itself
        when dismissed; whenClosed, when given, runs then. Every message of the editor is shown through here, so all
        of them wear the skin and none carries the framework's icon. */
    static void show (const juce::String& title, const juce::String& message, std::function<void()> whenClosed = {});

    /** Asks a question with two buttons, yes (result 1, pressed by Return) and no (result 0, pressed by Escape and by
        the window's close), in a window of its own that deletes itself when answered; answered, when given, is then
        called with true for yes. Every question of the instrument is asked through here. Returns the window while it
        is open, so that whoever asked can take it away unanswered (answered is then called with false). */
    static juce::Component::SafePointer<SkinnedAlert> ask (const juce::String& title, const juce::String& message,
                                                           const juce::String& yes, const juce::String& no,
                                                           std::function<void (bool yes)> answered,
                                                           juce::Component* over = nullptr);

    /** The message as given. */
    const juce::String& messageText() const noexcept { return message; }
    /** The message's lines as laid out (empty for a dialog without a message). */
    const juce::StringArray& messageLines() const noexcept { return lines; }
    /** The part of the window that shows the message, in the window's coordinates (empty without a message), and the
        view inside it that scrolls when the message is taller than the window can be. */
    juce::Rectangle<int> messageArea() const;
    juce::Viewport& messageView() noexcept { return view; }
    /** The width the message's lines are laid out in. */
    float messageWidth() const noexcept { return lineWidth; }

    /** Lays the message out again for the fields and buttons added since, just before the window shows, and puts the
        keyboard into the first field. */
    void visibilityChanged() override;
    /** Up, Down, Page Up, Page Down, Home and End scroll a message that scrolls; keys typed before the first field
        had the keyboard go to it; Return and Escape go to the buttons. */
    bool keyPressed (const juce::KeyPress&) override;
    /** Places the message again when the framework moved the buttons. */
    void childBoundsChanged (juce::Component*) override;
    /** Keeps the buttons inside a window the system sized otherwise than it was asked, the message above them. */
    void resized() override;

private:
    class Spacer;
    class Text;

    /** Breaks the message into lines and sizes the room the window keeps for it. */
    void fitMessage();
    /** Places the view in the room kept for it, and the buttons below the fields. */
    void placeMessage();
    /** The height the framework gives the fields added (text fields, choices, progress bars), below the message. */
    int fieldsRoom() const;
    /** Centres the row of buttons and moves it up inside the window where it reaches past the bottom edge. */
    void keepButtonsInside();

    /** Set on the window before its base is filled; outlives the window's use of it (see the destructor). */
    std::unique_ptr<HaverinLookAndFeel> look;
    const juce::String message;
    juce::StringArray lines;
    float lineWidth = 0.0f;
    int textHeight = 0;
    /** Set while the message and the buttons are being placed, which moves the buttons. */
    bool placing = false;
    std::unique_ptr<Spacer> spacer;
    std::unique_ptr<Text> text;
    juce::Viewport view;
    /** The first text field's, while the dialog shows one. */
    std::unique_ptr<TextFieldFocus> fieldFocus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkinnedAlert)
};
} // namespace sorvane
