/*
 * Handles MIDI learn and the choice of controller profile. A right click on a knob, or a request
 * from an arm of the radial mixer, leads to showLearnMenu, which finds the parameter's index;
 * learnMenuChosen then arms, clears or sets a binding in the processor. The profile part keeps
 * three things in step: the processor's profile, the list on the page, and the default stored in
 * the settings for new instruments. The remember button is drawn from the stored default, so it
 * has to be refreshed after each write.
 */
#include "editor/SorvaneContent.h"

#include "plugin/ControllerProfiles.h"
#include "platform/SafeWrite.h"
#include "platform/Settings.h"
#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
// Captions repeat (LEVEL stands for level, crackle and sampleLevel), so the parameter id is what
// identifies a row. The array size is part of the type: when a row is added or removed the 50 must
// change with it, as too few rows would leave null pointers at the end.
const std::array<std::pair<const char*, const char*>, 50>& SorvaneContent::learnableOrder()
{
    static const std::array<std::pair<const char*, const char*>, 50> order { {
        { "GRAVITY", "gravity" },       { "TONE", "tone" },
        { "SPACE", "space" },           { "EDGE", "edge" },
        { "ATTACK", "attack" },         { "RELEASE", "release" },
        { "ABSORB", "absorb" },         { "LEVEL", "level" },
        { "PAIR", "pair" },             { "ORBIT", "orbit" },
        { "LEVEL", "crackle" },         { "TONE", "whispTone" },
        { "RELEASE", "whispRelease" },  { "DENSITY", "whispDensity" },
        { "LEVEL", "sampleLevel" },     { "SPREAD", "detune" },
        { "FRAME", "frame" },           { "NOTE", "sampleRoot" },
        { "GRAIN", "grainMs" },         { "TUNE", "sampleTune" },
        { "INTENSITY", "tempLfoDepth" }, { "RATE", "tempLfoRate" },
        { "INTENSITY", "lfoDepth" },    { "RATE", "lfoRate" },
        { "INTENSITY", "lfo2Depth" },   { "RATE", "lfo2Rate" },
        { "INTENSITY", "lfo3Depth" },   { "RATE", "lfo3Rate" },
        { "INTENSITY", "lfo4Depth" },   { "RATE", "lfo4Rate" },
        { "AMOUNT", "pressureAmount" }, { "CURVE", "velocityCurve" },
        { "TO TONE", "velocityToTone" }, { "TIME", "glide" },
        { "WANDER", "wander" },         { "WIDTH", "width" },
        { "BODY", "body" },             { "PHASE", "lfoPhase" },
        { "PHASE", "lfo2Phase" },       { "PHASE", "lfo3Phase" },
        { "PHASE", "lfo4Phase" },       { "PITCH", "pitch" },
        { "AMOUNT", "modWheelAmount" }, { "RATE", "tremoloRate" },
        { "INTENSITY", "envAmount" },   { "ATTACK", "envAttack" },
        { "DECAY", "envDecay" },        { "SUSTAIN", "envSustain" },
        { "FEEDBACK", "moonFeedback" }, { "MIX", "moonMix" },
    } };
    return order;
}

// Rebuilds the list in the table's order, whatever order the knobs were made in. It must run after
// the knobs exist: a row without a knob is passed over, and a knob missing from the table gets no
// learn menu from mouseDown's first loop.
void SorvaneContent::orderLearnableControls()
{
    learnableControls.clear();
    learnShown.clear();
    for (const auto& [caption, paramId] : learnableOrder())
    {
        juce::ignoreUnused (caption);
        for (auto* knob : knobsMade)
            if (knob->paramId == paramId)
            {
                learnableControls.push_back (knob);
                break;
            }
    }
}

//======================================================================================================================
juce::PopupMenu SorvaneContent::learnMenu (int index, const juce::String& caption) const
{
    // A negative number means that no controller is bound to this parameter.
    const auto controller = processor.findController (index);

    juce::PopupMenu menu;
    menu.addSectionHeader (caption);
    menu.addItem (1, controller < 0 ? "Learn MIDI controller" : "Learn a different controller");
    // Both forms of the second row share id 2. The "Not assigned" form is disabled, so it cannot
    // be chosen and no unbind is asked for.
    if (controller >= 0)
        menu.addItem (2, "Forget CC" + juce::String (controller));
    else
        menu.addItem (2, "Not assigned", false);
    menu.addSeparator();
    menu.addItem (3, "Assign mod wheel (CC1)");
    menu.addItem (4, "Assign expression (CC11)");
    return menu;
}

void SorvaneContent::showLearnMenu (const juce::String& paramID, const juce::String& caption, juce::Component& target)
{
    // An id the processor does not know gives a negative index, and no menu opens. The callback
    // keeps the index, not the id, so the choice needs no second lookup.
    const auto index = processor.parameterIndexOf (paramID);
    if (index < 0)
        return;

    showMenuAt (learnMenu (index, caption), target,
                [index] (SorvaneContent& c, int result) { c.learnMenuChosen (index, result); });
}

void SorvaneContent::learnMenuChosen (int index, int result)
{
    switch (result)
    {
        // Learning binds nothing yet: it only stores the index as the target. The two fixed rows
        // bind controller 1 or 11 at once.
        case 1: processor.learnTarget.store (index); break;
        case 2: processor.unbindParameter (index); break;
        case 3: processor.bindController (1, index); break;
        case 4: processor.bindController (11, index); break;
        default: break;
    }
    updateLearnCaptions();
}

void SorvaneContent::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        return;

    auto* c = event.eventComponent;
    // The event may come from a child component, so the knob is found by comparing addresses with
    // the component that was pressed.
    for (auto* knob : learnableControls)
        if (c == &knob->slider)
        {
            showLearnMenu (knob->paramId, knob->name, knob->slider);
            return;
        }

    // The inner knobs, first match wins.
    const std::array<std::tuple<juce::Component*, const char*, const char*>, 7> inner { {
        { &innerTemperature, "temperature", "TEMPERATURE" },
        { &innerDecay, "decay", "DECAY" },
        { &innerSustain, "sustain", "SUSTAIN" },
        { &innerShimmer, "shimmer", "SHIMMER" },
        { &retrogradeKnob, "retrograde", "RETROGRADE" },
        { &temperatureKnob, "temperature", "TEMPERATURE" },
        { &resonanceKnob, "resonance", "RESONANCE" },
    } };
    // Two of these knobs carry the parameter temperature, so a right click on either opens the
    // menu for the same binding.
    for (const auto& [component, paramId, caption] : inner)
        if (c == component)
        {
            showLearnMenu (paramId, caption, *component);
            return;
        }
}

void SorvaneContent::mouseUp (const juce::MouseEvent& event)
{
    // A left click on RETROGRADE without a drag solos it; a drag only turns the knob.
    if (event.eventComponent != &retrogradeKnob || event.mouseWasDraggedSinceMouseDown()
        || event.mods.isRightButtonDown())
        return;

    // The synchronous notification lets the button's listeners finish first, so the caption is
    // updated after the solo has taken effect.
    retrogradeSolo.setToggleState (! retrogradeSolo.getToggleState(), juce::sendNotificationSync);
    updateRetrogradeCaption();
}

void SorvaneContent::armLearnRequested (int arm)
{
    // An index outside the arms is ignored. The arms are not passed as components of their own, so
    // the menu opens at the mixer as a whole.
    if (arm < 0 || arm >= (int) radialMixer.arms.size())
        return;
    const auto& a = radialMixer.arms[(size_t) arm];
    showLearnMenu (a.paramID, a.label, radialMixer);
}

//======================================================================================================================
void SorvaneContent::chooseControllerProfile (int index)
{
    // The steppers pass the current index plus or minus one, and clamping makes them stop at the
    // ends: -1 becomes 0. It also covers an empty list selection, whose id 0 arrives here as -1.
    index = juce::jlimit (0, profiles::numProfiles - 1, index);
    processor.selectControllerProfile (index);
    // Without a notification, as the list's onChange calls this method and would run it a second
    // time.
    controllerList.box.setSelectedId (index + 1, juce::dontSendNotification);

    juce::String error;
    // A remembered default follows the new choice, but a first default is never made here. Profile
    // 0 leaves the stored one as it is.
    if (settings::defaultControllerProfile().isNotEmpty() && index != 0)
        error = settings::setDefaultControllerProfile (profiles::name (index));

    // Comes after the settings write, because the button's state is read back from the settings.
    updateRememberButton();
    updateLearnCaptions();
    if (error.isNotEmpty())
        showFileMessage (notWrittenSentence ("The keyboard is chosen here, but it could not be remembered for new "
                                             "instruments",
                                             error),
                         true);
    else
        showHint (profiles::table[(size_t) index].description);
}

void SorvaneContent::updateRememberButton()
{
    const auto remembered = settings::defaultControllerProfile();
    // The stored name is turned back into an index for the comparison, and an empty name counts as
    // nothing remembered.
    const auto on = remembered.isNotEmpty() && profiles::find (remembered) == processor.getControllerProfile();
    rememberButton.setToggleState (on, juce::dontSendNotification);
}

void SorvaneContent::rememberControllerClicked()
{
    const auto current = processor.getControllerProfile();
    const auto name = profiles::name (current);
    const auto remembered = settings::defaultControllerProfile();
    // Three cases follow: the current profile is already the default and is forgotten; another
    // profile than 0 becomes the default; profile 0 with a different default, or none, writes
    // nothing.
    const auto forgetting = remembered.isNotEmpty() && remembered == name;
    juce::String error;
    if (forgetting)
        error = settings::setDefaultControllerProfile ({});
    else if (current != 0)
        error = settings::setDefaultControllerProfile (name);

    updateRememberButton();
    if (error.isNotEmpty())
    {
        showFileMessage (notWrittenSentence (forgetting ? "The keyboard could not be forgotten"
                                                        : "The keyboard could not be remembered",
                                             error),
                         true);
        return;
    }
    // Read again rather than assumed, so the hint tells what is stored now, including a default
    // that this press left alone.
    const auto now = settings::defaultControllerProfile();
    showHint (now.isNotEmpty()
                  ? "Remembered: every new TORVIK, and any project saved without a keyboard, opens on " + now + "."
                  : juce::String ("Not remembered: each TORVIK keeps the keyboard chosen in it."));
}
} // namespace sorvane
