#include "editor/SorvaneContent.h"

#include "editor/EditorGeometry.h"
#include "patches/UserPatches.h"
#include "platform/Skin.h"
#include "plugin/SorvaneProcessor.h"

#include <algorithm>

namespace sorvane
{
void SorvaneContent::showSection (int section)
{
    const auto previous = currentPage;
    currentPage = section;
    const auto& skin = mirrow::skin::current();
    mixerFocusTween.stopTimer();

    // Leaving OSC MIXER sends the mixer and its source back for good; showing it again keeps a source forward.
    quadFocusTween.stopTimer();
    if (previous == oscMixer && section != oscMixer)
    {
        processor.mixerFocus.exchange (false);
        processor.quadFocus.exchange (0);
        quadFocusProgress = 0.0f;
    }
    else
    {
        quadFocusProgress = section == oscMixer && processor.quadFocus.load() > 0 ? 1.0f : 0.0f;
        if (quadFocusProgress > 0.0f)
            focusedQuad = processor.quadFocus.load();
    }

    for (auto* moved : focusMoved)
        moved->setTransform ({});
    focusMoved.clear();

    // The flips of SKY and MIDI close at once when their page is left; showing any page closes the sky chooser.
    if (previous == sky && section != sky && processor.ringFlipped.exchange (false))
    {
        ringFlipTween.stopTimer();
        ringFlipProgress = 0.0f;
    }
    if (previous == midi && section != midi && processor.discFlipped.exchange (false))
    {
        discFlipTween.stopTimer();
        discFlipProgress = 0.0f;
    }
    if (section != noSection && processor.skyChooserOpen.exchange (false))
    {
        skyChooserTween.stopTimer();
        skyChooserProgress = 0.0f;
    }

    mixerFocusProgress = section == oscMixer && processor.mixerFocus.load() ? 1.0f : 0.0f;

    // Glows of other pages' tours stop; the page's own are left as they are.
    {
        const auto own = hintGlowsFor (section);
        for (auto* g : hintGlows())
            if (std::find (own.begin(), own.end(), g) == own.end())
            {
                g->stopTimer();
                g->setVisible (false);
            }
    }

    // The tabs: the shown page's in the accent colour, marked active.
    for (int i = 0; i < (int) tabs.size(); ++i)
    {
        auto& tab = tabs[(size_t) i];
        tab.setColour (juce::TextButton::textColourOffId, i == section ? skin.accent : skin.textDim);
        tab.getProperties().set ("active", i == section);
        tab.repaint();
    }

    // SKY: the week block, ORBIT and the LFO panel's fixed parts.
    const auto onSky = section == sky;
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &weekChooser.caption, &weekChooser.previous, &weekChooser.next, &installWeekButton, &weekStatus,
             &weekRing, &skyReadout, &originDiagram, &originCard,
             &lfoHeading, &lfoDestinationCaption, &shapeName, &lfoTabs[0], &lfoTabs[1], &lfoTabs[2], &lfoTabs[3],
             &envTab })
        c->setVisible (onSky);
    for (auto& caption : lfoCaptions)
        caption.setVisible (onSky);
    weekChooser.menu.setVisible (onSky && weekChooser.hasMenu);
    weekChooser.box.setVisible (onSky && ! weekChooser.hasMenu);

    // The learnable knobs: the bottom row everywhere, the others on their page.
    for (auto* knob : learnableControls)
    {
        const auto shown = hasFlag (*knob, alwaysShown) || (section != noSection && section == knob->page);
        knob->slider.setVisible (shown);
        knob->caption.setVisible (shown);
        knob->value.setVisible (shown);
    }

    // OSC MIXER, MIDI; the bend-range selector, its labels and the PAIR readout are never shown.
    const auto onMixer = section == oscMixer;
    for (juce::Component* c : std::initializer_list<juce::Component*> { &waveSelector, &intervalSelector,
                                                                        &waveSelector.caption, &waveSelector.value,
                                                                        &intervalSelector.caption,
                                                                        &intervalSelector.value })
        c->setVisible (onMixer);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &bendRangeSelector,
                                                                        &bendRangeSelector.caption,
                                                                        &bendRangeSelector.value, &pairReadoutLabel })
        c->setVisible (false);
    freezeButton.setVisible (section == oscMixer);
    // OSC MIXER page.
    showMixerPage (section);
    autoKillButton.setVisible (section == midi);
    // TEXTURE and MIDI pages
    showTextureAndMidiControls (section);

    // The SKY page's LFO panel: one LFO slot, or the envelope, at a time; knob captions come from the column
    // captions above them.
    for (size_t i = 0; i < lfoRows.size(); ++i)
    {
        auto& row = lfoRows[i];
        const auto shown = onSky && (int) i == shownModulator;
        for (juce::Component* c : std::initializer_list<juce::Component*> { &row.destination, &row.previous,
                                                                            &row.next, &row.sync })
            c->setVisible (shown);
        for (auto* knob : { &row.intensity, &row.rate, &row.phase })
        {
            knob->slider.setVisible (shown);
            knob->value.setVisible (shown);
            knob->caption.setVisible (false);
        }
    }

    const auto envelopeShown = onSky && shownModulator == 4;
    envTab.setVisible (onSky);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &envDestination, &envPrevious, &envNext })
        c->setVisible (envelopeShown);
    for (auto& knob : envKnobs)
    {
        knob.slider.setVisible (envelopeShown);
        knob.value.setVisible (envelopeShown);
        knob.caption.setVisible (false);
    }

    shapeRail.setVisible (onSky && ! envelopeShown);
    lfoCaptions[1].setText (envelopeShown ? "ATTACK" : "RATE", juce::dontSendNotification);
    lfoCaptions[2].setText (envelopeShown ? "DECAY" : "PHASE", juce::dontSendNotification);
    if (envelopeShown)
        shapeName.setText ("SUSTAIN", juce::dontSendNotification);
    shapeCaptionKey = -1;

    if (onSky)
        updateDestinationCaptions();

    globeCap.setVisible (onSky);
    skyOrder.setVisible (false);
    assignedTo.setVisible (false);
    // PATCHES page. Stars that could not be read are said once, where the stars are.
    patchGrid.setVisible (section == patches);
    if (section == patches)
        if (const auto fault = UserPatches::takeFavouritesFault(); fault.isNotEmpty())
            showFileMessageAfterPress (fault, true);
    orbitView.setVisible (section == noSection);
    showSkyViews (previous, section); // SKY page views

    // The page's tour runs from the message queue, and only if the content still exists and still shows the page.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SorvaneContent> (this), section]
    {
        if (safe != nullptr && safe->currentPage == section)
            safe->showSectionHints (section);
    });

    // The views' 33 ms clocks are started afresh together, so that they tick on the same display refreshes and
    // what they repaint is painted in one pass (off screen, their timers wake the message thread once for all).
    for (FrameTimer* clock : std::initializer_list<FrameTimer*> { &orbitView, &anchorView, &radialMixer, &weekRing,
                                                                    &bendDisc })
        if (clock->isTimerRunning() && clock->getTimerInterval() == 33)
            clock->startTimer (33);

    resized();
    repaint();
}

float SorvaneContent::mixerFlipEase() const noexcept
{
    return geometry::smoothstep (mixerFocusProgress);
}

float SorvaneContent::pageFlipEase() const noexcept
{
    return geometry::smoothstep (quadFocusProgress);
}

void SorvaneContent::showModulator (int slot)
{
    if (slot == shownModulator)
        return;

    shownModulator = slot;
    showSection (currentPage);
    resized();
}

void SorvaneContent::tabClicked (int section)
{
    showSection (section == currentPage ? (int) noSection : section);
}
} // namespace sorvane
