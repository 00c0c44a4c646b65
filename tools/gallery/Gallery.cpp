// Paints a sheet of every control of the look and sheets of the pages' views (OSC MIXER, TEXTURE and MIDI, the patch
// browser, the About panel in both skins at scale 1 and 2; the SKY page's in both skins), to PNG files in the folder given on the
// command line, so a person can check how they look.

#include "AboutSheet.h"
#include "MixerSheet.h"
#include "PatchesSheet.h"
#include "Screens.h"
#include "SkyViews.h"
#include "TemporaryHome.h"
#include "TextureSheet.h"
#include "look/ConsoleLookAndFeel.h"
#include "look/Geometry.h"
#include "look/HaverinLookAndFeel.h"
#include "look/LabelStyles.h"
#include "look/Painters.h"
#include "platform/Skin.h"
#include "plugin/SorvaneProcessor.h"
#include "support/PatchTree.h"
#include "views/ChromeFader.h"
#include "views/Frames.h"
#include "views/GlyphButtons.h"
#include "views/HeldKeyboard.h"
#include "views/HintGlow.h"
#include "views/Knob.h"
#include "views/SegmentSelector.h"
#include "views/ShapeRail.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <vector>

namespace
{
/** The free painters: surfaces, ring buttons, beads and the observatory glyph. */
struct Surfaces : juce::Component
{
    // Everything is drawn at fixed places in a 700 by 160 area, with the colours read from the
    // current skin at each paint.
    void paint (juce::Graphics& g) override
    {
        using namespace mirrow::skin;
        drawPlate (g, { 10.0f, 10.0f, 200.0f, 40.0f }, 6.0f);
        drawScreen (g, { 220.0f, 10.0f, 200.0f, 40.0f }, 6.0f);
        fillPanel (g, { 430.0f, 10.0f, 90.0f, 40.0f }, 6.0f, 1.0f);
        drawRaisedPanel (g, { 530.0f, 10.0f, 80.0f, 40.0f }, 6.0f, current().panel, false, false);
        drawRaisedPanel (g, { 620.0f, 10.0f, 80.0f, 40.0f }, 6.0f, current().buttonOn, true, true);
        drawStrip (g, { 10.0f, 60.0f, 690.0f, 4.0f });

        const juce::Point<float> c1 (60.0f, 120.0f), c2 (170.0f, 120.0f);
        g.setColour (current().track);
        // The two circles have the radius handed to drawRingButton below, so each button can be
        // judged on the ring it sits on. They are drawn first to lie beneath.
        g.drawEllipse (c1.x - 40.0f, c1.y - 40.0f, 80.0f, 80.0f, 1.5f);
        g.drawEllipse (c2.x - 40.0f, c2.y - 40.0f, 80.0f, 80.0f, 1.5f);
        drawRingButton (g, c1, 40.0f, current().screenLine.brighter (0.28f), false);
        drawRingButton (g, c2, 40.0f, current().accent, true);
        drawBead (g, 250.0f, 1.0f, 120.0f, current().screenLine.brighter (0.28f), false);
        drawBead (g, 300.0f, -1.0f, 120.0f, current().accent, true);
        g.setColour (current().text);
        strokeArc (g, { 360.0f, 120.0f }, 30.0f, -2.0f, 2.0f, 2.0f);
        sorvane::drawDish (g, 430.0f, 115.0f, 14.0f, current().caption, sorvane::accentInk());
        // Five lamps at levels 0, 0.25, 0.5, 0.75 and 1. The step of 22 leaves 6 pixels between
        // discs 16 wide.
        for (int i = 0; i < 5; ++i)
        {
            g.setColour (lampColour (current().accent, (float) i / 4.0f, false));
            g.fillEllipse (480.0f + 22.0f * (float) i, 110.0f, 16.0f, 16.0f);
        }
    }
};

// Holds the controls side by side, each frozen in the state to be shown: a snapshot has no mouse
// and no running animation, so hover, glow and levels are written straight into the fields. The
// controls attach to the processor's parameters, so the processor and the keyboard state must
// outlive the sheet.
struct Sheet : juce::Component
{
    Sheet (torvik::testing::PatchTree& processor, juce::MidiKeyboardState& keyboardState)
        : keyboard (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
    {
        setLookAndFeel (&look);
        // Later children lie in front. The backdrop, the frame and the screens cover the whole
        // sheet, so they have to be added before the controls.
        addAndMakeVisible (backdrop);
        addAndMakeVisible (frame);
        addAndMakeVisible (surfaces);
        addAndMakeVisible (screens);

        flatOff.setButtonText ("FLAT");
        flatOn.setButtonText ("TAB ON");
        // The look's variants are chosen by named properties on a plain TextButton, so a misspelt
        // name gives no compile error.
        flatOn.getProperties().set ("tab", true);
        flatOn.getProperties().set ("active", true);
        raisedOff.setButtonText ("RAISED");
        raisedOff.setClickingTogglesState (true);
        raisedOn.setButtonText ("ON");
        raisedOn.setClickingTogglesState (true);
        // The raised buttons show "on" through their toggle state, the flat and screen ones
        // through the "active" property.
        raisedOn.setToggleState (true, juce::dontSendNotification);
        screenOff.setButtonText ("SCREEN");
        screenOff.getProperties().set ("onScreen", true);
        screenOn.setButtonText ("LIT");
        screenOn.getProperties().set ("onScreen", true);
        screenOn.getProperties().set ("active", true);
        for (auto* b : { &flatOff, &flatOn, &raisedOff, &raisedOn, &screenOff, &screenOn })
            addAndMakeVisible (b);

        combo.addItemList ({ "Sine", "Triangle" }, 1);
        // Item ids start at 1, because a ComboBox uses 0 for nothing selected.
        combo.setSelectedId (1);
        addAndMakeVisible (combo);
        editor.setText ("search");
        addAndMakeVisible (editor);
        sorvane::styleHeading (heading, "HEADING");
        sorvane::styleCaption (caption, "CAPTION");
        addAndMakeVisible (heading);
        addAndMakeVisible (caption);

        keyOn.setToggleState (true, juce::dontSendNotification);
        starOn.setToggleState (true, juce::dontSendNotification);
        // Only undo is made available; redo stays as constructed for comparison.
        undo.available = true;
        lockOn.setToggleState (true, juce::dontSendNotification);
        // The controls are of different classes, so the list's type must be spelled out as
        // pointers to their common base.
        for (auto* c : std::initializer_list<juce::Component*> { &keyOff, &keyOn, &starOff, &starOn, &undo, &redo,
                                                                  &lockOff, &lockOn })
            addAndMakeVisible (c);
        // Both locks stand on the third dark screen placed in resized, hence the property.
        lockOff.getProperties().set ("onScreen", true);
        lockOn.getProperties().set ("onScreen", true);

        knob.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.attach (processor.parameters, "gravity");
        // Set after attaching, so the knob shows 0.62 whatever value the parameter held.
        knob.slider.setValue (0.62);
        addAndMakeVisible (knob.slider);
        inner.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        inner.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // These two sliders have no parameter to give them a range. JUCE's default is 0 to 10, on
        // which 0.25 would sit almost at the start.
        inner.setRange (0.0, 1.0);
        inner.setValue (0.25);
        addAndMakeVisible (inner);
        linear.setSliderStyle (juce::Slider::LinearHorizontal);
        linear.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        linear.setRange (0.0, 1.0);
        linear.setValue (0.4);
        addAndMakeVisible (linear);

        faderAttachment = sorvane::SliderAttachment::make (processor.parameters, "waveLevel", fader);
        fader.setValue (0.75);
        addAndMakeVisible (fader);

        const juce::StringArray waves { "SPECTRUM", "B", "C", "D", "E", "F", "G", "H", "ROSIN" };
        selector.attach (processor.parameters, "wave", waves);
        // Makes a glyph painter for one selector. The painter keeps a reference to its owner and
        // reads strokeWidth at each paint, so it must not outlive that selector.
        auto glyph = [] (sorvane::SegmentSelector& owner) {
            return [&owner] (juce::Graphics& g, int index, juce::Rectangle<float> area) {
                juce::Path p;
                // 24 straight pieces through 25 points approximate the curve.
                for (int j = 0; j <= 24; ++j)
                {
                    const auto t = (float) j / 24.0f;
                    // Index 0 shows one full wave and each further index a quarter more, so index
                    // 4 shows two. The swing of 0.4 of the height each way fills 80 percent of the
                    // area, and the minus sign makes positive values go up.
                    const auto y = area.getCentreY()
                                   - 0.4f * area.getHeight() * std::sin (juce::MathConstants<float>::twoPi * t * (1.0f + (float) index * 0.25f));
                    const juce::Point<float> q (area.getX() + t * area.getWidth(), y);
                    if (j == 0)
                        p.startNewSubPath (q);
                    else
                        p.lineTo (q);
                }
                g.strokePath (p, juce::PathStrokeType (owner.strokeWidth));
            };
        };
        selector.setGlyphs (14, glyph (selector));
        // Nine waves lie eight steps apart on the parameter's 0 to 1 scale, so 3/8 picks index 3,
        // the one named D.
        processor.parameters.getParameter ("wave")->setValueNotifyingHost (3.0f / 8.0f);
        addAndMakeVisible (selector);

        boundSelector.attach (processor.parameters, "wave", waves);
        boundSelector.setGlyphs (14, glyph (boundSelector));
        // These callbacks replace real bindings: segments 1 and 5 answer true, the second always
        // returns 5, and the last ignores its argument, so nothing outside the selector changes.
        boundSelector.bind ([] (int i) { return i == 1 || i == 5; }, [] { return 5; }, [] (int) {});
        boundSelector.levels[5] = 1.0f;
        boundSelector.hoverLevel = 1.0f;
        boundSelector.lastHover = 5;
        // With the timer stopped, no tick can move the levels and the hover set above before the
        // picture is taken.
        boundSelector.stopTimer();
        addAndMakeVisible (boundSelector);

        // The rail asks for its parameter through this function, which holds the processor by
        // reference.
        rail.getParameter = [&processor] { return processor.parameters.getParameter ("lfoShape"); };
        processor.parameters.getParameter ("lfoShape")->setValueNotifyingHost (0.5f);
        // Stands in for a mouse over the rail.
        rail.hover = 4;
        addAndMakeVisible (rail);

        // Two octaves from C to C, both ends included: 25 notes, 15 of them white keys.
        keyboard.setAvailableRange (48, 72);
        // Two white keys, E and G, and the black C sharp are shown held.
        keyboard.isHeld = [] (int note) { return note == 52 || note == 55 || note == 61; };
        addAndMakeVisible (keyboard);

        // Both glows are frozen at the same moment of their animation, so the round and the
        // rectangular shape can be compared.
        glowRound.clock = 1.25;
        glowRect.clock = 1.25;
        addAndMakeVisible (glowRound);
        addAndMakeVisible (glowRect);

        // Comes last because it calls resized, which lays out everything prepared above.
        setSize (720, 560);
    }

    ~Sheet() override { setLookAndFeel (nullptr); }

    void resized() override
    {
        backdrop.setBounds (getLocalBounds());
        frame.setBounds (getLocalBounds());
        surfaces.setBounds (10, 10, 700, 160);
        screens.setBounds (getLocalBounds());
        // Each area frames controls placed by the numbers below, so the two must be changed
        // together. The fader at 630, 260 with size 60 by 220 gets 6 pixels on each side: 624,
        // 254, 72 by 232. The first three areas lie under the screen buttons, the stars and the
        // locks.
        screens.areas = { { 370.0f, 176.0f, 172.0f, 36.0f }, { 384.0f, 212.0f, 92.0f, 38.0f }, { 574.0f, 212.0f, 92.0f, 38.0f },
                          { 336.0f, 306.0f, 288.0f, 68.0f }, { 14.0f, 364.0f, 212.0f, 52.0f },
                          { 624.0f, 254.0f, 72.0f, 232.0f } };

        int x = 20;
        for (auto* b : { &flatOff, &flatOn, &raisedOff, &raisedOn, &screenOff, &screenOn })
        {
            b->setBounds (x, 180, 80, 28);
            // Buttons 80 wide with gaps of 8. The sixth starts at 20 + 5 * 88 = 460 and ends at
            // 540, just short of the combo box at 548.
            x += 88;
        }
        combo.setBounds (548, 180, 150, 28);
        editor.setBounds (20, 218, 150, 26);
        heading.setBounds (180, 218, 100, 14);
        caption.setBounds (180, 232, 100, 14);

        x = 290;
        for (auto* c : std::initializer_list<juce::Component*> { &keyOff, &keyOn, &starOff, &starOn, &undo, &redo,
                                                                  &lockOff, &lockOn })
        {
            c->setBounds (x, 216, 40, 30);
            // Keys 40 wide with gaps of 8. The seventh, the first lock, lands at 290 + 6 * 48 =
            // 578, inside the screen area that begins at 574.
            x += 48;
        }

        knob.slider.setBounds (20, 260, 90, 90);
        inner.setBounds (120, 275, 60, 60);
        linear.setBounds (190, 290, 140, 24);
        fader.setBounds (630, 260, 60, 220);
        selector.setBounds (340, 260, 280, 44);
        boundSelector.setBounds (340, 310, 280, 60);
        rail.setBounds (20, 370, 200, 40);
        glowRound.setBounds (240, 360, 60, 60);
        glowRect.setBounds (320, 380, 120, 30);
        keyboard.setBounds (20, 490, 600, 60);
        // The range has 15 white keys, so 40 pixels each fill the keyboard's width of 600 exactly.
        keyboard.setKeyWidth (600.0f / 15.0f);
    }

    // Declared first so that it is destroyed after the controls that use it.
    sorvane::HaverinLookAndFeel look;
    sorvane::Backdrop backdrop;
    sorvane::Frame frame;
    Surfaces surfaces;
    Screens screens;
    juce::TextButton flatOff, flatOn, raisedOff, raisedOn, screenOff, screenOn;
    juce::ComboBox combo;
    juce::TextEditor editor;
    juce::Label heading, caption;
    sorvane::KeyboardKey keyOff, keyOn;
    sorvane::PatchStar starOff, starOn;
    sorvane::HistoryButton undo { false }, redo { true };
    sorvane::LockButton lockOff, lockOn;
    sorvane::Knob knob;
    sorvane::InnerSlider inner;
    juce::Slider linear;
    sorvane::ChromeFader fader;
    // Declared after the fader, so the attachment is gone before the slider it is connected to.
    std::unique_ptr<sorvane::SliderAttachment> faderAttachment;
    sorvane::SegmentSelector selector, boundSelector;
    sorvane::ShapeRail rail;
    sorvane::HeldKeyboard keyboard;
    sorvane::HintGlow glowRound { true }, glowRect { false };
};
} // namespace

// Returns 2 for a missing argument, 1 when the folder or a picture fails or the number of sheets
// is wrong, and 0 only when the full set was written.
int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "Usage: torvik_gallery <output folder>\n";
        return 2;
    }

    // JUCE's message manager and GUI must exist before any component and outlive them all, so this
    // stands ahead of every other JUCE object here.
    juce::ScopedJuceInitialiser_GUI juce;
    // A relative path is taken from the working directory; getChildFile returns an absolute one
    // unchanged.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    // A folder that already exists counts as success, so the gallery can be run again into the
    // same place.
    if (! folder.createDirectory())
    {
        std::cerr << "The folder " << folder.getFullPathName() << " could not be created.\n";
        return 1;
    }

    // Processors made here read and write their settings and presets in a temporary home, never the user's.
    TemporaryHome home;
    // Counts the pictures of the loop below for the final check; the SKY sheets report their own
    // number.
    int written = 0;
    {
        // The instrument's parameter tree on a bare processor: the controls attach to real parameters without the
        // engine or the settings files the real processor's construction touches.
        torvik::testing::PatchTree processor;
        juce::MidiKeyboardState keyboardState;
        // The mixer page's views read a real processor's flags and readout. Building it loads the embedded faces
        // every sheet's texts are set in.
        sorvane::SorvaneProcessor mixerProcessor;
        // The TEXTURE and MIDI views change parameters and the readout of their own processor.
        sorvane::SorvaneProcessor textureProcessor;
        for (const auto& skinName : mirrow::skin::names())
        {
            // The current skin is global and must be set before the sheets are built, since
            // constructors may fix colours. That is why the sheets are made anew for each skin
            // while the processors stay.
            mirrow::skin::setCurrent (skinName);
            Sheet sheet (processor, keyboardState);
            const auto mixerSheet = makeMixerSheet (mixerProcessor);
            const auto textureSheet = makeTextureSheet (textureProcessor);
            const auto patchesSheet = makePatchesSheet();
            const auto aboutSheet = makeAboutSheet();
            // Only borrows the sheets, which the locals above own until the end of this skin's
            // turn.
            const std::pair<juce::Component*, const char*> pages[] { { &sheet, "controls-" },
                                                                     { mixerSheet.get(), "mixer-" },
                                                                     { textureSheet.get(), "texture-" },
                                                                     { patchesSheet.get(), "patches-" },
                                                                     { aboutSheet.get(), "about-" } };
            for (const auto scale : { 1.0f, 2.0f })
            for (const auto& [page, prefix] : pages)
            {
                // The scale enlarges the drawing itself, not a finished picture: the 720 by 560
                // controls sheet gives 1440 by 1120 pixels at scale 2.
                const auto image = page->createComponentSnapshot (page->getLocalBounds(), true, scale);
                // For example controls-graphite-x2.png.
                const auto file = folder.getChildFile (juce::String (prefix)
                                                       + skinName.toLowerCase() + "-x"
                                                       + juce::String ((int) scale) + ".png");
                // FileOutputStream appends to an existing file, so without this a second run would
                // leave the old picture at the front.
                file.deleteFile();
                juce::FileOutputStream out (file);
                juce::PNGImageFormat png;
                // Opening is tested first, so nothing is written to a stream that failed to open.
                if (! out.openedOk() || ! png.writeImageToStream (image, out))
                {
                    std::cerr << "Could not write " << file.getFullPathName() << ".\n";
                    return 1;
                }
                std::cout << file.getFullPathName() << "\n";
                ++written;
            }
        }
    }
    // The SKY page's views, which draw a real processor's week and readout.
    const auto skySheets = writeSkyViewSheets (folder);
    // 20 is 2 skins by 5 pages by 2 scales, and the SKY page adds one sheet per skin. A new page,
    // skin or scale needs a new number here, or the run reports failure.
    return written == 20 && skySheets == 2 ? 0 : 1;
}
