#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
/** Ties a list to a choice parameter by item ID: item ID - 1 is the choice index, whatever order the items stand in
    (the destination lists group their items under headings, in an order that is not the stored one). Choosing an
    item is one change gesture; a parameter change selects its item without notification. Message thread. */
class ChoiceIdAttachment : private juce::ComboBox::Listener
{
public:
    ChoiceIdAttachment (juce::RangedAudioParameter& parameter, juce::ComboBox& box);
    ~ChoiceIdAttachment() override;

    /** Attaches box to the parameter of that ID; null (box untouched) when the tree has no such ID. */
    static std::unique_ptr<ChoiceIdAttachment> make (juce::AudioProcessorValueTreeState& tree, const juce::String& id,
                                                     juce::ComboBox& box);

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void setSelection (float plainValue);

    juce::ComboBox& box;
    juce::ParameterAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (ChoiceIdAttachment)
};
} // namespace sorvane
