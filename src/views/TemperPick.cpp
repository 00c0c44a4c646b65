// The temperament picker: its buttons, timer, steps and painting.

#include "views/TemperPick.h"

#include "look/Fonts.h"
#include "look/LabelStyles.h"
#include "platform/Skin.h"
#include "plugin/ChoiceLists.h"
#include "plugin/SorvaneProcessor.h"
#include "plugin/Temperament.h"

#include <cmath>

namespace sorvane
{
TemperPick::TemperPick()
{
    for (auto* button : { &nameButton, &prevTemperament, &nextTemperament, &prevRoot, &nextRoot })
        addAndMakeVisible (button);
    setInterceptsMouseClicks (false, true);
    setWantsKeyboardFocus (true);
}

TemperPick::~TemperPick()
{
    // Stops the callbacks before the members that timerCallback reads are destroyed.
    stopTimer();
}

//======================================================================================================================
int TemperPick::currentChoice (const juce::String& id) const
{
    // The raw value is the parameter's real value, not its 0..1 form, so the cast gives the index
    // directly. Without a processor or a parameter of that id the choice reads as 0.
    const auto* raw = processor != nullptr ? processor->parameters.getRawParameterValue (id) : nullptr;
    return raw != nullptr ? (int) raw->load() : 0;
}

void TemperPick::stepRoot (int n)
{
    auto* parameter = processor != nullptr ? processor->parameters.getParameter ("temperRoot") : nullptr;
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    // getValue is normalised to 0..1, so it is converted back to a root number, and rounding
    // absorbs the float error of that conversion.
    const auto current = juce::roundToInt (range.convertFrom0to1 (parameter->getValue()));
    // The second modulo handles negative steps, because % keeps the sign in C++: from 0, a step of
    // -1 gives -1, then 11.
    const auto target = ((current + n) % 12 + 12) % 12;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue ((float) target)));
    parameter->endChangeGesture();
    repaint();
}

void TemperPick::chooseTemperament (int index)
{
    if (processor == nullptr)
        return;
    // The scale goes first because it takes precedence over the temperament in deviation and on
    // the name button. It is dropped even when the parameter lookup below fails.
    processor->clearScale();
    auto* parameter = processor->parameters.getParameter ("temperament");
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (range.convertTo0to1 ((float) juce::jlimit (0, 5, index)));
    parameter->endChangeGesture();
    repaint();
}

void TemperPick::stepTemperament (int delta)
{
    const auto count = (int) temperaments.size();
    // The inner remainder is always above -count, so adding count makes it positive: with six
    // entries, stepping -1 from 0 gives 5. While a scale is loaded, the step counts from the
    // temperament parameter underneath it, and chooseTemperament drops the scale.
    chooseTemperament ((count + (currentChoice ("temperament") + delta) % count) % count);
}

juce::String TemperPick::scaleLabel (const juce::String& fileName)
{
    // Only the last extension is removed, so "a.b.scl" becomes "a.b". A name whose only dot comes
    // first stays whole rather than becoming empty.
    const auto dot = fileName.lastIndexOfChar ('.');
    const auto stem = dot > 0 ? fileName.substring (0, dot) : fileName;
    return stem.length() > 12 ? stem.substring (0, 10) + ".." : stem;
}

float TemperPick::deviation (int pitchClass, int root) const
{
    const auto d = pitchClass - root;
    if (processor != nullptr && processor->scaleName.isNotEmpty() && processor->scaleTable.count > 0)
    {
        // Degree k of the scale lies cents[k - 1] above the root; the last degree is the period.
        const auto& table = processor->scaleTable;
        const auto n = table.count;
        // Rounding down, not towards zero, places notes below the root in the period beneath it,
        // which keeps s within 0..n - 1. With 12 degrees, pitch class 0 and root 9, d is -9, q is
        // -1 and s is 3.
        const auto q = (int) std::floor ((double) d / (double) n);
        const auto s = d - q * n;
        const auto cents = (double) q * table.cents[(size_t) (n - 1)] + (s == 0 ? 0.0 : table.cents[(size_t) (s - 1)]);
        // The remainder measures the distance to the nearest equal-tempered semitone. Continuing
        // the example, a period of 1200 and a third degree at 316 give -884 cents against -900, so
        // the result is 16.
        const auto off = std::remainder (cents - 100.0 * d, 100.0);
        return std::isfinite (off) ? (float) off : 0.0f;
    }
    const auto& temperament = temperaments[(size_t) juce::jlimit (0, 5, currentChoice ("temperament"))];
    // The table counts from the root, so a negative d is wrapped first: -9 reads entry 3.
    return temperament.cents[(size_t) (((d % 12) + 12) % 12)];
}

//======================================================================================================================
void TemperPick::resized()
{
    // paint halves the size with the same integer division, so the buttons and the drawn text
    // share one centre even at odd sizes.
    const auto cx = getWidth() / 2;
    const auto cy = getHeight() / 2;
    nameButton.setBounds (cx - 58, cy - 43, 116, 30);
    prevTemperament.setBounds (nameButton.getX() - 34, nameButton.getY(), 30, nameButton.getHeight());
    nextTemperament.setBounds (nameButton.getRight() + 4, nameButton.getY(), 30, nameButton.getHeight());
    prevRoot.setBounds (cx - 77, cy - 3, 30, 30);
    nextRoot.setBounds (cx + 47, cy - 3, 30, 30);
}

void TemperPick::visibilityChanged()
{
    // isVisible is this component's own flag, so hiding only a parent does not stop the timer.
    if (isVisible())
        startTimer (100);
    else
        stopTimer();
}

bool TemperPick::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Escape with one of these modifiers is left unhandled, so it can travel on to other key
    // handlers.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;
    if (onClose != nullptr)
        onClose();
    return true;
}

void TemperPick::timerCallback()
{
    if (processor == nullptr)
        return;

    const auto temperament = currentChoice ("temperament");
    const auto root = currentChoice ("temperRoot");
    const auto scaleName = processor->scaleName;

    bool notify = false;
    // The first tick differs from -1, so it fills in the button text without a report. A change
    // beneath a loaded scale is recorded but not reported, while a change of root or scale alone
    // only refreshes the display.
    if (temperament != lastTemperament)
        notify = lastTemperament >= 0 && scaleName.isEmpty();
    else if (root == lastRoot && scaleName == lastScaleName)
        return;

    // The new state is stored before the callback at the end, so code running from there sees
    // current values.
    lastTemperament = temperament;
    lastRoot = root;
    lastScaleName = scaleName;

    const auto text = scaleName.isNotEmpty() ? scaleLabel (scaleName)
                                             : temperamentLabel (juce::jlimit (0, 5, temperament));
    if (nameButton.getButtonText() != text)
        nameButton.setButtonText (text);
    repaint();
    if (notify && onTemperamentChanged != nullptr)
        onTemperamentChanged();
}

void TemperPick::paint (juce::Graphics& g)
{
    if (processor == nullptr)
        return;

    const auto& skin = mirrow::skin::current();
    const auto cx = (float) (getWidth() / 2);
    const auto cy = (float) (getHeight() / 2);
    const auto root = juce::jlimit (0, 11, currentChoice ("temperRoot"));

    const auto small = mirrow::theme::sansTracked (10.0f, false, 0.26f);
    g.setFont (small);
    g.setColour (skin.screenDim);
    g.drawText (processor->scaleName.isNotEmpty() ? "SCALA FILE" : "TEMPERAMENT",
                juce::Rectangle<float> (cx - 100.0f, cy - 71.0f, 200.0f, 14.0f), juce::Justification::centred, false);

    const auto name = params::rootNoteNames()[root];
    const auto large = mirrow::theme::sans (13.0f);
    const auto f = small.getStringWidthFloat ("ROOT");
    const auto w = large.getStringWidthFloat (name);
    // The word, a 10 pixel gap and the note name are centred as one group: widths of 30 and 10
    // start it 25 pixels left of the centre.
    const auto left = cx - (f + 10.0f + w) / 2.0f;
    g.drawText ("ROOT", juce::Rectangle<float> (left, cy + 4.0f, f + 2.0f, 16.0f), juce::Justification::centredLeft,
                false);
    g.setFont (large);
    g.setColour (skin.screenText);
    g.drawText (name, juce::Rectangle<float> (left + f + 10.0f, cy + 4.0f, w + 2.0f, 16.0f),
                juce::Justification::centredLeft, false);

    const auto baseline = cy + 43.0f;
    g.setColour (skin.screenLine);
    g.drawLine (cx - 61.0f, baseline, cx + 61.0f, baseline, 1.0f);

    for (int i = 0; i < 12; ++i)
    {
        const auto x = cx - 55.0f + 10.0f * (float) i;
        const auto d = deviation (i, root);
        // Two cents make one pixel, capped at 13: 20 cents give 10 pixels, and anything from 26 up
        // looks the same. A pitch class with no deviation still gets a 1 pixel bar.
        const auto e = juce::jmax (1.0f, juce::jmin (std::abs (d) / 2.0f, 13.0f));
        g.setColour (i == root ? accentInk() : skin.screenDim.brighter (0.2f));
        // Sharp bars grow up from the baseline and flat ones hang below it.
        g.fillRoundedRectangle (x - 2.0f, d >= 0.0f ? baseline - e : baseline, 4.0f, e, 1.0f);
    }
}
} // namespace sorvane
