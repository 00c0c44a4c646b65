/*
 * Passes changes both ways between slider and parameter, steered by two flags: ignoreCallbacks
 * keeps a value that came from the parameter from being written back, and inGesture decides
 * whether a change joins the open gesture or makes its own. The slider is held by reference and
 * must outlive the attachment.
 */
#include "views/SliderAttachment.h"

#include "views/Knob.h"

namespace sorvane
{
SliderAttachment::SliderAttachment (juce::RangedAudioParameter& p, juce::Slider& s)
    : parameter (p), slider (s), attachment (p, [this] (float v) { setSliderValue (v); })
{
    const auto range = parameter.getNormalisableRange();
    slider.setNormalisableRange ({ (double) range.start, (double) range.end, (double) range.interval,
                                   (double) range.skew, range.symmetricSkew });
    // The range must be in place first, because the slider limits the values it is given to it.
    attachment.sendInitialUpdate();
    slider.valueChanged();
    slider.addListener (this);
}

SliderAttachment::~SliderAttachment()
{
    slider.removeListener (this);
    // An attachment destroyed in mid-drag closes its gesture, so the host is not left with an open
    // one.
    if (inGesture)
        attachment.endGesture();
}

std::unique_ptr<SliderAttachment> SliderAttachment::make (juce::AudioProcessorValueTreeState& tree,
                                                          const juce::String& id, juce::Slider& slider)
{
    if (auto* p = tree.getParameter (id))
        return std::make_unique<SliderAttachment> (*p, slider);
    return nullptr;
}

void SliderAttachment::setSliderValue (float value)
{
    const juce::ScopedValueSetter<bool> svs (ignoreCallbacks, true);
    slider.setValue (value, juce::sendNotificationSync);
}

bool SliderAttachment::restarting() const
{
    if (auto* fine = dynamic_cast<const FineSlider*> (&slider))
        return fine->restartingDrag;
    return false;
}

void SliderAttachment::sliderValueChanged (juce::Slider*)
{
    if (ignoreCallbacks)
        return;
    if (inGesture)
        attachment.setValueAsPartOfGesture ((float) slider.getValue());
    else
        attachment.setValueAsCompleteGesture ((float) slider.getValue());
}

void SliderAttachment::sliderDragStarted (juce::Slider*)
{
    if (inGesture)
        return;
    inGesture = true;
    attachment.beginGesture();
}

void SliderAttachment::sliderDragEnded (juce::Slider*)
{
    // Skipping the end of a restarted drag leaves inGesture set, so the start that follows opens
    // no second gesture.
    if (! inGesture || restarting())
        return;
    inGesture = false;
    attachment.endGesture();
}
} // namespace sorvane
