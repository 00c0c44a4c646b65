#include "editor/AudioSettingsDialog.h"

namespace sorvane
{
/** The dialog's content, laid out as the framework's own: the muting row (when there is one) above the chooser, the
    whole as tall as the chooser asks. */
class AudioSettingsDialog::Panel : public juce::Component
{
public:
    Panel (juce::AudioDeviceManager& devices, int maxInputs, int maxOutputs, bool midiOutput, juce::Value* muteInput)
        : chooser (devices, 0, maxInputs, 0, maxOutputs, true, midiOutput, true, false),
          muteLabel ({}, "Feedback Loop:"),
          muteButton ("Mute audio input")
    {
        setOpaque (true);
        addAndMakeVisible (chooser);
        if (muteInput != nullptr)
        {
            muteButton.setClickingTogglesState (true);
            muteButton.getToggleStateValue().referTo (*muteInput);
            addAndMakeVisible (muteButton);
            addAndMakeVisible (muteLabel);
            muteLabel.attachToComponent (&muteButton, true);
        }
        setSize (500, 550);
        fitToChooser();
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::ResizableWindow::backgroundColourId)); }

    void resized() override
    {
        const juce::ScopedValueSetter<bool> placing (resizing, true);
        auto area = getLocalBounds();
        if (muteButton.isVisible())
        {
            const auto row = chooser.getItemHeight();
            const auto top = area.removeFromTop (row);
            muteButton.setBounds (top.proportionOfWidth (0.35f), row / 2, top.proportionOfWidth (0.6f), row);
            area.removeFromTop (row / 2);
        }
        chooser.setBounds (area);
    }

    void childBoundsChanged (juce::Component* child) override
    {
        if (! resizing && child == &chooser)
            fitToChooser();
    }

    juce::AudioDeviceSelectorComponent chooser;

private:
    void fitToChooser()
    {
        const auto row = chooser.getItemHeight();
        setSize (getWidth(), chooser.getHeight() + (muteButton.isVisible() ? row + row / 2 : 0));
    }

    juce::Label muteLabel;
    juce::ToggleButton muteButton;
    bool resizing = false;
};

AudioSettingsDialog::AudioSettingsDialog (juce::AudioDeviceManager& devices, int maxInputs, int maxOutputs,
                                          bool midiOutput, juce::Value* muteInput)
    : juce::DialogWindow ("Audio/MIDI Settings", mirrow::skin::current().base, true, false), skin (*this)
{
    // The controls copy some of their colours from the look when it is set (a choice box's text): a new skin is
    // given to them afresh.
    skin.onSkinChanged = [this] { sendLookAndFeelChange(); };
    setUsingNativeTitleBar (false);
    setContentOwned (new Panel (devices, maxInputs, maxOutputs, midiOutput, muteInput), true);
    setResizable (false, false);
}

AudioSettingsDialog::~AudioSettingsDialog()
{
    // The content is drawn in the skin's look, which goes before the window's base class clears it.
    clearContentComponent();
}

juce::Component::SafePointer<AudioSettingsDialog> AudioSettingsDialog::show (juce::AudioDeviceManager& devices,
                                                                             int maxInputs, int maxOutputs,
                                                                             bool midiOutput, juce::Value* muteInput)
{
    auto* dialog = new AudioSettingsDialog (devices, maxInputs, maxOutputs, midiOutput, muteInput);
    dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
    dialog->addToDesktop (dialog->getDesktopWindowStyleFlags());
    dialog->setVisible (true);
    dialog->enterModalState (true, nullptr, true);
    return dialog;
}

juce::AudioDeviceSelectorComponent& AudioSettingsDialog::chooser()
{
    return static_cast<Panel*> (getContentComponent())->chooser;
}

void AudioSettingsDialog::closeButtonPressed()
{
    setVisible (false);
}
} // namespace sorvane
