/*
 * Checks the texture and MIDI pages of the editor's content: where their controls stand, when they
 * show, and how lists, readouts and the turning disc follow the parameters. The layout tests call
 * showSection first and then compare bounds with fixed tables in design pixels. One test compares
 * pixels, with the anchor view shown and hidden, for each skin and at two window sizes. Others
 * call the content's callbacks directly and read the result, pumping messages where a tween has to
 * finish. The last test needs no editor: it renders MIDI through a processor and reads the values
 * published for the wheels.
 */
#include "EditorFixture.h"

#include "platform/Skin.h"
#include "plugin/Destinations.h"
#include "support/ControlDriving.h"

namespace torvik::testing
{
namespace
{
using Rect = juce::Rectangle<int>;
using Content = sorvane::SorvaneContent;
} // namespace

// Adds nothing to ContentTest; it gives these tests a suite name of their own, while content,
// processor and the helpers come from the base.
class TextureMidiPages : public ContentTest
{
};

TEST_F (TextureMidiPages, TheTexturePageStandsWhereItsTableSays)
{
    content.showSection (Content::texture);
    // The temperature controls share one centre, (1208, 230): the 140 pixel knob, the 64 pixel
    // resonance knob inside it, the 72 pixel glow and the 188 pixel tilt ghost. Moving one of them
    // means moving the other three.
    const std::vector<std::pair<juce::Component*, Rect>> places {
        { &content.anchorView, { 92, 146, 998, 314 } },
        { &content.temperatureKnob, { 1138, 160, 140, 140 } },
        { &content.resonanceKnob, { 1176, 198, 64, 64 } },
        { &content.temperatureCaption, { 1108, 310, 124, 16 } },
        { &content.temperatureReadout, { 1232, 310, 76, 16 } },
        { &content.resonanceReadout, { 1232, 326, 76, 16 } },
        { &content.textureTiltGhost, { 1114, 136, 188, 188 } },
        { &content.tempLfoDepthKnob.slider, { 1129, 384, 58, 58 } },
        { &content.tempLfoRateKnob.slider, { 1229, 384, 58, 58 } },
        { &content.tempLfoRateKnob.value, { 1208, 442, 100, 18 } },
        { &content.tempLfoSyncButton, { 1250, 464, 56, 20 } },
        { &content.glow (10), { 1172, 194, 72, 72 } },
    };
    for (const auto& [component, bounds] : places)
    {
        SCOPED_TRACE (component->getName() + " " + component->getComponentID());
        EXPECT_EQ (component->getBounds(), bounds);
        // The glow is let off the visibility check; its bounds are still compared.
        EXPECT_TRUE (component == &content.glow (10) || component->isVisible());
    }
    EXPECT_FLOAT_EQ (content.anchorView.waveCentre, 608.0f);
    // The ghost reaches 11 pixels past the inner knob on each side, so a width of 70 means a knob
    // of 70 - 22 = 48.
    EXPECT_EQ (content.innerTiltGhost.getBounds(), content.innerTemperature.getBounds().expanded (11));
    EXPECT_EQ (content.innerTiltGhost.getWidth(), 70);
    EXPECT_TRUE (content.innerTiltGhost.isVisible());

    // Seven squares of 45 pixels would need 315, but the anchor view is 314 high. One step, from
    // 281 to 325, is therefore 44, and the last square ends at 415 + 45 = 460, the view's bottom
    // edge (146 + 314).
    const int glowTops[] = { 146, 191, 236, 281, 325, 370, 415 };
    for (int j = 0; j < 7; ++j)
        EXPECT_EQ (content.glow (12 + j).getBounds(), Rect (96, glowTops[j], 45, 45)) << j;

    // The TAIL row: the heading at the left, then its controls on one centre line; the rule after PING-PONG.
    EXPECT_EQ (content.tailHeading.getPosition(), juce::Point<int> (92, 466));
    // Measured from the neighbour's right edge, so the check holds whatever width the buttons take
    // from their text.
    EXPECT_EQ (content.moonbounceButton.getX(), content.embersButton.getRight() + 26);
    EXPECT_EQ (content.moonTimeValue.getY(), 475);
    EXPECT_EQ (content.tailRule.getX(), content.pingPongButton.getRight() + 10);
    // The rule ends flush with the anchor view above it: 92 + 998 = 1090.
    EXPECT_EQ (content.tailRule.getRight(), 1090);
    EXPECT_EQ (content.tailRule.getY(), 488);
}

TEST_F (TextureMidiPages, TheAnchorViewPaintsTheScreenBelowItAsTheWindowDoes)
{
    // The view paints what lies below it itself, so that its waveforms' repaints leave the content and the window's
    // background alone: its backdrop is what the window shows there without it.
    content.showSection (Content::texture);
    auto& view = content.anchorView;
    // An opaque component promises JUCE that it fills all its pixels, so JUCE may skip painting
    // what lies behind. The comparisons below check that the view's own backdrop makes up for
    // that.
    ASSERT_TRUE (view.isOpaque());
    auto& editor = *f.editor;
    // Kept so that the design size can be put back after the scaled passes.
    const auto designWidth = editor.getWidth(), designHeight = editor.getHeight();
    for (const auto& name : mirrow::skin::names())
    {
        ScopedSkin skin (name);
        SCOPED_TRACE (name);
        // The skin has to be in force before the snapshot, or the backdrop and the picture below
        // would be painted in different colours.
        content.applySkin();
        (void) editor.createComponentSnapshot (view.getBounds(), true, 1.0f);
        // The snapshot above is taken for its side effect and its picture dropped: painting the
        // view is what fills the backdrop layer for this skin.
        const auto backdrop = view.backdropLayer.image;
        ASSERT_TRUE (backdrop.isValid());
        // Equal bounds let the loops below use one (x, y) for both pictures; a different size
        // would compare unrelated pixels.
        ASSERT_EQ (backdrop.getBounds(), view.getLocalBounds());

        // Hidden for one snapshot, so that the picture holds what the content and the window paint
        // there. It has to be shown again before the next skin, whose backdrop comes from painting
        // it.
        view.setVisible (false);
        const auto below = editor.createComponentSnapshot (view.getBounds(), true, 1.0f);
        view.setVisible (true);
        // Counts the pixels whose colours lie more than 2 apart by colourDistance; smaller
        // differences are accepted, as from rounding in blending.
        int apart = 0;
        for (int y = 0; y < below.getHeight(); ++y)
            for (int x = 0; x < below.getWidth(); ++x)
                apart += colourDistance (below.getPixelAt (x, y), backdrop.getPixelAt (x, y)) > 2 ? 1 : 0;
        EXPECT_EQ (apart, 0);
    }

    // The window leaves its background out below the view, also where the content is scaled; between the names
    // and the waveforms the view shows nothing but its backdrop, which matches what the window shows without it.
    for (const auto scale : { 1.0f, 0.9f })
    {
        SCOPED_TRACE (scale);
        editor.setSize (juce::roundToInt ((float) designWidth * scale), juce::roundToInt ((float) designHeight * scale));
        // The view's bounds are mapped from the content into the editor, which differ once the
        // content is scaled. At 0.9 the edges can fall between pixels, and the smallest integer
        // container takes in the partly covered ones too.
        const auto area = editor.getLocalArea (&content, view.getBounds().toFloat()).getSmallestIntegerContainer();
        const auto shown = editor.createComponentSnapshot (area, true, 1.0f);
        view.setVisible (false);
        const auto below = editor.createComponentSnapshot (area, true, 1.0f);
        view.setVisible (true);
        // Columns are counted from the left edge of the snapshot, not of the window, and scale
        // with it: 190 to 270 at full size, 171 to 243 at 0.9. Outside this strip names and
        // waveforms are drawn, so the two pictures may rightly differ there.
        int apart = 0;
        for (int y = 0; y < shown.getHeight(); ++y)
            for (int x = juce::roundToInt (190.0f * scale); x < juce::roundToInt (270.0f * scale); ++x)
                apart += colourDistance (shown.getPixelAt (x, y), below.getPixelAt (x, y)) > 2 ? 1 : 0;
        EXPECT_EQ (apart, 0);
    }
    editor.setSize (designWidth, designHeight);
}

TEST_F (TextureMidiPages, AShortTemperatureColumnLeavesOutItsLfo)
{
    content.showSection (Content::texture);
    // The column ends at 146 + 250 = 396, while the LFO knobs on the full page reach from 384 to
    // 442. There is no room for them, and empty bounds are how the layout leaves them out.
    content.layOutKnobs ({ 1108, 146, 200, 250 });
    EXPECT_TRUE (content.tempLfoRule.isEmpty());
    EXPECT_TRUE (content.tempLfoDepthKnob.slider.getBounds().isEmpty());
    EXPECT_TRUE (content.tempLfoSyncButton.getBounds().isEmpty());

    // Taken after the short layout, so it holds what that call left. A column only 39 wide must
    // then leave the knob where it was, not shrink it or give it a negative size.
    const auto before = content.temperatureKnob.getBounds();
    content.layOutKnobs ({ 1108, 146, 39, 366 });
    EXPECT_EQ (content.temperatureKnob.getBounds(), before);
}

TEST_F (TextureMidiPages, TheMidiPageStandsWhereItsTableSays)
{
    content.showSection (Content::midi);
    // The picker has the disc's exact bounds because it takes the disc's place when that turns
    // over. In the list rows the arrows stand 4 pixels from the box: 917 + 24 + 4 = 945, and 945 +
    // 204 + 4 = 1153. The last glow surrounds the mono button by 5 pixels on each side, which
    // makes 74 by 26 into 84 by 36.
    const std::vector<std::pair<juce::Component*, Rect>> places {
        { &content.bendDisc, { 568, 135, 264, 264 } },
        { &content.temperPick, { 568, 135, 264, 264 } },
        { &content.bendRangeSelector.caption, { 640, 281, 120, 14 } },
        { &content.bendRangeSelector.value, { 640, 296, 120, 18 } },
        { &content.autoKillButton, { 255, 250, 150, 34 } },
        { &content.controllerList.caption, { 917, 234, 260, 14 } },
        { &content.controllerList.previous, { 917, 254, 24, 26 } },
        { &content.controllerList.box, { 945, 254, 204, 26 } },
        { &content.controllerList.next, { 1153, 254, 24, 26 } },
        { &content.rememberButton, { 1185, 254, 38, 26 } },
        { &content.midiNote, { 900, 289, 340, 40 } },
        { &content.mpeButton, { 858, 354, 64, 26 } },
        { &content.slideList.caption, { 944, 332, 176, 14 } },
        { &content.slideList.box, { 972, 354, 120, 26 } },
        { &content.slideList.next, { 1096, 354, 24, 26 } },
        { &content.bendList.caption, { 1142, 332, 140, 14 } },
        { &content.bendList.box, { 1170, 354, 84, 26 } },
        { &content.bendList.next, { 1258, 354, 24, 26 } },
        { &content.pressureList.caption, { 92, 403, 284, 14 } },
        { &content.pressureList.previous, { 92, 440, 24, 26 } },
        { &content.pressureList.box, { 120, 440, 144, 26 } },
        { &content.pressureList.next, { 268, 440, 24, 26 } },
        { &content.pressureAmountKnob.caption, { 300, 423, 76, 13 } },
        { &content.pressureAmountKnob.slider, { 321, 436, 34, 34 } },
        { &content.pressureAmountKnob.value, { 300, 470, 76, 18 } },
        { &content.wheelList.caption, { 462, 403, 360, 14 } },
        { &content.wheelAmountKnob.caption, { 670, 423, 76, 13 } },
        { &content.tremoloRateKnob.caption, { 746, 423, 76, 13 } },
        { &content.velocityCaption, { 908, 403, 152, 14 } },
        { &content.velocityCurveKnob.caption, { 908, 423, 76, 13 } },
        { &content.velocityToToneKnob.caption, { 984, 423, 76, 13 } },
        { &content.glideCaption, { 1146, 403, 160, 14 } },
        { &content.glideKnob.caption, { 1146, 423, 76, 13 } },
        { &content.monoButton, { 1232, 440, 74, 26 } },
        { &content.glow (11), { 1227, 435, 84, 36 } },
    };
    for (const auto& [component, bounds] : places)
    {
        // The expected bounds go into the trace, so a failing row can be found in the table even
        // where the component has no name.
        SCOPED_TRACE (component->getName() + " " + juce::String (bounds.toString()));
        EXPECT_EQ (component->getBounds(), bounds);
    }
    // The selector takes no room itself; its caption and value are placed separately, in the
    // middle of the disc.
    EXPECT_TRUE (content.bendRangeSelector.getBounds().isEmpty());
}

TEST_F (TextureMidiPages, TheMidiPagesSixSmallKnobsAreDrawnAtTheSmallKnobRadii)
{
    content.showSection (Content::midi);
    // Each knob is paired with the left edge of its 76 pixel cell; everything else follows from
    // that edge.
    const std::vector<std::pair<Content::Knob*, int>> knobs { { &content.pressureAmountKnob, 300 },
                                                              { &content.wheelAmountKnob, 670 },
                                                              { &content.tremoloRateKnob, 746 },
                                                              { &content.velocityCurveKnob, 908 },
                                                              { &content.velocityToToneKnob, 984 },
                                                              { &content.glideKnob, 1146 } };
    for (const auto& [knob, x] : knobs)
    {
        SCOPED_TRACE (knob->paramId);
        EXPECT_EQ (knob->caption.getBounds(), Rect (x, 423, 76, 13));
        // Centred in the cell: (76 - 34) / 2 = 21.
        EXPECT_EQ (knob->slider.getBounds(), Rect (x + 21, 436, 34, 34));
        EXPECT_EQ (knob->value.getBounds(), Rect (x, 470, 76, 18));
        // The radii travel as properties of the slider. The arc's 17 is half of the slider's 34
        // pixels, so a larger arc would not fit its bounds.
        const auto& properties = knob->slider.getProperties();
        EXPECT_EQ ((int) properties["capRadius"], 12);
        EXPECT_EQ ((int) properties["collarRadius"], 13);
        EXPECT_EQ ((int) properties["arcRadius"], 17);
    }
}

TEST_F (TextureMidiPages, EachPageShowsItsOwnControlsOnly)
{
    // Runs through the sections in order without making a new editor, so a control left visible by
    // the section before would be caught as well.
    for (int section = -1; section <= 5; ++section)
    {
        SCOPED_TRACE (section);
        content.showSection (section);
        EXPECT_EQ (content.anchorView.isVisible(), section == Content::texture);
        EXPECT_EQ (content.moonFeedbackKnob.slider.isVisible(), section == Content::texture);
        EXPECT_EQ (content.autoKillButton.isVisible(), section == Content::midi);
        EXPECT_EQ (content.bendDisc.isVisible(), section == Content::midi);
        EXPECT_EQ (content.bendRangeSelector.caption.isVisible(), section == Content::midi);
        // Stays hidden on the MIDI page too, where its caption does show.
        EXPECT_FALSE (content.bendRangeSelector.isVisible());
        EXPECT_EQ (content.glideKnob.slider.isVisible(), section == Content::midi);
        EXPECT_EQ (content.controllerList.box.isVisible(), section == Content::midi);
        // Being on the MIDI page is not enough for the picker: it appears when the disc is turned
        // over, which nothing does here.
        EXPECT_FALSE (content.temperPick.isVisible());
    }
}

TEST_F (TextureMidiPages, TheListsMapTheirItemIdsToChoiceIndices)
{
    // The bend list: four items, choices 0 to 3.
    EXPECT_EQ (content.bendList.box.getNumItems(), 4);
    EXPECT_EQ (content.bendList.box.getItemText (2), "48 st");
    // Item ids are the choice plus one, because JUCE keeps id 0 for no selection: id 3 writes
    // choice 2. The synchronous notification runs the box's handler before the call returns, so
    // the parameter can be read on the next line.
    content.bendList.box.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("mpeBend"), 2.0f);

    // The pressure list is in menu order, but each item writes its own destination.
    const auto order = sorvane::params::destinationOrder();
    ASSERT_EQ (content.pressureList.box.getNumItems(), (int) order.size());
    // The id carries the destination and the row does not, so the menu can be reordered without
    // changing what a saved value means.
    for (int i = 0; i < (int) order.size(); ++i)
        EXPECT_EQ (content.pressureList.box.getItemId (i), order[(size_t) i] + 1);
    const auto d = order[20];
    // Counted just before the choice, which has to make exactly one undo step.
    const auto steps = undoSteps();
    content.pressureList.box.setSelectedId (d + 1, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("pressureDest"), (float) d);
    EXPECT_EQ (undoSteps(), steps + 1);
    // The other direction: a change of the parameter has to select the matching item, again found
    // by id and not by row.
    setPlain ("pressureDest", (float) order[5]);
    EXPECT_EQ (content.pressureList.box.getSelectedId(), order[5] + 1);

    // The wheel list: "off" and the tremolo, then the same destinations one place further on.
    EXPECT_EQ (content.wheelList.box.getNumItems(), (int) order.size() + 1);
    EXPECT_EQ (content.wheelList.box.getItemId (1), 2);
    // Id 2 writes value 1, the tremolo, and its rate knob is then drawn at full strength. Choosing
    // "off" dims the knob again.
    content.wheelList.box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("modWheelDest"), 1.0f);
    EXPECT_FLOAT_EQ (content.tremoloRateKnob.slider.getAlpha(), 1.0f);
    content.wheelList.box.setSelectedId (1, juce::sendNotificationSync);
    // JUCE stores a component's alpha in eight bits, so 0.35 comes back as roughly 0.349; hence
    // the tolerance.
    EXPECT_NEAR (content.tremoloRateKnob.slider.getAlpha(), 0.35f, 0.01f);
}

TEST_F (TextureMidiPages, TheTimerWritesTheTemperatureReadouts)
{
    content.showSection (Content::texture);
    // With no LFO depth the readout shows the temperature that was set, not a moving one.
    setPlain ("tempLfoDepth", 0.0f);
    // 0.004 would print as 0.00 and reads "flat" instead. A negative value keeps its sign and is
    // called cool; a positive one has no plus sign and is called hot.
    const std::vector<std::pair<float, juce::String>> temperatures { { 0.004f, "flat" }, { -0.3f, "-0.30 cool" },
                                                                     { 0.5f, "0.50 hot" } };
    for (const auto& [t, text] : temperatures)
    {
        setPlain ("temperature", t);
        // Called by hand, so the test neither waits for the timer nor depends on its rate.
        content.timerCallback();
        EXPECT_EQ (content.temperatureReadout.getText(), text);
    }
    setPlain ("resonance", 0.0f);
    content.timerCallback();
    EXPECT_EQ (content.resonanceReadout.getText(), "off");
    setPlain ("resonance", 1.0f);
    content.timerCallback();
    EXPECT_EQ (content.resonanceReadout.getText(), "Q 4.0");
}

TEST_F (TextureMidiPages, TheDiscTurnsOverToTheTemperamentPickerAndBack)
{
    content.showSection (Content::midi);
    content.bendDisc.onFlip();
    // The flag in the processor changes at once, before the animation has run. The tween moves on
    // a timer, so messages must be pumped until it stops before its end state can be checked.
    EXPECT_TRUE (processor.discFlipped.load());
    ASSERT_TRUE (pumpUntil ([&] { return ! content.discFlipTween.isTimerRunning(); }));
    EXPECT_FLOAT_EQ (content.discFlipProgress, 1.0f);
    EXPECT_TRUE (content.temperPick.isVisible());
    EXPECT_FLOAT_EQ (content.temperPick.getAlpha(), 1.0f);
    // The disc stays under the picker, turned over: its face is only a blurred copy now.
    EXPECT_FLOAT_EQ (content.bendDisc.flipAmount, 1.0f);
    // JUCE paints children in index order, so the higher index puts the picker in front of the
    // disc.
    EXPECT_GT (content.getIndexOfChildComponent (&content.temperPick),
               content.getIndexOfChildComponent (&content.bendDisc));

    // While turned over: the temperament's sentence, and the ring button says how to go back.
    setPlain ("temperament", 1.0f);
    content.temperPick.onTemperamentChanged();
    EXPECT_EQ (content.statusLine.getText(), "Just: Pure thirds, sweet in one key.");
    content.bendDisc.onButtonHover (true);
    EXPECT_EQ (content.statusLine.getText(), "Click to go back to BEND RANGE.");
    // Leaving the button empties the line; the temperament's sentence does not return.
    content.bendDisc.onButtonHover (false);
    EXPECT_EQ (content.statusLine.getText(), "");

    content.temperPick.onClose();
    ASSERT_TRUE (pumpUntil ([&] { return ! content.discFlipTween.isTimerRunning(); }));
    EXPECT_FALSE (processor.discFlipped.load());
    EXPECT_TRUE (content.bendDisc.isVisible());
    EXPECT_FALSE (content.temperPick.isVisible());

    // Leaving MIDI turns the disc back at once.
    content.bendDisc.onFlip();
    // No messages are pumped here, so the flag and the picker have to be reset inside showSection
    // and not by the tween.
    content.showSection (Content::texture);
    EXPECT_FALSE (processor.discFlipped.load());
    EXPECT_FALSE (content.temperPick.isVisible());
}

TEST (ReadoutWheels, TheAudioPathPublishesPitchBendAndModWheel)
{
    // The processor stands alone here, so the values cannot come from an editor.
    sorvane::SorvaneProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // 16383 is the top of the 14-bit bend range, whose centre is 8192, so a full bend reads as
    // almost 1. Controller 1 is the modulation wheel and 127 its highest value. Both events sit at
    // sample 0, which leaves the whole render for the published values to arrive.
    render (processor, { { 0, juce::MidiMessage::pitchWheel (1, 16383) }, { 0, juce::MidiMessage::controllerEvent (1, 1, 127) } },
            48000, 512);
    EXPECT_NEAR (processor.readout.pitchBend.load(), 1.0f, 0.01f);
    EXPECT_GT (processor.readout.modWheel.load(), 0.5f);
}
} // namespace torvik::testing
