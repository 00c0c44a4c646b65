/*
 * Carries a choice parameter's value to a combo box and the user's picks back, with setSelection
 * muting comboBoxChanged while it moves the box, so that a parameter change cannot echo back as a
 * new gesture.
 */
#include "editor/ChoiceIdAttachment.h"

namespace sorvane
{
ChoiceIdAttachment::ChoiceIdAttachment (juce::RangedAudioParameter& parameter, juce::ComboBox& boxToUse)
    : box (boxToUse), attachment (parameter, [this] (float value) { setSelection (value); })
{
    attachment.sendInitialUpdate();
    box.addListener (this);
}

ChoiceIdAttachment::~ChoiceIdAttachment()
{
    box.removeListener (this);
}

std::unique_ptr<ChoiceIdAttachment> ChoiceIdAttachment::make (juce::AudioProcessorValueTreeState& tree,
                                                              const juce::String& id, juce::ComboBox& box)
{
    if (auto* parameter = tree.getParameter (id))
        return std::make_unique<ChoiceIdAttachment> (*parameter, box);
    return nullptr;
}

void ChoiceIdAttachment::setSelection (float plainValue)
{
    // Item ID 0 means no selection in JUCE, hence the offset: plain value 3 selects ID 4, and
    // comboBoxChanged turns ID 4 back into 3.
    const auto id = juce::roundToInt (plainValue) + 1;
    if (id == box.getSelectedId())
        return;

    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    box.setSelectedId (id, juce::dontSendNotification);
}

void ChoiceIdAttachment::comboBoxChanged (juce::ComboBox*)
{
    if (ignoreCallbacks || box.getSelectedId() < 1)
        return;

    attachment.setValueAsCompleteGesture ((float) (box.getSelectedId() - 1));
}
} // namespace sorvane
