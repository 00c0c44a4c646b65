#include "editor/SorvaneContent.h"

#include "editor/ContentText.h"
#include "editor/ContentValues.h"
#include "editor/MeterLevels.h"
#include "look/Geometry.h"
#include "look/LabelStyles.h"
#include "look/Painters.h"
#include "platform/CountText.h"
#include "platform/Skin.h"
#include "plugin/ChoiceLists.h"
#include "plugin/Destinations.h"
#include "plugin/SorvaneProcessor.h"
#include "plugin/ValueTexts.h"
#include "sky/BuiltInWeeks.h"
#include "views/CloseKey.h"

#include <cstring>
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

    // Long file work: its count in the status line, the lists after a scan.
    followFileWork();
    // A restore that could not bring everything back, on the host's thread or from the Standalone's menu.
    followRestoredState();
}

bool SorvaneContent::keyPressed (const juce::KeyPress& key)
{
    // A key is the musician's next action: a kept file message has been read (keys taken here never reach the
    // window, where the others are heard).
    dropFileMessage();

    // Escape stops long file work that may be stopped (the status line offers it), or else closes what is open over
    // the page wherever the keyboard focus went since it opened.
    if (isCloseKey (key) && (stopFileWork() || closeOverlayOnTop()))
        return true;

    const auto code = key.getKeyCode();
    if (key.getModifiers().isCommandDown() && (code == 'Z' || code == 'z'))
    {
        (key.getModifiers().isShiftDown() ? redoButton : undoButton).triggerClick();
        return true;
    }
    return false;
}

bool SorvaneContent::previewKey (const juce::KeyPress& key)
{
    if (! isCloseKey (key) || ! stopFileWork())
        return false;
    // Heard before the control that has the keys: the key is the musician's next action all the same.
    dropFileMessage();
    return true;
}

void SorvaneContent::focusGained (FocusChangeType)
{
    keyPreview.follow();
}

void SorvaneContent::focusOfChildComponentChanged (FocusChangeType)
{
    // The framework tells the parents as the focus moves, before the desktop's own word: the key that follows finds
    // the preview listening already.
    keyPreview.follow();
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

    // The tabs: the shown one in the accent and underlined, a running one in the screen text, the others dim.
    const auto inkTab = [&] (juce::TextButton& tab, bool shown, bool active)
    {
        // Written and repainted only when the ink changes, as every polled caption is.
        const auto ink = shown ? accentInk() : (active ? skin.screenText : skin.screenDim);
        const auto argb = (juce::int64) ink.getARGB();
        if (tab.getProperties()["ink"] == juce::var (argb) && mirrow::skin::isActive (tab) == shown)
            return;
        tab.getProperties().set ("ink", argb);
        tab.getProperties().set ("active", shown);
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
        const auto builtIn = countText ((juce::int64) builtInWeeks.size());
        line = installedWeeks.empty()
                   ? builtIn + " real weeks are built in. Install more from a file."
                   : builtIn + " weeks built in, " + countText ((juce::int64) installedWeeks.size()) + " installed.";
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

    if (learnShown.size() != learnableControls.size())
        learnShown.assign (learnableControls.size(), {});

    // A new bind anywhere may change any caption.
    std::array<int, CcMap::numControllers> binds {};
    for (size_t cc = 0; cc < binds.size(); ++cc)
        binds[cc] = processor.ccMap.slots[cc].load (std::memory_order_relaxed);
    const auto bindsChanged = binds != learnBindsShown;
    learnBindsShown = binds;

    // A hovered inner knob names itself and shows its value under its host knob.
    const std::array<std::pair<juce::Slider*, Knob*>, 4> pairs { { { &innerTemperature, &bottomRow[1] },
                                                                   { &innerShimmer, &bottomRow[2] },
                                                                   { &innerDecay, &bottomRow[4] },
                                                                   { &innerSustain, &bottomRow[5] } } };
    std::array<bool, 4> lent {};
    for (size_t i = 0; i < pairs.size(); ++i)
        lent[i] = pairs[i].first->isVisible() && innerHover[i];
    const auto lentTo = [&] (const Knob* knob)
    {
        for (size_t i = 0; i < pairs.size(); ++i)
            if (lent[i] && pairs[i].second == knob)
                return true;
        return false;
    };

    constexpr auto noReadout = -1.0e30f;

    for (size_t k = 0; k < learnableControls.size(); ++k)
    {
        auto* knob = learnableControls[k];
        auto& shown = learnShown[k];
        if (! shown.resolved)
        {
            shown.resolved = true;
            shown.parameter = processor.parameters.getParameter (knob->paramId);
            shown.index = processor.parameterIndexOf (knob->paramId);
            if (shown.parameter != nullptr)
                shown.bipolar = shown.parameter->getNormalisableRange().start < -0.001f;
        }
        if (shown.parameter == nullptr)
            continue;

        // The knob's arc glows with its value; a bipolar value glows with its distance from the centre. On a page's
        // screen it glows in the accent that reads on the screen.
        const auto lamp = hasFlag (*knob, onPagePanel) ? accentInk() : skin.accent;
        const auto normalised = shown.parameter->getValue();
        if (normalised != shown.glowValue || lamp != shown.glowLamp)
        {
            shown.glowValue = normalised;
            shown.glowLamp = lamp;
            const auto glow = mirrow::skin::lampColour (lamp, normalised, shown.bipolar);
            if (knob->slider.findColour (juce::Slider::rotarySliderFillColourId) != glow)
                knob->slider.setColour (juce::Slider::rotarySliderFillColourId, glow);
        }

        // While an inner knob is hovered its host's caption and value are the inner knob's; they are worked out
        // again when the hover ends.
        if (lentTo (knob))
        {
            shown.captionKnown = shown.valueKnown = false;
            continue;
        }

        // The caption, marked while it waits for a controller or when one is bound and the mark fits.
        const auto waiting = shown.index >= 0 && shown.index == learning;
        const auto room = knob->caption.getWidth() - knob->caption.getBorderSize().getLeftAndRight() - 2;
        if (bindsChanged || ! shown.captionKnown || waiting != shown.waiting || room != shown.room)
        {
            const auto controller = processor.findController (shown.index);
            shown.captionKnown = true;
            shown.waiting = waiting;
            shown.room = room;

            auto text = knob->name;
            if (waiting)
                text << "  MOVE ONE";
            else if (controller >= 0)
            {
                const auto marked = text + "  CC" + juce::String (controller);
                if (knob->caption.getFont().getStringWidthFloat (marked) <= (float) room)
                    text = marked;
            }

            const auto lit = waiting || controller >= 0;
            const auto colour = hasFlag (*knob, onPagePanel) ? (lit ? skin.screenText : skin.screenDim)
                                                             : (lit ? skin.textSoft : skin.caption);
            setTextIfDifferent (knob->caption, text);
            if (knob->caption.findColour (juce::Label::textColourId) != colour)
                knob->caption.setColour (juce::Label::textColourId, colour);
        }

        // The value readout; a synced LFO's intensity shows what the sky lets through, DENSITY synced to the sky
        // the grain rate the sky gives it.
        auto readout = noReadout;
        auto lfoRow = -1;
        for (size_t j = 0; j < lfoRows.size(); ++j)
            if (knob == &lfoRows[j].intensity && raw (processor, syncIds[j]) > 0.5f)
            {
                lfoRow = (int) j;
                readout = processor.readout.lfoDepths[j].load();
            }
        const auto densityRate = knob == &windDensityKnob && raw (processor, "whispSync") > 0.5f;
        if (densityRate)
            readout = processor.readout.noiseRate.load();

        // Compared bit for bit: a readout that is not a number equals nothing, itself included.
        const auto value = knob->slider.getValue();
        if (shown.valueKnown && std::memcmp (&value, &shown.value, sizeof (value)) == 0
            && std::memcmp (&readout, &shown.readout, sizeof (readout)) == 0)
            continue;
        shown.valueKnown = true;
        shown.value = value;
        shown.readout = readout;

        auto valueText = knob->slider.getTextFromValue (value);
        if (lfoRow >= 0)
            valueText = params::displayFixed (readout, 2) + " of " + valueText;
        if (densityRate && readout > 0.0f)
            valueText = (readout < 10.0f ? params::displayFixed (readout, 1) : juce::String (juce::roundToInt (readout)))
                        + " /s";
        setTextIfDifferent (knob->value, valueText);
    }

    const auto brightness = [] (juce::Colour c)
    {
        const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
        return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    };
    const auto overlay = brightness (skin.caption) < 0.5f ? skin.accent : skin.accentAlt;
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        if (! lent[i])
            continue;
        auto& [inner, host] = pairs[i];
        setTextIfDifferent (host->caption, inner->getName());
        if (host->caption.findColour (juce::Label::textColourId) != overlay)
            host->caption.setColour (juce::Label::textColourId, overlay);
        setTextIfDifferent (host->value, inner->getTextFromValue (inner->getValue()));
    }
}
} // namespace sorvane
