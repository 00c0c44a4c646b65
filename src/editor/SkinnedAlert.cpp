#include "editor/SkinnedAlert.h"

#include "look/WrappedText.h"
#include "platform/Skin.h"

namespace sorvane
{
namespace
{
/** The framework's measures of an alert window (juce::AlertWindow::updateLayout), which the message's room follows:
    the space above the title, the title's own row, the gaps around each added part, the room for a field with its
    label, and the margin either side of the text. */
constexpr int alertTop = 16, alertTitleRow = 24, alertGap = 10, alertButtonGap = 20, alertFieldRoom = 50,
              alertTextMargin = 20;
/** The framework makes the window at least this much wider than an added part (100 / 80). */
constexpr float alertPartWidening = 1.25f;
/** The framework keeps the window at most this share of the screen's width, and this far above its bottom. */
constexpr float alertWidthShare = 0.7f;
constexpr int alertScreenMargin = 50;
/** Room kept between the message and the buttons. */
constexpr int messageButtonGap = 8;
/** The framework's gap between two buttons of the row (juce::AlertWindow::updateLayout), and the room kept below the
    row. */
constexpr int buttonSpacing = 16, buttonFoot = 4;
} // namespace

/** The room the window keeps for the message among its parts: invisible; where the framework places it, the message
    is placed. */
class SkinnedAlert::Spacer : public juce::Component
{
public:
    explicit Spacer (SkinnedAlert& owner) : alert (owner) { setInterceptsMouseClicks (false, false); }

    void moved() override { alert.placeMessage(); }
    void resized() override { alert.placeMessage(); }

private:
    SkinnedAlert& alert;
};

/** The message's lines, each centred, in the window's text colour and message font. */
class SkinnedAlert::Text : public juce::Component
{
public:
    // It keeps the pointer (unlike the spacer), so that the wheel over the message reaches the view around it, which
    // scrolls; its title is the message, read out by a screen reader.
    explicit Text (SkinnedAlert& owner) : alert (owner) { setTitle (owner.message); }

    void paint (juce::Graphics& g) override
    {
        const auto font = getLookAndFeel().getAlertWindowMessageFont();
        g.setColour (alert.findColour (juce::AlertWindow::textColourId));
        auto baseline = font.getAscent();
        for (const auto& line : alert.lines)
        {
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (font, line, ((float) getWidth() - font.getStringWidthFloat (line)) * 0.5f, baseline);
            glyphs.draw (g);
            baseline += font.getHeight();
        }
    }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
    }

private:
    SkinnedAlert& alert;
};

SkinnedAlert::SkinnedAlert (const juce::String& title, const juce::String& messageText, juce::Component* over)
    : juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon, over),
      look (std::make_unique<HaverinLookAndFeel>()),
      message (messageText)
{
    setLookAndFeel (look.get());
    if (message.isEmpty())
        return;

    setDescription (title + ". " + message);
    spacer = std::make_unique<Spacer> (*this);
    text = std::make_unique<Text> (*this);
    view.setViewedComponent (text.get(), false);
    view.setScrollBarsShown (true, false);
    view.setWantsKeyboardFocus (false);
    const auto& s = mirrow::skin::current();
    view.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, s.textDim);
    view.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, s.panel);
    addAndMakeVisible (view);
    fitMessage();
    addCustomComponent (spacer.get());
}

SkinnedAlert::~SkinnedAlert()
{
    // The framework's list of parts lets go of the spacer, and the window of its look, before either is destroyed.
    if (spacer != nullptr)
        for (int i = getNumCustomComponents(); --i >= 0;)
            if (getCustomComponent (i) == spacer.get())
                removeCustomComponent (i);
    setLookAndFeel (nullptr);
}

juce::Rectangle<int> SkinnedAlert::messageArea() const
{
    return spacer != nullptr ? view.getBounds() : juce::Rectangle<int>();
}

void SkinnedAlert::fitMessage()
{
    if (spacer == nullptr)
        return;

    const auto font = getLookAndFeel().getAlertWindowMessageFont();
    const auto screenWidth = (float) getParentWidth(), screenHeight = (float) getParentHeight();
    const auto scrollBar = (float) view.getScrollBarThickness();

    // As wide as the framework would make the text, and never wider than the window it allows on this screen.
    auto longest = 0.0f;
    for (const auto& paragraph : juce::StringArray::fromLines (message))
        longest += font.getStringWidthFloat (paragraph);
    const auto widest = std::min (300.0f + 2.0f * std::sqrt (font.getHeight() * longest),
                                  alertWidthShare * screenWidth)
                        - 2.0f * alertTextMargin;
    const auto limit =
        std::max (40.0f, std::min (widest, alertWidthShare * screenWidth - 2.0f * alertTextMargin - scrollBar));
    lineWidth = mirrow::theme::balancedWidth (message, font, limit);
    lines = mirrow::theme::wrapLines (message, font, lineWidth);
    const auto lineHeight = font.getHeight();
    textHeight = (int) std::ceil (lineHeight * (float) lines.size()) + 2;
    const auto textWidth = (int) std::ceil (mirrow::theme::widestLine (lines, font)) + 2;

    // The rest of the window: the title, the fields and the buttons added so far.
    const auto titleFont = getLookAndFeel().getAlertWindowTitleFont();
    const auto titleLines =
        mirrow::theme::wrapLines (getName(), titleFont, alertWidthShare * screenWidth - 2.0f * alertTextMargin).size();
    auto rest = alertTop + alertTitleRow + (int) std::ceil (titleFont.getHeight() * (float) titleLines) + alertGap
                + fieldsRoom();
    if (getNumButtons() > 0)
        rest += alertButtonGap + getLookAndFeel().getAlertWindowButtonHeight();

    const auto tallest = std::max (3 * (int) lineHeight, (int) screenHeight - alertScreenMargin - rest);

    text->setSize (textWidth, textHeight);
    spacer->setSize ((int) std::ceil (((float) textWidth + scrollBar + 2.0f * alertTextMargin) / alertPartWidening),
                     std::min (textHeight, tallest));
    placeMessage();
}

int SkinnedAlert::fieldsRoom() const
{
    auto room = 0;
    for (auto* child : getChildren())
        if (dynamic_cast<juce::TextEditor*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr
            || dynamic_cast<juce::ProgressBar*> (child) != nullptr)
            room += alertFieldRoom;
    return room;
}

void SkinnedAlert::childBoundsChanged (juce::Component* child)
{
    // The framework places the buttons before the parts, and moves the room only when its place changes.
    if (dynamic_cast<juce::TextButton*> (child) != nullptr)
        placeMessage();
    AlertWindow::childBoundsChanged (child);
}

void SkinnedAlert::resized()
{
    AlertWindow::resized();
    keepButtonsInside();
}

void SkinnedAlert::keepButtonsInside()
{
    // The framework places the parts only as they are added, for the size it then asks the window system for. A window
    // given another size (a window manager's own idea of a dialog's size, or size hints it read before the last ones)
    // kept them where they were: the buttons and the message stayed below a shorter window's bottom edge and only the
    // title showed. The row is centred and kept inside; the message is then placed above it, scrolling.
    juce::Array<juce::Component*> row;
    auto rowWidth = -buttonSpacing;
    for (auto* child : getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
        {
            row.add (child);
            rowWidth += child->getWidth() + buttonSpacing;
        }
    if (row.isEmpty() || placing)
        return;
    std::sort (row.begin(), row.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });

    {
        const juce::ScopedValueSetter<bool> busy (placing, true);
        auto x = (getWidth() - rowWidth) / 2;
        for (auto* button : row)
        {
            const auto lowest = std::max (0, getHeight() - button->getHeight() - buttonFoot);
            button->setTopLeftPosition (x, std::min (button->getY(), lowest));
            x += button->getWidth() + buttonSpacing;
        }
    }
    placeMessage();
}

void SkinnedAlert::placeMessage()
{
    if (spacer == nullptr || text == nullptr || placing)
        return;
    const juce::ScopedValueSetter<bool> busy (placing, true);

    // The framework sets the buttons a twentieth of the window's height above its bottom edge, which in a window as
    // tall as a long message makes is over the fields below the message: they go down below the fields instead,
    // inside the window.
    const auto partsBottom = spacer->getBottom() + fieldsRoom();
    for (auto* child : getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr && child->getY() < partsBottom + messageButtonGap)
            child->setTopLeftPosition (child->getX(), std::max (child->getY(),
                                                                std::min (partsBottom + messageButtonGap,
                                                                          getHeight() - child->getHeight() - 4)));

    // From where the framework placed the room down to its end, or to the buttons where they still reach into it.
    auto bottom = spacer->getBottom();
    for (auto* child : getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr && child->getY() > spacer->getY())
            bottom = std::min (bottom, child->getY() - messageButtonGap);
    const auto height = std::max (0, std::min (textHeight, bottom - spacer->getY()));
    const auto scrolls = height < textHeight;
    const auto width = text->getWidth() + (scrolls ? view.getScrollBarThickness() : 0);
    view.setBounds ((getWidth() - width) / 2, spacer->getY(), width, height);
}

bool SkinnedAlert::keyPressed (const juce::KeyPress& key)
{
    // The arrows and page keys scroll a message taller than the window; what is typed before the field had the
    // keyboard goes into it; the buttons' keys answer as ever.
    if (auto& bar = view.getVerticalScrollBar(); spacer != nullptr && bar.isVisible() && bar.keyPressed (key))
        return true;
    if (fieldFocus != nullptr && fieldFocus->passKey (key))
        return true;
    return AlertWindow::keyPressed (key);
}

void SkinnedAlert::visibilityChanged()
{
    if (isVisible() && spacer != nullptr)
    {
        fitMessage();
        // The framework lays the window out again around the message's room, keeping its centre.
        AlertWindow::lookAndFeelChanged();
    }
    AlertWindow::visibilityChanged();

    if (! isVisible())
    {
        fieldFocus.reset();
        return;
    }

    // The framework's buttons come first in the keyboard's order, so its focus went to the first button: the fields
    // take the same place, and being above the buttons come before them. The first field takes the keyboard.
    juce::TextEditor* first = nullptr;
    for (auto* child : getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
        {
            field->setExplicitFocusOrder (1);
            if (first == nullptr || field->getY() < first->getY())
                first = field;
        }
    if (first == nullptr)
        return;
    fieldFocus = std::make_unique<TextFieldFocus> (*first);
    fieldFocus->start();
}

void SkinnedAlert::show (const juce::String& title, const juce::String& message, std::function<void()> whenClosed)
{
    auto* alert = new SkinnedAlert (title, message);
    alert->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
    alert->enterModalState (
        true,
        whenClosed == nullptr ? nullptr : juce::ModalCallbackFunction::create ([whenClosed] (int) { whenClosed(); }),
        true);
}

juce::Component::SafePointer<SkinnedAlert> SkinnedAlert::ask (const juce::String& title, const juce::String& message,
                                                               const juce::String& yes, const juce::String& no,
                                                               std::function<void (bool yes)> answered,
                                                               juce::Component* over)
{
    auto* alert = new SkinnedAlert (title, message, over);
    alert->addButton (yes, 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton (no, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    alert->enterModalState (true,
                            answered == nullptr ? nullptr
                                                : juce::ModalCallbackFunction::create (
                                                    [answered = std::move (answered)] (int result)
                                                    { answered (result == 1); }),
                            true);
    return alert;
}
} // namespace sorvane
