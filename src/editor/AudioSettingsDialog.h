#pragma once

#include "editor/WindowSkin.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace sorvane
{
/** The Standalone's "Audio/MIDI Settings" window in the skin: the framework's device chooser (device type, output,
    sample rate, buffer size, MIDI inputs), and the muting of the audio input when the instrument could feed its
    output back into it, in a dialog drawn in a `WindowLookAndFeel`, its title bar its own (drawn in the skin, as the
    Standalone's is) rather than the window manager's. It follows each skin change while it is open. Escape and its
    close button close it. Message thread. */
class AudioSettingsDialog : public juce::DialogWindow
{
public:
    /** The chooser offers at most maxInputs input and maxOutputs output channels of devices, and MIDI outputs when
        midiOutput is set; muteInput, when given, is the value the "Mute audio input" toggle shows and sets. The
        dialog is not on the desktop yet: `show` puts it there. */
    AudioSettingsDialog (juce::AudioDeviceManager& devices, int maxInputs, int maxOutputs, bool midiOutput,
                         juce::Value* muteInput);
    ~AudioSettingsDialog() override;

    /** Opens a dialog in front of everything, centred on the screen, which takes every click and key until it is
        closed and then deletes itself; returns it while it is open. */
    static juce::Component::SafePointer<AudioSettingsDialog> show (juce::AudioDeviceManager& devices, int maxInputs,
                                                                   int maxOutputs, bool midiOutput,
                                                                   juce::Value* muteInput);

    /** The framework's device chooser inside the dialog. */
    juce::AudioDeviceSelectorComponent& chooser();
    /** The look the dialog and everything in it are drawn in. */
    WindowLookAndFeel& look() noexcept { return skin.look(); }

    /** Hides the dialog, which ends it (and deletes one opened by `show`). */
    void closeButtonPressed() override;

private:
    class Panel;

    WindowSkin skin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSettingsDialog)
};
} // namespace sorvane
