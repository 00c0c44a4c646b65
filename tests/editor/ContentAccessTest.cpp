/*
 * Asks the editor's accessibility handlers what a screen reader would be told, and works the
 * controls through them instead of with the mouse. The fixture puts the editor on the desktop
 * first, as the handlers depend on it. Some tests read titles, roles and hints; others press,
 * toggle or set a value and then look at the processor's flags and parameters, so the whole path
 * from handler to state is covered. Page changes are followed by a short run of the message loop
 * before anything is read.
 */
#include "editor/EditorFixture.h"

#include <gtest/gtest.h>

namespace sorvane
{
namespace
{
using torvik::testing::pumpMessages;

/** The editor on the desktop, so that every component answers for a screen reader as it would in a host. JUCE 7 has
    no Linux screen-reader bridge: the tests ask the handlers themselves. */
class ContentAccessTest : public torvik::testing::ContentTest
{
protected:
    ContentAccessTest()
    {
        // A component without a native window answers getAccessibilityHandler with null, so this
        // has to happen before a test asks for a handler.
        f.editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        f.editor->setVisible (true);
    }
    // Runs before the base class's destructor, while the editor still exists.
    ~ContentAccessTest() override { f.editor->removeFromDesktop(); }

    // Throws instead of returning null, so callers can use the reference at once and a missing
    // handler fails the test with the component's name.
    juce::AccessibilityHandler& handlerOf (juce::Component& c)
    {
        auto* handler = c.getAccessibilityHandler();
        if (handler == nullptr)
            throw std::runtime_error ("no accessibility handler for " + c.getName().toStdString());
        return *handler;
    }

    bool isChecked (juce::Component& c) { return handlerOf (c).getCurrentState().isChecked(); }
    // invoke returns false when the handler has no such action. A failed ASSERT leaves this helper
    // only; the calling test goes on to its next line.
    void press (juce::Component& c) { ASSERT_TRUE (handlerOf (c).getActions().invoke (juce::AccessibilityActionType::press)); }
    void toggle (juce::Component& c) { ASSERT_TRUE (handlerOf (c).getActions().invoke (juce::AccessibilityActionType::toggle)); }
};

TEST_F (ContentAccessTest, EveryInteractiveControlHasATitleOnEveryPage)
{
    for (int page = SorvaneContent::noSection; page <= SorvaneContent::midi; ++page)
    {
        content.showSection (page);
        pumpMessages (5);
        // Comparing the joined lines with an empty text makes a failure print the controls
        // concerned.
        EXPECT_EQ (content.unnamedControlsForCheck().joinIntoString ("\n"), "") << "page " << page;
    }
}

TEST_F (ContentAccessTest, TheCheckReportsANamelessControlWithItsParentAndPlace)
{
    // Declared before its children, so they are destroyed first and leave it by themselves.
    juce::Component panel;
    juce::Slider loose;
    juce::TextButton blank;
    blank.setName ("blank");
    panel.setBounds (0, 0, 200, 100);
    loose.setBounds (10, 20, 30, 40);
    blank.setBounds (50, 60, 20, 10);
    panel.addAndMakeVisible (loose);
    panel.addAndMakeVisible (blank);
    content.addAndMakeVisible (panel);

    const auto lines = content.unnamedControlsForCheck();
    // Taken out before the assertions, as a failed ASSERT_EQ ends the test at once.
    content.removeChildComponent (&panel);

    ASSERT_EQ (lines.size(), 2) << lines.joinIntoString ("\n");
    // The slider has no name, so its type stands in for one. The button does have a component name
    // and is still reported: setName does not give it a title. The four numbers are x, y, width
    // and height as set above.
    EXPECT_EQ (lines[0], "juce::Slider in juce::Component at 10 20 30 40");
    EXPECT_TRUE (lines[1].startsWith ("blank [] in ")) << lines[1];
    EXPECT_TRUE (lines[1].endsWith (" at 50 60 20 10")) << lines[1];
}

TEST_F (ContentAccessTest, StandardControlsSpeakTheirTitlesAndHints)
{
    struct Case
    {
        juce::Component* control;
        const char* title;
    };
    const Case cases[] = {
        { &content.installWeekButton, "INSTALL A WEEK" },
        { &content.envDestination, "What the envelope moves" },
        { &content.waveSelector, "Wave" },
        { &content.intervalSelector, "Octave" },
        { &content.bendRangeSelector, "Bend" },
        { &content.weekChooser.box, "Sky week" },
        { &content.skyChooser.titleButton, "Sky week" },
        { &content.skyChooser.gravitySlider, "Gravity" },
        { &content.patchList, "Patch" },
        { &content.slideList.box, "Slide moves" },
        { &content.bendList.box, "Note bend range" },
        { &content.pressureList.box, "Aftertouch moves" },
        { &content.wheelList.box, "Modwheel moves" },
        { &content.controllerList.box, "Controller" },
        { &content.temperPick.nameButton, "Tuning" },
        { &content.temperPick.prevRoot, "Root down" },
        { &content.temperPick.nextRoot, "Root up" },
        { &content.temperPick.prevTemperament, "Previous" },
        { &content.patchPrevious, "Previous" },
        { &content.patchNext, "Next" },
        { &content.bottomRow[0].slider, "GRAVITY" },
    };
    // JUCE 7's combo box handler announces the chosen text as its title; the others announce the component's.
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.control->getTitle(), c.title);
        if (dynamic_cast<juce::ComboBox*> (c.control) == nullptr)
            EXPECT_EQ (handlerOf (*c.control).getTitle(), c.title);
    }

    EXPECT_EQ (content.installWeekButton.getDescription(), content.hintFor (content.installWeekButton));
    // Checks actual words as well, since the comparison above would also hold if description and
    // hint were both empty.
    EXPECT_TRUE (content.installWeekButton.getDescription().startsWith ("Install a week of real close approaches"));

    // The keyboard's octave buttons, down first.
    juce::StringArray octaveTitles;
    // The titles are gathered in child order, so the comparison covers the order of the two
    // buttons as well as their wording.
    for (auto* child : content.keyboard.getChildren())
        if (dynamic_cast<juce::Button*> (child) != nullptr)
            octaveTitles.add (handlerOf (*child).getTitle());
    EXPECT_EQ (octaveTitles, juce::StringArray ({ "Keys down an octave", "Keys up an octave" }));

    // The solo toggle behind the RETROGRADE knob is never presented.
    EXPECT_FALSE (content.retrogradeSolo.isAccessible());
    EXPECT_EQ (content.retrogradeSolo.getAccessibilityHandler(), nullptr);

    // A standard button's press is the click.
    const auto held = content.holdButton.getToggleState();
    press (content.holdButton);
    // A button's press action posts its click as a message, so the toggle state changes only once
    // the loop has run.
    pumpMessages (20);
    EXPECT_NE (content.holdButton.getToggleState(), held);
}

TEST_F (ContentAccessTest, AMixerArmProxyIsALevelSliderInOneGesture)
{
    // Both arrays follow the order of the mixer's arms: index j picks the title, the parameter id,
    // the proxy and the arm, so index 2 is CAPTURE with sampleLevel.
    const char* names[] = { "WAVES", "BINARY STAR", "CAPTURE", "SOLAR WIND" };
    const char* ids[] = { "waveLevel", "pair", "sampleLevel", "crackle" };
    for (size_t j = 0; j < 4; ++j)
    {
        auto& proxy = content.armProxies[j];
        auto& handler = handlerOf (proxy);
        EXPECT_EQ (handler.getTitle(), names[j]);
        EXPECT_EQ (handler.getRole(), juce::AccessibilityRole::slider);
        EXPECT_EQ (proxy.getParentComponent(), &content.radialMixer);
        EXPECT_EQ (proxy.getBounds(), content.radialMixer.getLocalBounds());
        ASSERT_NE (handler.getValueInterface(), nullptr);
        EXPECT_EQ (content.radialMixer.arms[j].paramID, ids[j]);
    }

    // The value interface works in the parameter's normalised range from 0 to 1: 0.25 set here is
    // 0.25 in getValue, while the spoken text is the parameter's own.
    auto& value = *handlerOf (content.armProxies[2]).getValueInterface();
    auto* level = processor.parameters.getParameter ("sampleLevel");
    // Counted just before the first change, so the check for steps + 1 shows that one setValue
    // makes exactly one undo step.
    const auto steps = undoSteps();
    value.setValue (1.5); // clamped to the top of the range
    EXPECT_FLOAT_EQ (level->getValue(), 1.0f);
    EXPECT_DOUBLE_EQ (value.getCurrentValue(), 1.0);
    EXPECT_EQ (value.getCurrentValueAsString(), level->getCurrentValueAsText());
    EXPECT_EQ (undoSteps(), steps + 1);
    value.setValue (0.25);
    EXPECT_NEAR (level->getValue(), 0.25f, 1.0e-6f);
}

TEST_F (ContentAccessTest, ViewProxiesPressAndToggleWhatAClickWould)
{
    content.showSection (SorvaneContent::oscMixer);
    pumpMessages (5);

    // Bring CAPTURE forward, then send it back.
    auto& capture = content.panelProxies[2];
    EXPECT_EQ (handlerOf (capture).getTitle(), "Bring CAPTURE forward");
    EXPECT_EQ (capture.getParentComponent(), &content.groupFrame (3));
    EXPECT_FALSE (isChecked (capture));
    press (capture);
    EXPECT_EQ (processor.quadFocus.load(), 3);
    EXPECT_TRUE (isChecked (capture));
    press (capture);
    EXPECT_EQ (processor.quadFocus.load(), 0);
    EXPECT_FALSE (isChecked (capture));
    for (int quad = 1; quad <= 4; ++quad)
        EXPECT_EQ (handlerOf (content.panelProxies[(size_t) quad - 1]).getTitle(),
                   "Bring " + juce::String (SorvaneContent::sourceCaption (quad)) + " forward");

    EXPECT_EQ (handlerOf (content.mixerFocusProxy).getTitle(), "Bring the mixer forward");
    toggle (content.mixerFocusProxy);
    EXPECT_TRUE (processor.mixerFocus.load());
    EXPECT_TRUE (isChecked (content.mixerFocusProxy));
    toggle (content.mixerFocusProxy);
    EXPECT_FALSE (processor.mixerFocus.load());

    EXPECT_EQ (handlerOf (content.scopeProxy).getTitle(), "Scope");
    // The scope's starting state is not assumed; the checks compare with whatever it was before
    // the press.
    const auto scope = processor.scopeOn.load();
    press (content.scopeProxy);
    EXPECT_NE (processor.scopeOn.load(), scope);
    EXPECT_EQ (isChecked (content.scopeProxy), ! scope);

    // The view flips: on their own page, a press turns the view over and a second press turns it back.
    struct Flip
    {
        int page;
        access::Proxy* proxy;
        const char* title;
        juce::Component* parent;
        std::atomic<bool>* flag;
    };
    const Flip flips[] = {
        { SorvaneContent::sky, &content.ringFlipProxy, "Week order: reverse and randomise", &content.weekRing,
          &processor.ringFlipped },
        { SorvaneContent::midi, &content.discFlipProxy, "Temperament", &content.bendDisc, &processor.discFlipped },
        { SorvaneContent::noSection, &content.skyChooserProxy, "Choose your sky", &content.orbitView,
          &processor.skyChooserOpen },
    };
    // Each flag has to be off at the start, since the first press is expected to turn it on.
    for (const auto& flip : flips)
    {
        content.showSection (flip.page);
        pumpMessages (5);
        EXPECT_EQ (handlerOf (*flip.proxy).getTitle(), flip.title);
        EXPECT_EQ (flip.proxy->getParentComponent(), flip.parent) << flip.title;
        press (*flip.proxy);
        EXPECT_TRUE (flip.flag->load()) << flip.title;
        EXPECT_TRUE (isChecked (*flip.proxy)) << flip.title;
        press (*flip.proxy);
        EXPECT_FALSE (flip.flag->load()) << flip.title;
    }
}

TEST_F (ContentAccessTest, ProxiesLetTheMouseThrough)
{
    for (auto* proxy : { &content.armProxies[0], &content.panelProxies[0], &content.mixerFocusProxy,
                         &content.skyChooserProxy, &content.ringFlipProxy })
    {
        // Both start as true, so the check can pass only if the call writes false. The arm proxies
        // cover the whole mixer, and one that took clicks would keep them from the mixer beneath.
        bool self = true, children = true;
        proxy->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
    }
}
} // namespace
} // namespace sorvane
