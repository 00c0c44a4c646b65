// The windows around the editor in the skin: a window kept in it by a WindowSkin, the menus it opens, and the
// "Audio/MIDI Settings" dialog, each drawn in the current skin and following a change of skin while it is open.

#include "EditorFixture.h"
#include "editor/AudioSettingsDialog.h"
#include "editor/WindowSkin.h"
#include "look/WcagContrast.h"
#include "support/ControlDriving.h"
#include "support/OpenMenu.h"

#include <map>

namespace torvik::testing
{
namespace
{
/** Every component of type T inside parent, at any depth. */
template <typename T>
std::vector<T*> allInside (juce::Component& parent)
{
    std::vector<T*> found;
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<T*> (child))
            found.push_back (typed);
        for (auto* deeper : allInside<T> (*child))
            found.push_back (deeper);
    }
    return found;
}

/** The colour most pixels of an image have. */
juce::Colour commonestColour (const juce::Image& image)
{
    std::map<juce::uint32, int> counts;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];
    const auto most = std::max_element (counts.begin(), counts.end(),
                                        [] (const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? juce::Colour() : juce::Colour (most->first);
}

/** What the settings dialog must show in the skin that is current: the window and its title bar on the skin's base,
    every label reading on it, the choice boxes' text and the lists in the screens' colours, and everything drawn in
    the dialog's own look. */
void expectSettingsDialogInSkin (sorvane::AudioSettingsDialog& dialog)
{
    const auto& s = mirrow::skin::current();
    SCOPED_TRACE (s.name.toStdString());
    EXPECT_EQ (dialog.getBackgroundColour(), s.base);

    const auto image = snapshot (dialog);
    const auto bar = dialog.getTitleBarHeight();
    EXPECT_EQ (image.getPixelAt (12, bar / 2), s.base) << "the title bar";
    EXPECT_EQ (image.getPixelAt (12, image.getHeight() - 8), s.base) << "the window";
    EXPECT_GE (mirrow::skin::contrastRatio (dialog.findColour (juce::DocumentWindow::textColourId), s.base), 4.5f);

    auto& chooser = dialog.chooser();
    const auto labels = allInside<juce::Label> (chooser);
    const auto boxes = allInside<juce::ComboBox> (chooser);
    const auto lists = allInside<juce::ListBox> (chooser);
    EXPECT_FALSE (boxes.empty());
    EXPECT_FALSE (lists.empty()); // the MIDI inputs
    for (auto* label : labels)
    {
        SCOPED_TRACE (label->getText().toStdString());
        EXPECT_EQ (&label->getLookAndFeel(), &dialog.look());
        const auto* box = dynamic_cast<juce::ComboBox*> (label->getParentComponent());
        // A choice box's own text is on its screen, copied from the look when the look was set.
        const auto ground = box != nullptr ? box->findColour (juce::ComboBox::backgroundColourId) : s.base;
        if (box != nullptr)
            EXPECT_EQ (label->findColour (juce::Label::textColourId), s.screenText);
        EXPECT_GE (mirrow::skin::contrastRatio (label->findColour (juce::Label::textColourId), ground), 4.5f);
    }
    for (auto* list : lists)
    {
        EXPECT_EQ (list->findColour (juce::ListBox::backgroundColourId), s.screenBottom);
        EXPECT_GE (mirrow::skin::contrastRatio (list->findColour (juce::ListBox::textColourId), s.screenBottom), 4.5f);
    }
}

TEST (SkinnedSettingsDialog, DrawsInTheSkinAndFollowsEachChangeWhileOpen)
{
    ScopedSkin start ("GRAPHITE");
    juce::AudioDeviceManager devices;
    sorvane::AudioSettingsDialog dialog (devices, 0, 2, false, nullptr);
    EXPECT_EQ (dialog.getName(), "Audio/MIDI Settings");
    EXPECT_FALSE (dialog.isUsingNativeTitleBar());
    EXPECT_EQ (&dialog.getLookAndFeel(), &dialog.look());
    expectSettingsDialogInSkin (dialog);

    for (const auto* name : { "BONE", "GRAPHITE" })
    {
        mirrow::skin::setCurrent (name);
        expectSettingsDialogInSkin (dialog);
    }
}

TEST (SkinnedSettingsDialog, TheMutingRowShowsAndSetsItsValueInTheSkin)
{
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (name);
        ScopedSkin skin (name);
        juce::AudioDeviceManager devices;
        juce::Value mute (false);
        sorvane::AudioSettingsDialog dialog (devices, 2, 2, false, &mute);

        const auto toggles = allInside<juce::ToggleButton> (*dialog.getContentComponent());
        ASSERT_EQ (toggles.size(), 1u);
        auto& toggle = *toggles.front();
        EXPECT_EQ (toggle.getButtonText(), "Mute audio input");
        EXPECT_TRUE (toggle.isVisible());
        EXPECT_GE (mirrow::skin::contrastRatio (toggle.findColour (juce::ToggleButton::textColourId),
                                                mirrow::skin::current().base),
                   4.5f);
        // Above the chooser, which the window grows to hold.
        EXPECT_LT (toggle.getBottom(), dialog.chooser().getBottom());
        EXPECT_LE (dialog.chooser().getBottom(), dialog.getContentComponent()->getHeight());

        toggle.triggerClick();
        pumpMessages (50);
        EXPECT_TRUE ((bool) mute.getValue());
    }
}

TEST (WindowSkinMenus, TheWindowAndAMenuOpenInItsLookFollowEachSkinChange)
{
    ScopedSkin start ("GRAPHITE");
    juce::DocumentWindow window ("TORVIK", juce::Colours::black, juce::DocumentWindow::closeButton, true);
    window.setUsingNativeTitleBar (false);
    window.setSize (500, 300);
    window.setVisible (true);
    // A menu closes itself while no window of the program has the keyboard focus.
    window.toFront (true);
    pumpMessages (200);

    {
        sorvane::WindowSkin skin (window);
        EXPECT_EQ (&window.getLookAndFeel(), &skin.look());

        juce::PopupMenu menu;
        menu.addItem (1, "Audio/MIDI Settings...");
        menu.addSeparator();
        menu.addItem (2, "Save current state...");
        menu.setLookAndFeel (&skin.look());
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (window.getCloseButton()));
        pumpMessages (200);
        auto* open = openMenuWindow();
        ASSERT_NE (open, nullptr);
        EXPECT_EQ (&open->getLookAndFeel(), &skin.look());

        for (const auto* name : { "GRAPHITE", "BONE", "GRAPHITE" })
        {
            SCOPED_TRACE (name);
            mirrow::skin::setCurrent (name);
            pumpMessages (50);
            const auto& s = mirrow::skin::current();
            EXPECT_EQ (window.getBackgroundColour(), s.base);
            const auto image = snapshot (window);
            EXPECT_EQ (image.getPixelAt (40, window.getTitleBarHeight() / 2), s.base) << "the title bar";
            ASSERT_EQ (openMenuWindow(), open);
            EXPECT_EQ (commonestColour (snapshot (*open)), s.panel) << "the menu";
            EXPECT_GE (mirrow::skin::contrastRatio (open->findColour (juce::PopupMenu::textColourId), s.panel), 4.5f);
        }

        // A menu still open when the window's skin goes is given the default look, not left with one that is gone.
    }
    auto* open = openMenuWindow();
    ASSERT_NE (open, nullptr);
    EXPECT_EQ (&open->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_EQ (&window.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (100);
}
} // namespace
} // namespace torvik::testing
