#include "editor/SorvaneContent.h"

#include "editor/ContentText.h"
#include "editor/ContentValues.h"
#include "editor/MeterLevels.h"
#include "look/LabelStyles.h"
#include "look/Painters.h"
#include "platform/Skin.h"
#include "plugin/ChoiceLists.h"
#include "plugin/Destinations.h"
#include "plugin/SorvaneProcessor.h"
#include "plugin/ValueTexts.h"
#include "sky/BuiltInWeeks.h"
#include "views/CloseKey.h"

#include <utility>

namespace sorvane
{
namespace
{
const juce::StringArray& destinationNameList()
{
    static const auto names = params::destinationNames();
    return names;
}

const juce::StringArray& shapeNameList()
{
    static const auto names = params::lfoShapeNames();
    return names;
}

using contentValues::raw;
using contentValues::setTextIfDifferent;

const std::array<const char*, 4> syncIds { "lfoSync", "lfo2Sync", "lfo3Sync", "lfo4Sync" };
const std::array<const char*, 4> destIds { "lfoDest", "lfo2Dest", "lfo3Dest", "lfo4Dest" };
const std::array<const char*, 4> depthIds { "lfoDepth", "lfo2Depth", "lfo3Depth", "lfo4Depth" };
} // namespace

void SorvaneContent::timerCallback()
{
    updateHistoryButtons();
    updateMoonTimeCaption();

    // SKY page: the readout, the provenance flash and cards, the sky chooser's title.
    refreshSkyViews();

    if (currentPage == oscMixer)
    {
        updateMeters();
        // OSC MIXER page.
        tickMixerPage();
    }

    if (currentPage == sky)
        updateDestinationCaptions();

    // FREEZE completes here: the snapshot the audio thread unrolled becomes the take.
    if (processor.capture.isSnapshotReady() && processor.freezeTake())
        updateTakeStatus();

    // Held keys: the keyboard tints the notes HOLD keeps.
    const std::array<std::uint64_t, 2> held { processor.readout.heldNoteWords[0].load(),
                                              processor.readout.heldNoteWords[1].load() };
    if (held != heldNoteCopy)
    {
        heldNoteCopy = held;
        if (deckShown)
            keyboard.repaint();
    }

    if (currentPage == sky)
        updateWeekStatus();

    updateSelectorCaptions();
    // TEXTURE and MIDI pages
    updateTextureAndMidi();

    updateLearnCaptions();

    // The patch list reads INIT while the sound is the initial one.
    if (processor.initPatch && patchList.getText() != "INIT")
        patchList.setText ("INIT", juce::dontSendNotification);

    updateWeekTitles();

    // PATCHES page: the star and the patch list follow the current patch, the grid turns to its page.
    updateStarButton();
    followCurrentPatch();
}

bool SorvaneContent::keyPressed (const juce::KeyPress& key)
{
    // Escape closes what is open over the page wherever the keyboard focus went since it opened.
    if (isCloseKey (key) && closeOverlayOnTop())
        return true;

    const auto code = key.getKeyCode();
    if (key.getModifiers().isCommandDown() && (code == 'Z' || code == 'z'))
    {
        (key.getModifiers().isShiftDown() ? redoButton : undoButton).triggerClick();
        return true;
    }
    return false;
}

void SorvaneContent::updateHistoryButtons()
{
    const std::array<bool, 2> available { ! processor.history.undoStack.empty(),
                                          ! processor.history.redoStack.empty() };
    std::array<HistoryButton*, 2> buttons { &undoButton, &redoButton };

    for (size_t i = 0; i < 2; ++i)
        if (available[i] != buttons[i]->available)
        {
            buttons[i]->available = available[i];
            buttons[i]->repaint();
        }
}

void SorvaneContent::updateMeters()
{
    const std::array<float, 4> levels { processor.readout.meterWave.load(), processor.readout.meterPair.load(),
                                        processor.readout.meterTake.load(), processor.readout.meterNoise.load() };

    for (size_t s = 0; s < sourceMeters.size(); ++s)
    {
        const auto old = sourceMeters[s];
        const auto base = std::max (old, 0.0f);
        const auto shown = meterFall (base, meterLevel (levels[s]));
        if (std::abs (shown - base) > 0.003f || old < 0.0f)
            sourceMeters[s] = shown;
    }
}

void SorvaneContent::updateDestinationCaptions()
{
    const auto& skin = mirrow::skin::current();
    const auto& names = destinationNameList();
    const auto nameOf = [&] (const char* id)
    { return names[juce::jlimit (0, names.size() - 1, juce::roundToInt (raw (processor, id)))]; };

    for (size_t j = 0; j < lfoRows.size(); ++j)
        setTextIfDifferent (lfoRows[j].destination, nameOf (destIds[j]));
    setTextIfDifferent (envDestination, nameOf ("envDest"));

    // The shape name, unless the envelope is shown.
    if (shownModulator != 4)
    {
        const auto shape = juce::jlimit (0, 4, shapeRail.selectedShape());
        const auto key = shape + 100 * shownModulator;
        if (key != shapeCaptionKey)
        {
            shapeCaptionKey = key;
            shapeName.setText (shapeNameList()[shape].toUpperCase(), juce::dontSendNotification);
            shapeRail.repaint();
        }
    }

    // The tabs: the shown one in the accent, a running one in the screen text, the others dim.
    const auto inkTab = [&] (juce::TextButton& tab, bool shown, bool active)
    {
        // Written and repainted only when the ink changes, as every polled caption is.
        const auto ink = shown ? accentInk() : (active ? skin.screenText : skin.screenDim);
        const auto argb = (juce::int64) ink.getARGB();
        if (tab.getProperties()["ink"] == juce::var (argb))
            return;
        tab.getProperties().set ("ink", argb);
        tab.setColour (juce::TextButton::textColourOffId, ink);
        tab.setColour (juce::TextButton::textColourOnId, ink);
        tab.repaint();
    };

    for (size_t j = 0; j < lfoTabs.size(); ++j)
    {
        const auto active = juce::roundToInt (raw (processor, destIds[j])) > 0
                            && raw (processor, depthIds[j]) > 0.0005f;
        inkTab (lfoTabs[j], (int) j == shownModulator, active);
    }
    const auto envActive = juce::roundToInt (raw (processor, "envDest")) >= 1
                           && std::abs (raw (processor, "envAmount")) > 0.0005f;
    inkTab (envTab, shownModulator == 4, envActive);

    // What the sky lets through to each synced LFO.
    juce::StringArray parts;
    for (size_t j = 0; j < syncIds.size(); ++j)
        if (raw (processor, syncIds[j]) > 0.5f)
            parts.add (juce::String ((int) j + 1) + ": sky letting through "
                       + params::displayFixed (processor.readout.lfoDepths[j].load(), 2) + " of "
                       + params::displayFixed (raw (processor, depthIds[j]), 2));
    setTextIfDifferent (lfoDestinationCaption, parts.isEmpty() ? juce::String ("free running")
                                                               : parts.joinIntoString ("    "));
}

void SorvaneContent::updateWeekStatus()
{
    juce::String line;
    {
        const juce::ScopedLock lock (processor.liveWeekLock);
        line = processor.statusLine;
    }

    if (line.isEmpty())
    {
        const auto builtIn = juce::String ((int) builtInWeeks.size());
        line = installedWeeks.empty()
                   ? builtIn + " real weeks are built in. Install more from a file."
                   : builtIn + " weeks built in, " + juce::String ((int) installedWeeks.size()) + " installed.";
    }

    if (weekStatus.getText() == line)
        return;

    weekStatus.setText (line, juce::dontSendNotification);
    bool live = false;
    {
        const juce::ScopedLock lock (processor.liveWeekLock);
        live = processor.liveWeek;
    }
    const auto& skin = mirrow::skin::current();
    weekStatus.setColour (juce::Label::textColourId, live ? skin.accent : skin.screenDim);
}

void SorvaneContent::updateWeekTitles()
{
    const auto title = processor.weekTitle();
    if (weekChooser.hasMenu)
        setTextIfDifferent (weekChooser.menu, title);
}

void SorvaneContent::updateLearnCaptions()
{
    const auto& skin = mirrow::skin::current();
    const auto learning = processor.learnTarget.load();

    for (auto* knob : learnableControls)
    {
        auto* parameter = processor.parameters.getParameter (knob->paramId);
        if (parameter == nullptr)
            continue;

        // The knob's arc glows with its value; a bipolar value glows with its distance from the centre. On a page's
        // screen it glows in the accent that reads on the screen.
        const auto bipolar = parameter->getNormalisableRange().start < -0.001f;
        const auto lamp = hasFlag (*knob, onPagePanel) ? accentInk() : skin.accent;
        // Set only when it changes: setting a colour stores its text and tells the slider, on every tick.
        const auto glow = mirrow::skin::lampColour (lamp, parameter->getValue(), bipolar);
        if (knob->slider.findColour (juce::Slider::rotarySliderFillColourId) != glow)
            knob->slider.setColour (juce::Slider::rotarySliderFillColourId, glow);

        // The caption, marked while it waits for a controller or when one is bound and the mark fits.
        const auto index = processor.parameterIndexOf (knob->paramId);
        const auto controller = processor.findController (index);
        auto text = knob->name;
        const auto waiting = index >= 0 && index == learning;

        if (waiting)
            text << "  MOVE ONE";
        else if (controller >= 0)
        {
            const auto marked = text + "  CC" + juce::String (controller);
            const auto room = knob->caption.getWidth() - knob->caption.getBorderSize().getLeftAndRight() - 2;
            if (knob->caption.getFont().getStringWidthFloat (marked) <= (float) room)
                text = marked;
        }

        if (knob->caption.getText() != text)
        {
            knob->caption.setText (text, juce::dontSendNotification);
            const auto lit = waiting || controller >= 0;
            const auto colour = hasFlag (*knob, onPagePanel) ? (lit ? skin.screenText : skin.screenDim)
                                                  : (lit ? skin.textSoft : skin.caption);
            knob->caption.setColour (juce::Label::textColourId, colour);
        }

        // The value readout; a synced LFO's intensity shows what the sky lets through.
        auto valueText = knob->slider.getTextFromValue (knob->slider.getValue());
        for (size_t j = 0; j < lfoRows.size(); ++j)
            if (knob == &lfoRows[j].intensity && raw (processor, syncIds[j]) > 0.5f)
                valueText = params::displayFixed (processor.readout.lfoDepths[j].load(), 2) + " of " + valueText;
        // DENSITY synced to the sky shows the grain rate the sky gives it.
        if (knob == &windDensityKnob && raw (processor, "whispSync") > 0.5f)
        {
            const auto rate = processor.readout.noiseRate.load();
            if (rate > 0.0f)
                valueText = (rate < 10.0f ? params::displayFixed (rate, 1) : juce::String (juce::roundToInt (rate)))
                            + " /s";
        }

        setTextIfDifferent (knob->value, valueText);
    }

    // A hovered inner knob names itself and shows its value under its host knob.
    const auto brightness = [] (juce::Colour c)
    {
        const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
        return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    };
    const auto overlay = brightness (skin.caption) < 0.5f ? skin.accent : skin.accentAlt;
    const std::array<std::pair<juce::Slider*, Knob*>, 4> pairs { { { &innerTemperature, &bottomRow[1] },
                                                                   { &innerShimmer, &bottomRow[2] },
                                                                   { &innerDecay, &bottomRow[4] },
                                                                   { &innerSustain, &bottomRow[5] } } };
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        auto& [inner, host] = pairs[i];
        if (inner->isVisible() && innerHover[i])
        {
            setTextIfDifferent (host->caption, inner->getName());
            host->caption.setColour (juce::Label::textColourId, overlay);
            setTextIfDifferent (host->value, inner->getTextFromValue (inner->getValue()));
        }
        else
        {
            host->caption.setColour (juce::Label::textColourId, skin.caption);
        }
    }
}
} // namespace sorvane
