/*
 * Places the parts of the editor that stay put from page to page, and paints the plate, the title
 * strip and the rules between the controls. resized runs layOutChrome, which works in fixed design
 * coordinates and records the divider, chevron and tab-gap positions that paintTitleStrip later
 * draws, so layout has to come before painting. What depends on the page is left to layOutSection.
 * The plate and screen are kept apart in paintStaticLayers, so that they can be painted by a layer
 * below instead. The deck flag changes the design height and with it both layout and painting.
 */
#include "editor/SorvaneContent.h"

#include "editor/ContentText.h"
#include "editor/EditorGeometry.h"
#include "editor/PlateInk.h"
#include "look/Painters.h"
#include "platform/Skin.h"
#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
namespace
{
/** Member index in `bottomRow` (construction order) of each knob of the layout table, left to right. */
constexpr std::array<size_t, 8> bottomRowMember { 0, 3, 1, 4, 5, 2, 6, 7 };

} // namespace

juce::Rectangle<int> SorvaneContent::pageArea()
{
    return geometry::pageArea;
}

int SorvaneContent::designHeight() const noexcept
{
    return geometry::designHeight (deckShown);
}

void SorvaneContent::resized()
{
    focusVeil.snapshot = {}; // a new backdrop is captured when next needed
    aboutPanel.setBounds (getLocalBounds());
    frame.setBounds (getLocalBounds());
    layOutChrome();
    layOutSection();
}

void SorvaneContent::layOutChrome()
{
    // The "i" button: its glyph is painted by the title strip.
    aboutButton.setBounds (1324, 84, 22, 22);
    // The button carries no text of its own, because paintTitleMarks draws the "i". The name set
    // below is what setUpAccess can fall back on for a title.
    aboutButton.getProperties().set ("bare", true);
    if (aboutButton.getButtonText().isNotEmpty())
        aboutButton.setButtonText ({});
    aboutButton.setName ("about");

    // The patch bar.
    patchPrevious.setBounds (510, 38, 30, 32);
    patchList.setBounds (546, 38, 308, 32);
    starButton.setBounds (552, 38, 26, 32);
    // The star lies over the left end of the patch list, so it has to be in front to be seen and
    // clicked. False keeps it from taking the keyboard focus.
    starButton.toFront (false);
    patchNext.setBounds (860, 38, 30, 32);
    saveButton.setBounds (896, 38, 58, 32);
    initButton.setBounds (960, 38, 58, 32);
    fileMenuButton.setBounds (1024, 38, 34, 32);
    // Chained from the file button: undo starts at 1024 + 34 + 8 = 1066 and redo at 1066 + 30 + 2
    // = 1098.
    undoButton.setBounds (fileMenuButton.getRight() + 8, fileMenuButton.getY(), 30, fileMenuButton.getHeight());
    redoButton.setBounds (undoButton.getRight() + 2, fileMenuButton.getY(), 30, fileMenuButton.getHeight());

    orbitView.setBounds (54, 118, 1292, 448);
    layOutSkyChooser(); // SKY page views

    killButton.setBounds (88, 524, 66, 26);
    keyboardButton.setBounds (160, 524, 38, 26);
    holdButton.setBounds (204, 524, 66, 26);

    statusLine.setBounds (54, 751, 1292, 22);

    // The bottom row, with its divider, chevrons and inner knobs.
    dividerRule = {};
    // Refilled by the loop below; without the clear, each new layout would add another set of
    // chevrons.
    chevronDots.clear();

    for (size_t i = 0; i < geometry::bottomRow.size(); ++i)
    {
        const auto& row = geometry::bottomRow[i];
        // i is the slot from left to right, and the table gives the member that stands there: slot
        // 2 holds member 1. The geometry table must not have more rows than bottomRowMember.
        auto& knob = bottomRow[bottomRowMember[i]];
        const auto c = row.centreX;
        const auto s = row.size;

        knob.slider.setBounds (geometry::bottomRowKnobBounds (row));
        knob.slider.getProperties().set ("capRadius", row.capRadius);
        knob.slider.getProperties().set ("collarRadius", row.collarRadius);
        knob.slider.getProperties().set ("arcRadius", row.arcRadius);
        // Caption and value hang below the knob by its size: a size of 84 puts them at y 698 and
        // 716.
        knob.caption.setBounds (c - 72, s + 614, 144, 14);
        knob.value.setBounds (c - 72, s + 632, 144, 26);

        if (i >= 1)
        {
            // The midpoint between this knob and its left neighbour: centres 200 and 360 give 280.
            // The first gap gets the divider, the later ones a chevron each.
            const auto m = (float) (geometry::bottomRow[i - 1].centreX + c) / 2.0f;
            if (i == 1)
                dividerRule = { m - 0.5f, 612.0f, 1.0f, (float) (s - 24) };
            else
                chevronDots.push_back ({ m, (float) (s / 2 + 600) });
        }

        InnerSlider* inner = nullptr;
        // Switches on the member, not the slot, so an inner knob follows its outer one when the
        // table's order changes.
        switch (bottomRowMember[i])
        {
            case 1: inner = &innerTemperature; break;
            case 4: inner = &innerDecay; break;
            case 5: inner = &innerSustain; break;
            case 2: inner = &innerShimmer; break;
            default: break;
        }

        if (inner != nullptr)
        {
            inner->setBounds (geometry::innerKnobBounds (row));
            inner->hitRadius = 24.0f;
            inner->getProperties().set ("capRadius", 14);
            inner->getProperties().set ("collarRadius", 16);
            inner->getProperties().set ("arcRadius", 22);
            // The inner knob shares its row with the outer one and must lie above it to receive
            // the mouse.
            inner->toFront (false);
        }
    }

    // TEXTURE page: the inner TEMPERATURE's tilt ghost rings it, 11 px out.
    innerTiltGhost.setBounds (innerTemperature.getBounds().expanded (11));
    innerTiltGhost.toFront (false);

    // The tabs, ENVELOPE left out.
    int n = 0;
    for (auto section : geometry::tabOrder)
        if (section != envelope)
            ++n;

    // n tabs and n - 1 gaps of 10 fill 1292, so n widths make 1302 - 10n: six tabs get 1242 / 6 =
    // 207 each. The division rounds down, which can leave a few pixels free at the right. The max
    // avoids dividing by zero when there are no tabs.
    const auto tabWidth = (1302 - 10 * n) / std::max (n, 1);
    tabDividers.clear();
    int x = 54, remaining = 1292;

    for (auto section : geometry::tabOrder)
    {
        if (section == envelope)
            continue;

        const auto width = std::min (remaining, tabWidth);
        tabs[(size_t) section].setBounds (x, 778, width, 42);
        // Centres a one-pixel line in the 10 px gap after these two tabs: 4.5 px on either side.
        if (section == oscMixer || section == texture)
            tabDividers.push_back ({ (float) x + (float) width + 4.5f, 787.0f, 1.0f, 24.0f });

        // Width and gap are both clamped to what remains, so the row never runs past its right
        // edge.
        remaining -= width;
        const auto gap = std::min (remaining, 10);
        x += width + gap;
        remaining -= gap;
    }

    // The keyboard deck: 29 white keys from note 36 to 84 across the deck.
    keyboard.setBounds (54, 870, 1292, deckShown ? 90 : 0);
    if (deckShown)
    {
        // With the deck's width of 1292 this is 1290 / 29, about 44.5 px a key.
        const auto keyWidth = std::max (10.0f, (float) (keyboard.getWidth() - 2) / 29.0f);
        if (! juce::approximatelyEqual (keyboard.getKeyWidth(), keyWidth))
            keyboard.setKeyWidth (keyWidth);
    }

    layOutSection();
}

void SorvaneContent::setKeyboardShown (bool shown)
{
    // Set before resized, which reads it for the keyboard's height. The toggle is updated without
    // notification so that it does not call back, and the choice goes into the parameters' state
    // without an undo step. onDeckChanged runs last, when designHeight and the layout already
    // agree.
    deckShown = shown;
    keyboardButton.setToggleState (shown, juce::dontSendNotification);
    keyboard.setVisible (shown);
    processor.parameters.state.setProperty ("keyboard", shown, nullptr);
    resized();

    if (onDeckChanged)
        onDeckChanged();
}

void SorvaneContent::paint (juce::Graphics& g)
{
    paintTitleStrip (g);
}

void SorvaneContent::paintTitleMarks (juce::Graphics& g)
{
    const auto& skin = mirrow::skin::current();

    // The logo: a ring crossed by a tilted line.
    g.setColour (skin.accent);
    g.drawEllipse ({ 54.8f, 36.8f, 28.4f, 28.4f }, 1.6f);
    juce::Path stroke;
    stroke.startNewSubPath (47.0f, 51.8f);
    stroke.lineTo (91.0f, 51.8f);
    // Turns the line by 22 degrees about (69, 51), the ring's centre, so that its right end rises.
    // Moving the ring means moving this pivot as well.
    stroke.applyTransform (juce::AffineTransform::rotation (-0.384f, 69.0f, 51.0f));
    g.strokePath (stroke, juce::PathStrokeType (1.6f));

    g.setColour (skin.text);
    g.setFont (contentText::sans (25.0f, false, 0.34f));
    g.drawText ("TORVIK", juce::Rectangle<float> (99.0f, 36.0f, 520.0f, 30.0f), juce::Justification::centredLeft);

    g.setColour (skin.textDim);
    g.setFont (contentText::sans (11.5f, false, 0.3f));
    g.drawText ("WENDMARK SYNTHESISER", juce::Rectangle<float> (54.0f, 74.0f, 520.0f, 15.0f),
                juce::Justification::centredLeft);

    // The maker and the version line are read, not only seen: their secondary ink is kept to a text's contrast on
    // the plate behind them.
    const juce::Rectangle<float> maker (1006.0f, 44.0f, 340.0f, 16.0f), version (1006.0f, 63.0f, 340.0f, 16.0f);
    // One ink is worked out for the area of both lines together, so they match even where the
    // plate behind them varies.
    g.setColour (plateInk (skin.textDim, maker.getUnion (version), 4.5f));
    g.setFont (contentText::sans (11.0f, false, 0.26f));
    g.drawText ("Wendmark", maker, juce::Justification::centredRight);
    const auto separator = juce::String::fromUTF8 ("   \xc2\xb7   ");
    g.drawText ("v" + AboutPanel::version() + separator + juce::String (processor.approachCount.load()) + " obj",
                version, juce::Justification::centredRight);

    // The "i" glyph.
    const juce::Rectangle<float> about (1324.0f, 84.0f, 22.0f, 22.0f);
    // The circle is drawn inside the bounds that layOutChrome gives aboutButton, so the two
    // rectangles have to be changed together. Under the mouse it takes the full text colour.
    g.setColour (aboutHover ? skin.text : plateInk (skin.textDim, about, 4.5f));
    g.drawEllipse ({ 1325.0f, 85.0f, 20.0f, 20.0f }, 1.0f);
    g.setFont (contentText::sans (12.0f, true));
    g.drawText ("i", about, juce::Justification::centred);
}

juce::String SorvaneContent::staticLayersKey() const
{
    // Names the two things paintStaticLayers depends on, the skin and the design height. Anything
    // else that comes to affect that painting has to be added here, or the key would stay the same
    // while the picture changed.
    return mirrow::skin::current().name + "/" + juce::String (designHeight());
}

void SorvaneContent::paintStaticLayers (juce::Graphics& g)
{
    const auto& skin = mirrow::skin::current();
    const auto height = (float) designHeight();

    // The title strip's fixed surround, then the plate over the whole design.
    g.fillAll (juce::Colour (0xff0a0b0d));
    // The plate sits one pixel inside the design on each side; the max keeps its height from going
    // negative.
    mirrow::skin::drawPlate (g, { 1.0f, 1.0f, 1398.0f, std::max (0.0f, height - 2.0f) }, 26.0f);

    // The screen and the page frame.
    mirrow::skin::drawScreen (g, { 54.0f, 118.0f, 1292.0f, 448.0f }, 14.0f);
    g.setColour (skin.screenLine);
    // The page frame lies 16 px inside the screen: 54 + 16 = 70 across and 118 + 16 = 134 down.
    g.drawRoundedRectangle ({ 70.0f, 134.0f, 1260.0f, 416.0f }, 7.0f, 1.0f);
}

void SorvaneContent::paintTitleStrip (juce::Graphics& g)
{
    const auto& skin = mirrow::skin::current();

    // Skipped when a layer underneath already shows the plate and screen; the opaque fill would
    // otherwise be painted a second time on each repaint.
    if (! staticLayersPaintedBelow)
        paintStaticLayers (g);

    // The title strip's marks lie above the screen; the views' frequent repaints below it skip laying out their text.
    if (g.clipRegionIntersects ({ 0, 0, geometry::designWidth, 118 }))
        paintTitleMarks (g);

    const auto ruleColour = skin.screenLine.brighter (0.28f);
    if (currentPage == sky && ! lfoHeaderRule.isEmpty())
    {
        g.setColour (ruleColour);
        g.fillRect (lfoHeaderRule);
    }
    // TEXTURE page
    if (currentPage == texture)
    {
        g.setColour (ruleColour);
        for (const auto& rule : { tempLfoRule, tailRule })
            if (! rule.isEmpty())
                g.fillRect (rule);
    }

    if (! dividerRule.isEmpty())
    {
        g.setColour (skin.track.brighter (0.25f));
        g.fillRect (dividerRule);
    }

    g.setColour (skin.caption);
    for (auto dot : chevronDots)
    {
        juce::Path chevron;
        chevron.startNewSubPath (dot.x - 2.5f, dot.y - 4.0f);
        chevron.lineTo (dot.x + 2.0f, dot.y);
        chevron.lineTo (dot.x - 2.5f, dot.y + 4.0f);
        g.strokePath (chevron, juce::PathStrokeType (1.1f, juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));
    }

    // A line with no real length, as a default one is, draws nothing.
    if (currentPage == oscMixer && linkLine.getLength() > 1.0f)
    {
        g.setColour (skin.track.brighter (0.15f));
        g.drawLine (linkLine, 1.0f);
    }

    g.setColour (skin.track.brighter (0.2f));
    for (const auto& divider : tabDividers)
        g.fillRect (divider);

    // Two fixed strips frame the bottom row, above the knobs and above the status line.
    mirrow::skin::drawStrip (g, { 54.0f, 586.0f, 1292.0f, 2.0f });
    mirrow::skin::drawStrip (g, { 54.0f, 744.0f, 1292.0f, 2.0f });
}
} // namespace sorvane
