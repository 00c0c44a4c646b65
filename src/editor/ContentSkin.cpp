#include "editor/SorvaneContent.h"

#include "editor/ContentText.h"
#include "look/LabelStyles.h"
#include "platform/Skin.h"
#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
namespace
{
/** Recolours a component's children by kind, then theirs: lists, text buttons, sliders and styled labels. The
    component `skip` and everything in it keep their colours (the About panel colours its own). */
void recolourChildren (juce::Component& parent, const juce::Component& skip)
{
    const auto& skin = mirrow::skin::current();

    for (auto* child : parent.getChildren())
    {
        if (child == &skip)
            continue;
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            styleComboBox (*box);
        else if (auto* button = dynamic_cast<juce::TextButton*> (child))
            styleButton (*button);
        else if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            slider->setColour (juce::Slider::rotarySliderFillColourId, skin.accent);
            slider->setColour (juce::Slider::rotarySliderOutlineColourId, skin.track);
            slider->setColour (juce::Slider::thumbColourId, skin.text);
            slider->setColour (juce::Slider::textBoxTextColourId, skin.caption);
        }
        else if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            const auto& properties = label->getProperties();
            if ((bool) properties.getWithDefault ("heading", false))
            {
                label->setColour (juce::Label::textColourId, skin.caption);
                label->setFont (contentText::sans (10.0f, true, 0.15f));
            }
            else if ((bool) properties.getWithDefault ("caption", false))
            {
                label->setColour (juce::Label::textColourId, skin.caption);
                label->setFont (contentText::mono ((float) properties.getWithDefault ("captionSize", 8.5), 0.16f));
            }
        }

        recolourChildren (*child, skip);
    }
}

void screenButton (juce::Button& button, juce::Colour text, juce::Colour fill)
{
    button.getProperties().set ("onScreen", true);
    button.setColour (juce::TextButton::textColourOffId, text);
    button.setColour (juce::TextButton::buttonColourId, fill);
}
} // namespace

void SorvaneContent::applySkin()
{
    const auto& skin = mirrow::skin::current();

    lookAndFeel.applyMenuColours();

    // The bottom row shows everywhere, whatever page its set-up gave it.
    for (auto& knob : bottomRow)
    {
        setFlag (knob, alwaysShown, true);
        knob.page = noSection;
    }
    for (auto* inner : { &innerTemperature, &innerShimmer, &innerDecay, &innerSustain })
        inner->setVisible (true);

    for (int i = 0; i < (int) tabs.size(); ++i)
    {
        auto& tab = tabs[(size_t) i];
        if (tab.getButtonText() != sectionNames[(size_t) i])
            tab.setButtonText (sectionNames[(size_t) i]);
        tab.setVisible (i != envelope);
        tab.getProperties().remove ("fontSize");
    }

    // ENVELOPE has no tab, so it falls back to no page.
    if (currentPage == envelope)
        currentPage = noSection;

    // The look-and-feel draws the skins that ask for frames (both offered skins do).
    setLookAndFeel (skin.frames ? &lookAndFeel : nullptr);

    // The LFO and envelope tabs take their ink again after the recolouring below.
    for (auto* tab : { &lfoTabs[0], &lfoTabs[1], &lfoTabs[2], &lfoTabs[3], &envTab })
        tab->getProperties().remove ("ink");

    recolourChildren (*this, aboutPanel);

    // The status line takes the new skin's ink, a kept file message its own.
    statusLine.setColour (juce::Label::textColourId, fileMessage.isNotEmpty() && shownHint == fileMessage
                                                         ? fileMessageInk()
                                                         : skin.accent.withAlpha (0.9f));

    learnShown.clear(); // the captions are cleared here and worked out afresh below
    for (auto* knob : learnableControls)
    {
        knob->value.setColour (juce::Label::textColourId, skin.text);
        knob->value.setFont (contentText::sans (hasFlag (*knob, alwaysShown) ? 21.0f : 13.0f));
        knob->caption.setText ({}, juce::dontSendNotification);
    }

    updateLearnCaptions();

    // On OSC MIXER the EVA caption and the wave EVA is on are drawn again in the new colours.
    if (currentPage == oscMixer)
    {
        updateTransitCaption();
        const auto wave = currentTransitWave();
        if (wave != skinTransitWave)
        {
            skinTransitWave = wave;
            waveSelector.repaint();
        }
    }

    applySkinColours();
    frame.repaint();
    showSection (currentPage);

    if (onDeckChanged)
        onDeckChanged();

    // The keys by lightness: long keys the lighter colour, short keys the darker, in either skin.
    const auto keys = HeldKeyboard::keyColours (skin);
    keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, keys.longKey);
    keyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, keys.shortKey);
    keyboard.setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, keys.separator);
    keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId,
                        keys.markOnLong.withAlpha (HeldKeyboard::pressedAlpha));
    keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId,
                        keys.markOnLong.withAlpha (HeldKeyboard::hoverAlpha));
    keyboard.setColour (juce::MidiKeyboardComponent::textLabelColourId, keys.label);
    keyboard.setColour (juce::MidiKeyboardComponent::upDownButtonBackgroundColourId, skin.panel);
    keyboard.setColour (juce::MidiKeyboardComponent::upDownButtonArrowColourId, skin.textDim);
    keyboardButton.repaint();

    // The About card: its links and Close button, which the pass above leaves alone.
    aboutPanel.refreshColours();

    showSection (currentPage);
    updateLearnCaptions();
    repaint();
}

void SorvaneContent::applySkinColours()
{
    const auto& skin = mirrow::skin::current();

    // Buttons on the screens: screen text on the screen's middle colour.
    std::vector<juce::Button*> buttons { &installWeekButton, &autoKillButton, &weekChooser.previous,
                                         &weekChooser.next, &weekChooser.menu };
    for (auto index : { 0, 1, 3, 2 })
    {
        auto& row = lfoRows[(size_t) index];
        for (juce::Button* b : { &row.destination, &row.previous, &row.next })
            buttons.push_back (b);
        if (index == 3)
            buttons.push_back (&row.sync);
    }
    for (juce::Button* b : { &envDestination, &envPrevious, &envNext })
        buttons.push_back (b);
    // MIDI page: the lists' steppers, MPE, the remember button and MONO.
    for (juce::TextButton* b : { &pressureList.previous, &pressureList.next, &wheelList.previous, &wheelList.next,
                                 &mpeButton, &slideList.previous, &slideList.next, &bendList.previous, &bendList.next,
                                 &controllerList.previous, &controllerList.next,
                                 static_cast<juce::TextButton*> (&rememberButton), &monoButton })
        buttons.push_back (b);
    // SKY page views: REVERSE and RANDOMISE; the temperament picker; the sky chooser's stepper.
    for (juce::Button* b : { &skyOrder.reverseButton, &skyOrder.randomButton, &temperPick.nameButton,
                             &temperPick.prevTemperament, &temperPick.nextTemperament, &temperPick.prevRoot,
                             &temperPick.nextRoot, &skyChooser.prevButton, &skyChooser.titleButton,
                             &skyChooser.nextButton })
        buttons.push_back (b);
    for (auto* button : buttons)
        screenButton (*button, skin.screenText, skin.screenMid);

    // Knobs on the screens: their marks in the screen's inks, their arcs in the accent that reads on a screen.
    for (juce::Slider* slider : { &skyChooser.gravitySlider, static_cast<juce::Slider*> (&temperatureKnob),
                                  static_cast<juce::Slider*> (&resonanceKnob),
                                  static_cast<juce::Slider*> (&retrogradeKnob) })
    {
        slider->getProperties().set ("onScreen", true);
        slider->setColour (juce::Slider::rotarySliderFillColourId, accentInk());
    }

    // Captions and headings on the screens.
    for (auto* label : { &weekChooser.caption, &waveSelector.caption, &intervalSelector.caption,
                         &bendRangeSelector.caption, &pressureList.caption, &glideCaption, &velocityCaption,
                         &wheelList.caption, &controllerList.caption, &slideList.caption, &bendList.caption,
                         &temperatureCaption, &resonanceCaption, &lfoCaptions[0], &lfoCaptions[1], &lfoCaptions[2],
                         &shapeName, &moonTimeCaption })
        label->setColour (juce::Label::textColourId, skin.screenDim);
    const auto headingColour = skin.screenText.withAlpha (std::min (1.0f, skin.screenText.getFloatAlpha() * 0.78f));
    for (auto* heading : { &lfoHeading, &tailHeading, &tempLfoHeading })
        heading->setColour (juce::Label::textColourId, headingColour);
    for (auto* readout : { &waveName(), &octaveValue(), &bendRangeValue(), &pairReadout(), &temperatureReadout,
                           &resonanceReadout })
        readout->setColour (juce::Label::textColourId, skin.screenText);

    learnShown.clear(); // the glows and captions are recoloured here; the next tick works them out afresh
    for (auto* knob : learnableControls)
    {
        const auto onPanel = hasFlag (*knob, onPagePanel);
        knob->slider.getProperties().set ("onScreen", onPanel);
        if (onPanel)
            knob->slider.setColour (juce::Slider::rotarySliderFillColourId, accentInk());
        knob->caption.setColour (juce::Label::textColourId, onPanel ? skin.screenDim : skin.caption);
        knob->value.setColour (juce::Label::textColourId, onPanel ? skin.screenText : skin.text);
    }

    midiNote.setColour (juce::Label::textColourId, skin.screenDim);

    for (auto* box : { &pressureList.box, &wheelList.box, &controllerList.box, &slideList.box, &bendList.box,
                       &patchList })
    {
        box->setColour (juce::ComboBox::textColourId, skin.screenText);
        box->setColour (juce::ComboBox::arrowColourId, skin.screenDim);
    }
    for (auto* stepper : { &patchPrevious, &patchNext })
        stepper->setColour (juce::TextButton::textColourOffId, skin.caption);

    bool live = false;
    {
        const juce::ScopedLock lock (processor.liveWeekLock);
        live = processor.liveWeek;
    }
    weekStatus.setColour (juce::Label::textColourId, live ? skin.accent : skin.screenDim);

    // Toggles and steppers on the screens: dim screen text.
    std::vector<juce::Button*> toggles { &killButton, &holdButton, &freezeButton, &tempLfoSyncButton, &embersButton,
                                         &moonbounceButton, &pingPongButton, &moonTimePrevious, &moonTimeNext,
                                         &moonTimeValue };
    for (auto& row : lfoRows)
        toggles.push_back (&row.sync);
    for (auto* toggle : toggles)
    {
        toggle->getProperties().set ("onScreen", true);
        toggle->setColour (juce::TextButton::textColourOffId, skin.screenDim);
    }

    keyboardButton.getProperties().set ("onScreen", true);

    // OSC MIXER page: its screen toggles and steppers, the SOLAR WIND caption and the take status.
    for (juce::Button* b : std::initializer_list<juce::Button*> {
             &windSyncButton, &loadButton, &clearButton, &boostButton, &retrigButton, &airlockButton, &fileSyncButton,
             &fileShorter, &fileLonger, &muteButtons[0], &muteButtons[1], &muteButtons[2], &muteButtons[3],
             &barsShorter, &barsLonger, &evaShorter, &evaLonger, &evaTimeValue })
    {
        b->getProperties().set ("onScreen", true);
        b->setColour (juce::TextButton::textColourOffId, skin.screenDim);
    }
    for (auto* label : { &windCaption, &transitCaption, &retrogradeCaption })
        label->setColour (juce::Label::textColourId, skin.screenDim);
    for (auto* label : { &loopLength, &barsValue })
        label->setColour (juce::Label::textColourId, skin.screenText);
    updateTakeStatus();
}
} // namespace sorvane
