/*
 * Places the parts of whichever page is open, in fixed content coordinates. One dispatcher picks
 * the page's layout, and the sky page's is worked out here by cutting strips off rectangles, so
 * each cut decides what is left for the next. Later placements read bounds set earlier, which
 * makes the order of statements matter. The sky layout ends by handing the ring to its flip,
 * because it has just cleared the transforms on the ring's two faces.
 */
#include "editor/SorvaneContent.h"

#include "editor/PlacementRules.h"

namespace sorvane
{
void SorvaneContent::layOutSection()
{
    switch (currentPage)
    {
        case sky: layOutSkyPage(); break;
        // TEXTURE and MIDI pages
        case texture: layOutTexturePage(); break;
        case midi: layOutMidiPage(); break;
        case oscMixer: layOutMixerPage(); break;
        case patches: layOutPatchesPage(); break;
        default: break;
    }
}

// Only the control in use, menu or box, gets the middle part; the other keeps its old bounds. The
// cast gives both branches of the conditional one common type.
void SorvaneContent::layOutChooser (Chooser& chooser, juce::Rectangle<int> area)
{
    const auto parts = placement::chooserParts (area);
    chooser.caption.setBounds (parts.caption);
    chooser.previous.setBounds (parts.previous);
    chooser.next.setBounds (parts.next);
    (chooser.hasMenu ? static_cast<juce::Component&> (chooser.menu) : chooser.box).setBounds (parts.middle);
}

void SorvaneContent::layOutSkyPage()
{
    // 46 taller than the page area below, so it ends at y 558 instead of 512.
    ringFlipTarget = { 92, 146, 1216, 412 };

    // The page area: the provenance card's column on the right, the left column, the ring between.
    auto area = juce::Rectangle<int> (92, 146, 1216, 366);
    originDiagram.setBounds (area.removeFromRight (120));
    area.removeFromRight (14);
    auto left = area.removeFromLeft (std::min (area.getWidth(), 392));
    // The working height: 366 - 46 = 320. The ring may exceed it by 10, giving 330, so it starts
    // at x 700 - 165 = 535.
    const auto c = area.getHeight() - std::min (area.getHeight(), 46);
    const auto ringSize = std::min (c + 10, 384);
    const auto ringX = 700 - ringSize / 2;
    // The centre of the page area, 92 + 1216 / 2 and 146 + 366 / 2. It is written out, so it has
    // to change with the area.
    const auto ringCentre = juce::Point<int> (700, 329);

    // The right column: the readout above the provenance card.
    const auto columnX = ringX + c + 26;
    // By now area ends at 1174, left of the diagram and its gap. The column starts at 535 + 320 +
    // 26 = 881 and is 293 wide.
    const auto columnWidth = area.getRight() - columnX;
    const auto cardHeight = std::min (c, c * 46 / 100);
    originCard.setBounds (columnX, 146 + c - cardHeight, columnWidth, cardHeight);
    skyReadout.setBounds (columnX, 146, columnWidth, c - cardHeight - std::min (c - cardHeight, 10));

    // The week chooser and the install button in the left column.
    auto block = std::min (c, 130);
    // The block of 130 gives 54 to the chooser. The other 76 are used up exactly: gap 12, button
    // 34, gap 10, status 20. The minimums keep a smaller block from being overdrawn.
    const auto chooserHeight = std::min (block, 54);
    layOutChooser (weekChooser, { left.getX(), left.getY(), left.getWidth(), chooserHeight });
    block -= chooserHeight;
    auto rest = juce::Rectangle<int> (left.getX(), left.getY() + chooserHeight, left.getWidth(), block);
    placeGlow (glow (3), weekChooser.hasMenu ? static_cast<juce::Component&> (weekChooser.menu) : weekChooser.box, 5);
    rest.removeFromTop (std::min (rest.getHeight(), 12));
    installWeekButton.setBounds (rest.removeFromTop (std::min (rest.getHeight(), 34)));
    rest.removeFromTop (std::min (rest.getHeight(), 10));
    weekStatus.setBounds (rest.removeFromTop (std::min (rest.getHeight(), 20)));

    // The week ring with ORBIT in its middle, the globe as ORBIT's cap, the sky order behind the ring.
    weekRing.setTransform ({});
    weekRing.setBounds (ringX, 329 - ringSize / 2, ringSize, ringSize);
    orbitKnob.slider.setBounds (juce::Rectangle<int> (94, 94).withCentre (ringCentre));
    orbitKnob.caption.setBounds (ringCentre.x - 70, ringCentre.y + 50, 140, 14);
    weekRing.innerRadius = 54.0f;
    globeCap.radius = 27.0f;
    // Copies the knob's bounds and visibility, so the slider must be placed first; the cap is then
    // raised without taking the keyboard focus.
    globeCap.setBounds (orbitKnob.slider.getBounds());
    globeCap.setVisible (orbitKnob.slider.isVisible());
    globeCap.toFront (false);
    skyOrder.setTransform ({});
    // For a ring of 330: (165 - 12) * 2 - 60 = 246.
    const auto side = juce::roundToInt ((std::min (weekRing.getWidth(), weekRing.getHeight()) * 0.5 - 12.0) * 2.0 - 60.0);
    skyOrder.setBounds (juce::Rectangle<int> (side, side).withCentre (weekRing.getBounds().getCentre()));
    orbitKnob.slider.getProperties().set ("capRadius", 27);
    orbitKnob.slider.getProperties().set ("collarRadius", 31);
    orbitKnob.slider.getProperties().set ("arcRadius", 45);
    orbitKnob.value.setBounds (ringCentre.x - 70, ringCentre.y + 64, 140, 26);

    // The LFO panel under the week block.
    auto panel = juce::Rectangle<int> (left.getX(), left.getY() + 130 + 14, left.getWidth(), 366 - 130 - 14);
    auto header = panel.removeFromTop (16);
    auto tabBlock = header.removeFromRight (136);
    for (auto& tab : lfoTabs)
        tab.setBounds (tabBlock.removeFromLeft (24));
    envTab.setBounds (tabBlock.removeFromRight (36));

    const auto headingWidth = placement::labelWidth (lfoHeading, 6);
    // Leaves at least 24 of the header, so after the two gaps of 8 the rule is still 8 wide or
    // more.
    lfoHeading.setBounds (header.removeFromLeft (std::min (headingWidth, header.getWidth() - 24)));
    header.removeFromLeft (8);
    header.removeFromRight (8);
    lfoHeaderRule = header.withSizeKeepingCentre (header.getWidth(), 1);

    panel.removeFromTop (10);
    auto destinationRow = panel.removeFromTop (36);
    envPrevious.setBounds (destinationRow.removeFromLeft (26));
    envNext.setBounds (destinationRow.removeFromRight (26));
    envDestination.setBounds (destinationRow.reduced (5, 0));

    // The envelope is modulator 4 and has no row of its own: it is clamped to row 3, whose
    // geometry then serves as its template. Only the selected row is laid out, so a change of
    // modulator needs a new layout.
    const auto m = (size_t) juce::jlimit (0, 3, shownModulator);
    auto& row = lfoRows[m];
    row.previous.setBounds (envPrevious.getBounds());
    row.next.setBounds (envNext.getBounds());
    row.destination.setBounds (envDestination.getBounds());
    placeGlow (glow (9), row.destination, 5);

    panel.removeFromTop (18);
    // Here 142 is left, and (142 - 48) / 2 = 47 is held to 45.
    const auto radius = juce::jlimit (28, 45, (panel.getHeight() - 48) / 2);
    const auto captionRow = panel.removeFromTop (14);
    panel.removeFromTop (2);
    const auto column = panel.getWidth() / 4;
    auto slot1 = panel.removeFromLeft (column);
    auto slot2 = panel.removeFromLeft (column);
    auto slot3 = panel.removeFromLeft (column);
    const auto slotTop = slot1.getY();

    placement::slotKnob (row.intensity.slider, row.intensity.value, slot1, radius);
    placement::slotKnob (row.rate.slider, row.rate.value, slot2, radius);
    placement::slotKnob (row.phase.slider, row.phase.value, slot3, radius);

    const auto knobSize = 2 * radius + 4;
    row.sync.setBounds (juce::Rectangle<int> (84, 36).withCentre ({ panel.getCentreX(), slotTop + knobSize / 2 }));

    // The loops below index this array by the sizes of lfoCaptions and envKnobs, so neither may
    // hold more than four.
    const std::array<juce::Component*, 4> captionCentres { &row.intensity.slider, &row.rate.slider,
                                                            &row.phase.slider, &row.sync };
    for (size_t i = 0; i < lfoCaptions.size(); ++i)
        lfoCaptions[i].setBounds (juce::Rectangle<int> (112, 14).withCentre (
            { captionCentres[i]->getBounds().getCentreX(), captionRow.getCentreY() }));
    for (size_t i = 0; i < lfoCaptions.size(); ++i)
        lfoCaptions[i].setTopLeftPosition (lfoCaptions[i].getX(), captionRow.getY());

    shapeRail.setBounds (juce::Rectangle<int> (110, 18).withCentre ({ row.sync.getBounds().getCentreX(),
                                                                       row.intensity.value.getBounds().getCentreY() }));

    // The fourth column's caption names SUSTAIN over the envelope's fourth knob. Over SYNC a shape's name would read
    // as the button's label, so for an LFO it names the shape just above the rail it was chosen on.
    const auto shapeCaption = juce::Rectangle<int> (112, 14).withCentre ({ row.sync.getBounds().getCentreX(),
                                                                           captionRow.getCentreY() });
    shapeName.setBounds (shownModulator == 4 ? shapeCaption.withY (captionRow.getY())
                                             : shapeCaption.withY (shapeRail.getY() - shapeCaption.getHeight() - 1));

    for (size_t i = 0; i < envKnobs.size(); ++i)
    {
        const auto centre = captionCentres[i]->getBounds().getCentre();
        placement::centredTwin (envKnobs[i].slider, envKnobs[i].value, row.intensity.slider, row.intensity.value,
                                centre);
    }

    lfoDestinationCaption.setBounds ({});

    // SKY page views: the flip between the week ring and the sky order.
    updateRingFlip();
}
} // namespace sorvane
