// The TEXTURE and MIDI pages' views as the editor places them, for the gallery.

#include "TextureSheet.h"

#include "Screens.h"

#include "look/HaverinLookAndFeel.h"
#include "look/Painters.h"
#include "plugin/SorvaneProcessor.h"
#include "views/AnchorView.h"
#include "views/BendDisc.h"
#include "views/Frames.h"
#include "views/TemperPick.h"

namespace
{
// Converts from the parameter's own units to 0 to 1; an id the processor does not have is passed
// over.
void setParameter (sorvane::SorvaneProcessor& processor, const juce::String& id, float value)
{
    if (auto* p = processor.parameters.getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (value));
}

/** The views on one processor; the second picker reads a processor with a Scala scale loaded. */
struct TextureSheet : juce::Component
{
    TextureSheet (sorvane::SorvaneProcessor& processor)
        : anchors (processor)
    {
        setLookAndFeel (&look);
        // Runs resized() at once, so the views have their bounds before the timer steps below.
        setSize (1400, 760);

        const float weights[] = { 0.05f, 0.18f, 0.62f, 0.0f, 0.31f, 0.9f, 0.12f };
        for (size_t k = 0; k < 7; ++k)
            processor.readout.anchorWeights[k] = weights[k];
        setParameter (processor, "gravity", 0.7f);
        setParameter (processor, "biasGlass", 0.45f);
        setParameter (processor, "biasTide", -0.8f);
        setParameter (processor, "biasFlare", 0.004f);
        setParameter (processor, "bendRange", 6.0f);
        setParameter (processor, "temperament", 3.0f);
        setParameter (processor, "temperRoot", 4.0f);
        // In the anchor view's own coordinates: the sheet's middle, 700, less the view's left
        // edge, 92, gives 608.
        anchors.waveCentre = 700.0f - 92.0f;
        anchors.raiseFlash (0.6f);
        for (int i = 0; i < 40; ++i)
            anchors.timerCallback();
        // After 40 steps by hand the timer is stopped, so the picture stays at that step however
        // late it is painted.
        anchors.stopTimer();

        // Loading the scale into the shared processor would change the first picker too, so the
        // second has its own.
        scaleProcessor = std::make_unique<sorvane::SorvaneProcessor>();
        juce::String error;
        // Scala text: lines opening with ! are comments, then come the description, the note count
        // and as many ratios, here 7 up to the octave 2/1.
        scaleProcessor->loadScale ("! seven.scl\nSeven-limit sevenths over a long name\n 7\n!\n 8/7\n 7/6\n 5/4\n"
                                   " 4/3\n 3/2\n 7/4\n 2/1\n",
                                   "septimal-sevenths-long.scl", error);

        for (auto* disc : { &disc, &turning })
        {
            disc->processor = &processor;
            disc->onFlip = [] {};
            disc->pitchWheel = 0.45f;
            disc->modWheel = 0.6f;
        }
        disc.buttonHover = true;
        turning.flipAmount = 0.5f;

        picker.processor = &processor;
        scalePicker.processor = scaleProcessor.get();
        for (auto* p : { &picker, &scalePicker })
        {
            // The content draws the picker's buttons in the screen style.
            for (auto* b : { &p->nameButton, &p->prevTemperament, &p->nextTemperament, &p->prevRoot, &p->nextRoot })
                b->getProperties().set ("onScreen", true);
            p->timerCallback();
        }

        addAndMakeVisible (backdrop);
        addAndMakeVisible (frame);
        addAndMakeVisible (screens);
        for (auto* c : std::initializer_list<juce::Component*> { &anchors, &disc, &turning, &picker, &scalePicker })
            addAndMakeVisible (c);
    }

    // The look is a member and is gone before the Component base is destroyed, so it is detached
    // first.
    ~TextureSheet() override { setLookAndFeel (nullptr); }

    void resized() override
    {
        backdrop.setBounds (getLocalBounds());
        frame.setBounds (getLocalBounds());
        screens.setBounds (getLocalBounds());
        // The first window leaves 8 px round the anchor view (92 - 84); the second holds the four
        // square views, 300 px apart.
        screens.areas = { { 84.0f, 138.0f, 1014.0f, 330.0f }, { 84.0f, 480.0f, 1232.0f, 272.0f } };
        anchors.setBounds (92, 146, 998, 314);
        disc.setBounds (92, 484, 264, 264);
        turning.setBounds (392, 484, 264, 264);
        picker.setBounds (692, 484, 264, 264);
        scalePicker.setBounds (992, 484, 264, 264);
    }

    sorvane::HaverinLookAndFeel look;
    sorvane::Backdrop backdrop;
    sorvane::Frame frame;
    Screens screens;
    sorvane::AnchorView anchors;
    // Declared before the pickers, so it is destroyed after the one that points to it.
    std::unique_ptr<sorvane::SorvaneProcessor> scaleProcessor;
    sorvane::BendDisc disc, turning;
    sorvane::TemperPick picker, scalePicker;
};
} // namespace

// The views keep pointers to the processor, so it must outlive the sheet.
std::unique_ptr<juce::Component> makeTextureSheet (sorvane::SorvaneProcessor& processor)
{
    return std::make_unique<TextureSheet> (processor);
}
