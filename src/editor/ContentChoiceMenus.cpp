/*
 * Builds the content's pop-up menus for choice parameters and applies what is picked from them.
 * Each menu is a pair: a const builder that ticks the current value, and a handler that turns the
 * chosen item ID back into a parameter write. showMenuAt opens the menu without blocking, and
 * menuAnswer delivers the ID later. The IDs are the contract between the two halves, so a change
 * to the numbering on one side must be made on the other as well.
 */
#include "editor/SorvaneContent.h"

#include "plugin/ChoiceLists.h"
#include "plugin/Destinations.h"
#include "plugin/SorvaneProcessor.h"
#include "plugin/Temperament.h"

#include <cmath>

namespace sorvane
{
namespace
{
/** EVA's seconds, as its time menu offers them. */
constexpr std::array<int, 13> evaSeconds { 4, 6, 8, 10, 15, 20, 30, 45, 60, 90, 120, 180, 240 };

/** A choice parameter's index: its normalised value through its range, snapped and rounded; -1 without one. */
int indexOf (const juce::RangedAudioParameter* parameter)
{
    if (parameter == nullptr)
        return -1;
    const auto& range = parameter->getNormalisableRange();
    // With a range of 0 to 12, a normalised 0.5 gives index 6. The clamp keeps a value slightly
    // outside 0 to 1 from reaching the range's conversion.
    return juce::roundToInt (
        range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()))));
}

/** Writes a choice index in one change gesture: one undo step, none when the value does not change. */
void writeChoice (juce::RangedAudioParameter* parameter, int index)
{
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue ((float) index)));
    parameter->endChangeGesture();
}
} // namespace

void SorvaneContent::wireChoiceMenus()
{
    moonTimeValue.onClick = [this]
    { showMenuAt (moonTimeMenu(), moonTimeValue, [] (SorvaneContent& c, int id) { c.moonTimeMenuChosen (id); }); };
    evaTimeValue.onClick = [this]
    { showMenuAt (evaTimeMenu(), evaTimeValue, [] (SorvaneContent& c, int id) { c.evaTimeMenuChosen (id); }); };

    // Matched to lfoRows by position, so the rows must not outnumber these IDs.
    static constexpr std::array<const char*, 4> lfoDestinations { "lfoDest", "lfo2Dest", "lfo3Dest", "lfo4Dest" };
    for (size_t n = 0; n < lfoRows.size(); ++n)
    {
        auto& button = lfoRows[n].destination;
        button.onClick = [this, &button, id = lfoDestinations[n]] { showDestinationMenu (id, button); };
    }
    envDestination.onClick = [this] { showDestinationMenu ("envDest", envDestination); };
    radialMixer.onArmLearn = [this] (int arm) { armLearnRequested (arm); };
}

void SorvaneContent::showMenuAt (juce::PopupMenu menu, juce::Component& target,
                                 std::function<void (SorvaneContent&, int)> handler)
{
    // Drawn in the content's look, like the combo boxes' lists, and opened at the control. It takes the content's
    // scale rather than the control's: a control carried by a flip's zoom would otherwise give a larger menu.
    menu.setLookAndFeel (&getLookAndFeel());
    // The order of the options matters: withTargetComponent also sets the target area to the whole
    // content, which withTargetScreenArea then replaces with the control's own bounds.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (
                            target.getScreenBounds()),
                        menuAnswer (std::move (handler)));
}

std::function<void (int)> SorvaneContent::menuAnswer (std::function<void (SorvaneContent&, int)> handler)
{
    // The answer can come after the editor closed: it reaches the content only while the content exists.
    return [safe = juce::Component::SafePointer<SorvaneContent> (this), handler = std::move (handler)] (int id)
    {
        if (safe != nullptr)
            handler (*safe, id);
    };
}

//======================================================================================================================
juce::PopupMenu SorvaneContent::moonTimeMenu() const
{
    juce::PopupMenu menu;
    const auto current = indexOf (processor.parameters.getParameter ("moonTime"));
    const auto names = params::noteDivisionNames();
    // Item IDs are index + 1, because a menu answers 0 when it is dismissed. An index of -1, for a
    // missing parameter, ticks nothing.
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (i + 1, names[i], true, i == current);
    return menu;
}

void SorvaneContent::moonTimeMenuChosen (int id)
{
    if (id < 1)
        return;
    writeChoice (processor.parameters.getParameter ("moonTime"), id - 1);
    updateMoonTimeCaption();
}

juce::PopupMenu SorvaneContent::evaTimeMenu() const
{
    auto raw = [this] (const char* id)
    {
        const auto* value = processor.parameters.getRawParameterValue (id);
        return value != nullptr ? value->load() : 0.0f;
    };
    // The sync switch decides which half of the menu can carry the tick: seconds when it is off,
    // bars when it is on.
    const auto synced = raw ("transitSync") > 0.5f;
    const auto rate = raw ("transitRate");
    const auto bars = (int) raw ("transitBars");

    juce::PopupMenu menu;
    menu.addSectionHeader ("SECONDS");
    // Seconds take IDs 1 to 13. The rate may lie between the offered steps, so an item is ticked
    // only when it is less than half a second away: 19.7 ticks "20 s", while 25 ticks nothing.
    for (size_t i = 0; i < evaSeconds.size(); ++i)
        menu.addItem ((int) i + 1, juce::String (evaSeconds[i]) + " s", true,
                      ! synced && std::abs (rate - (float) evaSeconds[i]) < 0.5f);
    menu.addSectionHeader ("BARS");
    const auto& barNames = params::transitBarNames();
    // Bars take IDs 100 to 112, clear of the seconds, which lets evaTimeMenuChosen tell the two
    // apart by ID alone.
    for (int j = 0; j < 13; ++j)
        menu.addItem (100 + j, barNames[j], true, synced && bars == j);
    return menu;
}

void SorvaneContent::evaTimeMenuChosen (int id)
{
    if (id < 1)
        return;
    if (id < 100)
    {
        // ID 7 is evaSeconds[6], 20 s. The length is written before the sync switch in both
        // branches, so that a change of mode lands on the length just picked.
        setTransitParameter ("transitRate", (float) evaSeconds[(size_t) juce::jlimit (0, 12, id - 1)]);
        setTransitParameter ("transitSync", 0.0f);
    }
    else
    {
        setTransitParameter ("transitBars", (float) (id - 100));
        setTransitParameter ("transitSync", 1.0f);
    }
}

juce::PopupMenu SorvaneContent::temperamentMenu() const
{
    const auto current = indexOf (processor.parameters.getParameter ("temperament"));
    const auto scaleLoaded = processor.scaleName.isNotEmpty();

    juce::PopupMenu menu;
    for (int i = 0; i < (int) temperaments.size(); ++i)
    {
        const auto& t = temperaments[(size_t) i];
        const auto text = t.label != nullptr ? juce::String (t.label) + " (" + t.name + ")" : juce::String (t.name);
        // A loaded scale takes the tick from the table's entries, although the temperament
        // parameter still holds its index.
        menu.addItem (i + 1, text, true, ! scaleLoaded && i == current);
    }
    menu.addSeparator();
    if (scaleLoaded)
        menu.addItem (1000, processor.scaleName, true, true);
    menu.addItem (1001, "Load .scl file...", true, false);
    return menu;
}

void SorvaneContent::temperamentMenuChosen (int id)
{
    if (id == 1001)
    {
        chooseScalaFile();
        return;
    }
    // Besides a dismissed menu, this turns away ID 1000, the loaded scale's own row, so picking it
    // keeps the scale. That holds while the table has fewer than 1000 entries.
    if (id < 1 || id > (int) temperaments.size())
        return;

    // Done for each valid pick, even of the index the parameter already holds: with a scale
    // loaded, that pick writes no new value, and clearing the scale is its whole effect.
    processor.clearScale();
    writeChoice (processor.parameters.getParameter ("temperament"), id - 1);
    temperPick.repaint();
}

//======================================================================================================================
juce::PopupMenu SorvaneContent::destinationMenu (const juce::String& paramId) const
{
    juce::PopupMenu menu;
    const auto* parameter = processor.parameters.getParameter (paramId);
    if (parameter == nullptr)
        return menu;

    const auto current = indexOf (parameter);
    const auto names = params::destinationNames();
    for (const auto& section : params::destinationSections())
    {
        if (section.name != nullptr)
        {
            menu.addSeparator();
            menu.addSectionHeader (section.name);
        }
        // The ID comes from the stored index, not from the position in the menu, so sections can
        // be regrouped without changing what a pick writes. An index past the names gets an empty
        // text.
        for (auto d : section.indices)
            menu.addItem (d + 1, d < names.size() ? names[d] : juce::String(), true, d == current);
    }
    return menu;
}

void SorvaneContent::destinationMenuChosen (const juce::String& paramId, int id)
{
    if (id < 1)
        return;
    writeChoice (processor.parameters.getParameter (paramId), id - 1);
    updateDestinationCaptions();
}

void SorvaneContent::showDestinationMenu (const char* paramID, juce::Component& target)
{
    if (processor.parameters.getParameter (paramID) == nullptr)
        return;

    // The ID is copied into a String because the answer arrives after this method has returned.
    showMenuAt (destinationMenu (paramID), target,
                [id = juce::String (paramID)] (SorvaneContent& c, int result) { c.destinationMenuChosen (id, result); });
}
} // namespace sorvane
