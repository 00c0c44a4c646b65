// The OSC MIXER page's views as the editor places them, for the gallery.

#include "MixerSheet.h"

#include "look/HaverinLookAndFeel.h"
#include "look/Painters.h"
#include "platform/Skin.h"
#include "plugin/SorvaneProcessor.h"
#include "support/MixerArms.h"
#include "views/ClickTargets.h"
#include "views/Frames.h"
#include "views/GhostRim.h"
#include "views/Horizon.h"
#include "views/RadialMixer.h"
#include "views/TakeStrip.h"
#include "views/TiltGhost.h"

#include <cmath>

namespace
{
// Synthesises a mono take with a voice-like outline. Six seconds make 6 * 48000 = 288000 samples.
std::shared_ptr<const ostvel::VoiceSample> makeTake (const juce::String& name, double seconds)
{
    const auto rate = 48000.0;
    juce::AudioBuffer<float> audio (1, (int) (seconds * rate));
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const auto t = i / rate;
        // Swings between 0.2 and 1.0, so the waveform swells and sinks without falling silent.
        const auto swell = 0.6 + 0.4 * std::sin (juce::MathConstants<double>::twoPi * 0.7 * t);
        // The decay leaves about 3 percent at six seconds. With both factors at most 1, the
        // samples stay within 0.8 either way.
        const auto envelope = std::exp (-0.6 * t) * swell;
        audio.setSample (0, i, (float) (0.8 * envelope * std::sin (juce::MathConstants<double>::twoPi * 196.0 * t)));
    }
    return ostvel::VoiceSample::create (audio, rate, name);
}

// Places everything in the constructor, as it has no resized of its own. The views keep pointers
// to the processor and to sibling members, so the processor must outlive the sheet.
struct MixerSheet : juce::Component
{
    explicit MixerSheet (sorvane::SorvaneProcessor& processor)
    {
        setLookAndFeel (&look);
        setSize (1400, 760);

        torvik::testing::fillArms (mixer);
        const float levels[] = { 0.85f, 0.55f, 0.6f, 0.35f };
        const float activities[] = { 0.6f, 0.2f, 0.0f, 0.1f };
        for (size_t i = 0; i < 4; ++i)
        {
            mixer.arms[i].level = levels[i];
            mixer.arms[i].activity = activities[i];
            // Copied after the level and the activity are set, so the two mixers differ only in
            // what is changed below.
            focused.arms[i] = mixer.arms[i];
        }
        focused.arms[2].silent = true;
        focused.focus = 1.0f;
        for (auto* m : { &mixer, &focused })
        {
            m->bind (&processor);
            addAndMakeVisible (*m);
        }
        mixer.setBounds (454, 130, 420, 420);
        focused.setBounds (930, 160, 360, 360);
        // Hover states are forced, since a snapshot has no mouse.
        mixer.ringButtonHover = true;
        focused.rimHover = true;

        processor.scopeOn = true;
        // Fills the whole scope ring with a 220 Hz tone and its third harmonic, at most 0.4 + 0.15
        // = 0.55 high. The fundamental set afterwards matches this tone.
        for (int i = 0; i < sorvane::scopeSize; ++i)
        {
            const auto t = i / 48000.0;
            processor.readout.scopeRing[(size_t) i]
                = (float) (0.4 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)
                           + 0.15 * std::sin (juce::MathConstants<double>::twoPi * 660.0 * t));
        }
        processor.readout.fundamental = 220.0f;

        retrograde.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        retrograde.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        retrograde.setRange (0.0, 1.0);
        retrograde.setValue (0.3);
        horizon.mixer = &mixer;
        // The retrograde slider is never added as a child, so it is not drawn itself; it only
        // serves the horizon.
        horizon.knob = &retrograde;
        // Read after the mixer has its bounds, so that the hub belongs to the size shown.
        const auto hub = mixer.geometry().hub;
        horizon.hubRadius = hub;
        horizon.setBounds (juce::Rectangle<int> (120, 120).withCentre (mixer.getBounds().getCentre()));
        addAndMakeVisible (horizon);

        const char* captions[] = { "WAVES", "BINARY STAR", "CAPTURE", "SOLAR WIND" };
        const juce::Rectangle<int> places[] = { { 70, 140, 360, 180 }, { 70, 340, 360, 200 }, { 30, 570, 300, 80 },
                                                { 340, 570, 200, 24 } };
        for (size_t i = 0; i < 4; ++i)
        {
            frames[i].caption = captions[i];
            frames[i].meter = i == 0 ? 0.7f : i == 1 ? 0.0f : i == 2 ? 0.25f : -1.0f;
            frames[i].captionRight = i == 1;
            frames[i].beadShown = i < 2;
            frames[i].beadLit = i == 0;
            frames[i].setBounds (places[i]);
            addAndMakeVisible (frames[i]);
            beads[i].frame = &frames[i];
            // Centres the target 14 pixels outside the frame's edge and 60 below its top. Frame 1
            // has its bead on the right, at x = 70 + 360 + 14 = 444; the first has it on the left,
            // at 56.
            beads[i].setBounds (juce::Rectangle<int> (24, 40).withCentre (
                { i == 1 ? places[i].getRight() + 14 : places[i].getX() - 14, places[i].getY() + 60 }));
            addAndMakeVisible (beads[i]);
        }

        for (auto* strip : { &strip, &zoomed, &empty })
            addAndMakeVisible (*strip);
        strip.setBounds (560, 600, 780, 56);
        zoomed.setBounds (560, 664, 780, 56);
        // This strip is never given a take, so it shows the empty state.
        empty.setBounds (560, 728, 780, 26);
        strip.setTake (makeTake ("a sung note", 6.0));
        strip.playhead = 0.4f;
        zoomed.setTake (makeTake ("a sung note", 6.0));
        // Set once the take is there; both numbers lie within its 288000 samples.
        zoomed.setView (60000, 90000);
        zoomed.loopBars = 4;

        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setBounds (1200, 0, 116, 116);
        addAndMakeVisible (knob);
        ghost.attach (&knob, 52.0f, 7.0f, 3.4f, false);
        ghost.setTilt (0.1f, 0.45f, 0.5f);
        // The ghost has the knob's bounds and is added after it, so it draws on top.
        ghost.setBounds (knob.getBounds());
        addAndMakeVisible (ghost);
        rim.radius = 30.0f;
        // A diameter of 60 in a box of 70 leaves 5 pixels on each side.
        rim.setBounds (1080, 23, 70, 70);
        addAndMakeVisible (rim);
    }

    ~MixerSheet() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (mirrow::skin::current().panel);
        // The screen reaches from 54, 118 to 1346, 566 and so holds both mixers and the two upper
        // frames; the rest lies on the panel.
        mirrow::skin::drawScreen (g, { 54.0f, 118.0f, 1292.0f, 448.0f }, 14.0f);
    }

    sorvane::HaverinLookAndFeel look;
    sorvane::RadialMixer mixer, focused;
    juce::Slider retrograde;
    sorvane::Horizon horizon;
    std::array<sorvane::GroupFrame, 4> frames;
    std::array<sorvane::BeadTarget, 4> beads;
    sorvane::TakeStrip strip, zoomed, empty;
    juce::Slider knob;
    sorvane::TiltGhost ghost;
    sorvane::GhostRim rim;
};
} // namespace

std::unique_ptr<juce::Component> makeMixerSheet (sorvane::SorvaneProcessor& processor)
{
    return std::make_unique<MixerSheet> (processor);
}
