// The About panel over a piece of the editor, for the gallery.

#include "AboutSheet.h"

#include "look/Fonts.h"
#include "look/HaverinLookAndFeel.h"
#include "look/Painters.h"
#include "platform/Skin.h"
#include "views/AboutPanel.h"

namespace
{
struct AboutSheet : juce::Component
{
    AboutSheet()
    {
        // Set before the children are added, which take their look from this parent.
        setLookAndFeel (&look);
        for (auto* b : {&save, &init, &hold})
            addAndMakeVisible (b);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.6);
        addAndMakeVisible (knob);
        // Added last, so it lies over the controls; resized gives it the whole sheet.
        addAndMakeVisible (about);
        // setSize calls resized at once, so it comes after the controls are set up.
        setSize (760, 460);
    }

    // The look is a member and is gone before the Component base is destroyed, so it has to be
    // detached here.
    ~AboutSheet() override { setLookAndFeel (nullptr); }

    void resized() override
    {
        save.setBounds (20, 14, 70, 26);
        init.setBounds (96, 14, 70, 26);
        hold.setBounds (660, 14, 80, 26);
        knob.setBounds (40, 360, 80, 80);
        about.setBounds (getLocalBounds());
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (mirrow::skin::current().panel);
        mirrow::skin::drawScreen (g, {20.0f, 52.0f, 720.0f, 290.0f}, 14.0f);
        g.setColour (mirrow::skin::current().screenText);
        g.setFont (mirrow::theme::sans (18.0f));
        g.drawText ("The editor lies under the About card", 20, 52, 720, 290, juce::Justification::centred);
    }

    // Declared before the controls, so it is destroyed after them.
    sorvane::HaverinLookAndFeel look;
    juce::TextButton save{"SAVE"}, init{"INIT"}, hold{"HOLD"};
    juce::Slider knob;
    sorvane::AboutPanel about;
};
} // namespace

std::unique_ptr<juce::Component> makeAboutSheet()
{
    return std::make_unique<AboutSheet>();
}
