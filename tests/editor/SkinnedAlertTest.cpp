// The instrument's messages and questions: drawn in the skin with no icon, a long path read whole inside the window
// (the framework's layout ran a word wider than the window past both its edges, and kept no more than 2,048
// characters), a message taller than the screen scrolling above the buttons, and the window's close answering as the
// button Escape presses.

#include "editor/SkinnedAlert.h"
#include "look/Fonts.h"
#include "look/WrappedText.h"
#include "platform/Skin.h"
#include "support/ControlDriving.h"
#include "support/PumpUntil.h"

#include <gtest/gtest.h>

#include <optional>

namespace sorvane
{
namespace
{
using torvik::testing::ScopedSkin;

/** A path of about length characters, of folder names without spaces. */
juce::String alertPath (int length)
{
    juce::String path ("/home/someone");
    for (int i = 0; path.length() < length; ++i)
        path << "/folder-" << i << "-" << juce::String::repeatedString ("x", 150);
    return path + "/broken.state";
}

/** The topmost modal window, when it is a dialog. */
juce::AlertWindow* topAlert()
{
    return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
}

juce::TextButton* alertButton (juce::AlertWindow& alert, const juce::String& text)
{
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == text)
                return button;
    return nullptr;
}

class SkinnedAlerts : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (mirrow::theme::loadTypefaces()); }

    void TearDown() override
    {
        // Whatever a failed check left open goes, unanswered.
        while (auto* alert = topAlert())
        {
            alert->exitModalState (0);
            torvik::testing::pumpUntil ([alert] { return topAlert() != alert; });
        }
    }

    /** Shows a message and waits for its window. */
    static juce::AlertWindow* shown (const juce::String& title, const juce::String& message)
    {
        SkinnedAlert::show (title, message);
        torvik::testing::pumpUntil ([] { return topAlert() != nullptr && topAlert()->isShowing(); });
        return topAlert();
    }
};

TEST_F (SkinnedAlerts, ALongPathIsDrawnInsideTheWindowNotPastItsEdges)
{
    for (const auto* skin : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (skin);
        ScopedSkin scoped (skin);
        const auto& s = mirrow::skin::current();
        auto* alert = shown ("Error whilst loading",
                             "The state could not be loaded from " + alertPath (1600) + ". It is not a state this "
                                                                                         "instrument saved.");
        ASSERT_NE (alert, nullptr);

        // Inside the outline, a strip down each side, from below the title to above the button, holds nothing but the
        // window's ground: the message's lines stop short of both edges.
        const auto image = torvik::testing::snapshot (*alert);
        auto* ok = alertButton (*alert, "OK");
        ASSERT_NE (ok, nullptr);
        auto inked = 0;
        for (int y = 50; y < ok->getY() - 4; ++y)
            for (const auto x : { 4, 6, 8, 10, alert->getWidth() - 11, alert->getWidth() - 9, alert->getWidth() - 7,
                                  alert->getWidth() - 5 })
                if (torvik::testing::colourDistance (image.getPixelAt (x, y), s.base) > 40)
                    ++inked;
        EXPECT_EQ (inked, 0) << "the message's text reaches the window's edges";

        // The whole window is on the screen.
        const auto screen = juce::Desktop::getInstance().getDisplays().getDisplayForRect (alert->getScreenBounds());
        ASSERT_NE (screen, nullptr);
        EXPECT_TRUE (screen->userArea.contains (alert->getScreenBounds()));
        alert->exitModalState (0);
        torvik::testing::pumpUntil ([alert] { return topAlert() != alert; });
    }
}

TEST_F (SkinnedAlerts, EveryLineFitsTheWindowAndEveryCharacterIsShown)
{
    const auto path = alertPath (1600);
    const struct
    {
        const char* what;
        juce::String message;
        int fields;
    } cases[]{
        { "a path of 1,600 characters", "The state could not be loaded from " + path + ". Choose another one.", 0 },
        { "a message taller than the screen", juce::String::repeatedString (path + " ", 12), 0 },
        { "a message taller than the screen, with four fields", juce::String::repeatedString (path + " ", 12), 4 },
        { "a message of a few words", "It does not look like a TORVIK patch or bank.", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto alert = std::make_unique<SkinnedAlert> ("A message", c.message);
        for (int i = 0; i < c.fields; ++i)
            alert->addTextEditor ("field " + juce::String (i), "text", "Field");
        alert->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        alert->setVisible (true);

        // Every character is on a line, and every line fits the width it was laid out in, which fits the window.
        const auto font = alert->getLookAndFeel().getAlertWindowMessageFont();
        EXPECT_EQ (alert->messageLines().joinIntoString ("").removeCharacters (" "), c.message.removeCharacters (" "));
        for (const auto& line : alert->messageLines())
            EXPECT_LE (font.getStringWidthFloat (line), alert->messageWidth());
        const auto area = alert->messageArea();
        EXPECT_TRUE (alert->getLocalBounds().reduced (8, 0).contains (area)) << area.toString();
        EXPECT_GE ((float) alert->messageView().getViewWidth(),
                   mirrow::theme::widestLine (alert->messageLines(), font));

        // The window stays on the screen; what does not fit it scrolls, and the message stops above the fields and
        // the buttons.
        EXPECT_LE (alert->getHeight(), alert->getParentHeight());
        auto& view = alert->messageView();
        const auto textHeight = view.getViewedComponent()->getHeight();
        EXPECT_GE ((float) textHeight, font.getHeight() * (float) alert->messageLines().size());
        EXPECT_EQ (view.getVerticalScrollBar().isVisible(), textHeight > view.getViewHeight());
        if (c.message.length() > 10000)
        {
            // It scrolls with the keys and with the wheel over the text, as far as its last line.
            EXPECT_TRUE (view.getVerticalScrollBar().isVisible());
            static_cast<juce::Component*> (alert.get())->keyPressed (juce::KeyPress (juce::KeyPress::endKey));
            const auto bottom = textHeight - view.getViewHeight();
            EXPECT_TRUE (torvik::testing::pumpUntil ([&view, bottom] { return view.getViewPositionY() == bottom; }));
            static_cast<juce::Component*> (alert.get())->keyPressed (juce::KeyPress (juce::KeyPress::homeKey));
            EXPECT_TRUE (torvik::testing::pumpUntil ([&view] { return view.getViewPositionY() == 0; }));
            const auto inText = area.getCentre();
            auto* under = alert->getComponentAt (inText);
            ASSERT_NE (under, nullptr);
            EXPECT_EQ (under, view.getViewedComponent());
            juce::MouseWheelDetails wheel { 0.0f, -1.0f, false, false, false };
            const auto at = under->getLocalPoint (alert.get(), inText).toFloat();
            under->mouseWheelMove (torvik::testing::mouseAt (*under, at), wheel);
            EXPECT_TRUE (torvik::testing::pumpUntil ([&view] { return view.getViewPositionY() > 0; }));
        }
        for (auto* child : alert->getChildren())
            if (dynamic_cast<juce::TextButton*> (child) != nullptr
                || dynamic_cast<juce::TextEditor*> (child) != nullptr)
                EXPECT_LE (area.getBottom(), child->getY()) << child->getName();
        // The buttons lie inside the window, below the fields.
        auto* ok = alertButton (*alert, "OK");
        ASSERT_NE (ok, nullptr);
        EXPECT_LE (ok->getBottom(), alert->getHeight());
        for (auto* child : alert->getChildren())
            if (dynamic_cast<juce::TextEditor*> (child) != nullptr)
                EXPECT_LE (child->getBottom(), ok->getY()) << child->getName();
    }
}

// The framework places a dialog's parts for the size it asks the window system for, and only then. A question whose
// window the system sized otherwise (shorter, wider, narrower) kept its buttons and message where they were: below a
// shorter window's bottom edge they were cut off and the title showed alone. They stay inside whatever size the window
// is given, the message above the buttons.
TEST_F (SkinnedAlerts, AWindowSizedOtherwiseKeepsItsMessageAndButtonsInside)
{
    SkinnedAlert::ask ("Replace that file?",
                       "A file called Night.json is already in /home/someone/Documents. Replacing it writes over what "
                       "it holds now.",
                       "Replace", "Cancel", {});
    ASSERT_TRUE (torvik::testing::pumpUntil ([] { return topAlert() != nullptr && topAlert()->isShowing(); }));
    auto* alert = dynamic_cast<SkinnedAlert*> (topAlert());
    ASSERT_NE (alert, nullptr);
    const auto asked = alert->getBounds();
    const auto messageHeight = alert->messageArea().getHeight();

    const struct
    {
        const char* what;
        int width, height;
    } sizes[]{
        { "as asked", asked.getWidth(), asked.getHeight() },
        { "30 pixels shorter", asked.getWidth(), asked.getHeight() - 30 },
        { "wider and taller", asked.getWidth() + 160, asked.getHeight() + 90 },
        { "narrower and shorter", asked.getWidth() - 30, asked.getHeight() - 20 },
    };
    for (const auto& size : sizes)
    {
        SCOPED_TRACE (size.what);
        // What the window system's resize reaches the window as.
        alert->setSize (size.width, size.height);
        auto buttonsTop = alert->getHeight();
        for (const auto* text : { "Replace", "Cancel" })
        {
            auto* button = alertButton (*alert, text);
            ASSERT_NE (button, nullptr);
            EXPECT_TRUE (alert->getLocalBounds().contains (button->getBounds())) << text << " at "
                                                                                  << button->getBounds().toString();
            buttonsTop = std::min (buttonsTop, button->getY());
        }
        const auto area = alert->messageArea();
        EXPECT_GT (area.getHeight(), 0);
        EXPECT_LE (area.getBottom(), buttonsTop);
        EXPECT_LE (area.getHeight(), messageHeight);
        EXPECT_TRUE (alert->getLocalBounds().contains (area.withWidth (1))) << area.toString();
    }
}

TEST_F (SkinnedAlerts, QuestionsWearTheSkinWithNoIcon)
{
    for (const auto* skin : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (skin);
        ScopedSkin scoped (skin);
        const auto& s = mirrow::skin::current();
        SkinnedAlert::ask ("Replace that file?", "A file called a.json is already in /home/someone.", "Replace",
                           "Cancel", nullptr);
        ASSERT_TRUE (torvik::testing::pumpUntil ([] { return topAlert() != nullptr && topAlert()->isShowing(); }));
        auto& question = *topAlert();
        EXPECT_EQ (question.getAlertType(), juce::MessageBoxIconType::NoIcon);
        EXPECT_NE (dynamic_cast<HaverinLookAndFeel*> (&question.getLookAndFeel()), nullptr);
        EXPECT_NE (alertButton (question, "Replace"), nullptr);
        EXPECT_NE (alertButton (question, "Cancel"), nullptr);

        // Painted: the skin's ground, and no red of the framework's warning sign anywhere.
        const auto image = torvik::testing::snapshot (question);
        EXPECT_LE (torvik::testing::colourDistance (image.getPixelAt (question.getWidth() / 2, 4), s.base), 1);
        auto red = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getRed() > 150 && p.getGreen() < 110 && p.getBlue() < 110)
                    ++red;
        EXPECT_EQ (red, 0);
        question.exitModalState (0);
        torvik::testing::pumpUntil ([&question] { return topAlert() != &question; });
    }
}

TEST_F (SkinnedAlerts, TheWindowsCloseAnswersAsTheButtonEscapePresses)
{
    enum class Way
    {
        windowClose,
        escape,
        returnKey
    };
    const struct
    {
        const char* what;
        bool question;
        Way way;
        /** For a question, the answer expected: yes. */
        bool yes;
    } cases[]{
        { "a message closed by the window manager", false, Way::windowClose, false },
        { "a question closed by the window manager", true, Way::windowClose, false },
        { "a question answered with Escape", true, Way::escape, false },
        { "a question answered with Return", true, Way::returnKey, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::optional<bool> answer;
        if (c.question)
            SkinnedAlert::ask ("Replace that file?", "A file called a.json is already in /home/someone.", "Replace",
                               "Cancel", [&answer] (bool yes) { answer = yes; });
        else
            SkinnedAlert::show ("Could not read that file", "It does not look like a TORVIK patch or bank.",
                                [&answer] { answer = false; });
        ASSERT_TRUE (torvik::testing::pumpUntil ([] { return topAlert() != nullptr; }));
        auto* alert = topAlert();
        if (c.way == Way::windowClose)
            alert->getPeer()->handleUserClosingWindow(); // what the window manager's WM_DELETE_WINDOW reaches
        else
        {
            const auto key = c.way == Way::escape ? juce::KeyPress::escapeKey : juce::KeyPress::returnKey;
            static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (key));
        }
        ASSERT_TRUE (torvik::testing::pumpUntil ([&answer] { return answer.has_value(); }));
        EXPECT_EQ (*answer, c.yes);
        EXPECT_TRUE (torvik::testing::pumpUntil ([alert] { return topAlert() != alert; }));
    }
}
} // namespace
} // namespace sorvane
