// Where the editor's menus open and how they are drawn: each at the control that opened it, in the content's
// look-and-feel and at the content's scale, as the patch list's own drop-down is.

#include "EditorFixture.h"
#include "support/OpenMenu.h"

#include <functional>

namespace torvik::testing
{
namespace
{
using Content = sorvane::SorvaneContent;

/** The gap in pixels between two rectangles, 0 when they touch or overlap. */
int gapBetween (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    // At most one of the two differences on an axis is positive, and the 0 stands in when neither
    // is: spans 0..10 and 14..20 give max (0, 0 - 20, 14 - 10) = 4.
    const auto dx = std::max ({ 0, a.getX() - b.getRight(), b.getX() - a.getRight() });
    const auto dy = std::max ({ 0, a.getY() - b.getBottom(), b.getY() - a.getBottom() });
    // The larger of the two axis gaps, not the diagonal: dx 3 and dy 4 give 4, so a limit on the
    // result bounds both axes at once.
    return std::max (dx, dy);
}

TEST (MenuPlaces, EveryMenuOpensAtItsControlInTheContentsLookAndScale)
{
    EditorFixture f;
    auto& content = f.open (1.0);
    auto& processor = *f.processor;
    // isShowing() holds only under a visible window on the desktop, and the screen bounds compared
    // below need that window too.
    f.editor->addToDesktop (0);
    f.editor->setVisible (true);
    // A menu closes itself while no window of the program has the keyboard focus.
    f.editor->toFront (true);
    pumpMessages (200);

    // Both steps are callables so that nothing runs before the case's turn: show brings the
    // control into view, and control is asked for only after that.
    struct Case
    {
        const char* name;
        std::function<void()> show;
        std::function<juce::Component&()> control;
    };
    const std::vector<Case> cases {
        { "the sky menu from the week's name", [&] { content.showSection (Content::sky); },
          [&]() -> juce::Component& { return content.weekChooser.menu; } },
        { "the sky menu from the sky chooser's title",
          [&]
          {
              content.showSection (Content::noSection);
              content.setSkyChooserOpen (true);
              pumpMessages (1400);
          },
          [&]() -> juce::Component& { return content.skyChooser.titleButton; } },
        { "the LFO destination menu", [&] { content.showSection (Content::sky); },
          [&]() -> juce::Component& { return content.lfoRows[0].destination; } },
        { "the EVA time menu", [&] { content.showSection (Content::oscMixer); },
          [&]() -> juce::Component& { return content.evaTimeValue; } },
        { "the MOONBOUNCE TIME menu", [&] { content.showSection (Content::texture); },
          [&]() -> juce::Component& { return content.moonTimeValue; } },
        { "the temperament menu on the turned-over disc",
          [&]
          {
              content.showSection (Content::midi);
              content.flipBendDisc (true);
              pumpMessages (1400);
              // A failed ASSERT returns from the enclosing function, which here is the lambda and
              // not the test.
              ASSERT_TRUE (processor.discFlipped.load());
          },
          [&]() -> juce::Component& { return content.temperPick.nameButton; } },
        { "the file menu", [&] { content.showSection (Content::sky); },
          [&]() -> juce::Component& { return content.fileMenuButton; } },
        { "the patch list's own drop-down", [&] { content.showSection (Content::sky); },
          [&]() -> juce::Component& { return content.patchList; } },
    };

    // Multiplies the scales from the content up to its window, so it is read once the editor is on
    // the desktop.
    const auto contentScale = juce::Component::getApproximateScaleFactorForComponent (&content);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.show();
        pumpMessages (50);
        auto& control = c.control();
        ASSERT_TRUE (control.isShowing());

        // A combo box is told to open its list, whereas triggerClick() only posts the click, so a
        // button's menu can't appear before messages are pumped. A control of neither kind would
        // open nothing and fail the null check.
        if (auto* box = dynamic_cast<juce::ComboBox*> (&control))
            box->showPopup();
        else if (auto* button = dynamic_cast<juce::Button*> (&control))
            button->triggerClick();
        pumpMessages (100);

        auto* menu = openMenuWindow();
        ASSERT_NE (menu, nullptr);
        // Compares addresses: the menu must use the content's own look-and-feel object, not one
        // that merely looks alike.
        EXPECT_EQ (&menu->getLookAndFeel(), &content.getLookAndFeel());
        EXPECT_NEAR (menu->getDesktopScaleFactor(), contentScale, 0.01f);
        const auto menuArea = menu->getScreenBounds();
        const auto controlArea = control.getScreenBounds();
        EXPECT_LE (gapBetween (menuArea, controlArea), 4) << menuArea.toString() << " for " << controlArea.toString();

        // A menu left open could be mistaken for the next case's menu.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (100);
        content.showSection (Content::sky);
    }
    f.editor->removeFromDesktop();
}
} // namespace
} // namespace torvik::testing
