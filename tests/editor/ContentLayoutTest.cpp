/*
 * The tests check the editor's geometry and page switching against literal rectangles in design
 * pixels, so a deliberate move of a control has to be repeated in the tables here. showSection
 * lays out and shows a page, and showModulator picks which LFO or the envelope fills SKY's shared
 * rows. Texts that depend on state are read after timerCallback. Overlays keep their open or
 * flipped flag on the processor, where it outlives the editor, and their animation progress on the
 * content; the last tests check that the two agree when an editor opens and when pages change.
 */
#include "editor/EditorFixture.h"
#include "platform/Skin.h"

#include <gtest/gtest.h>

#include <map>

namespace sorvane
{
namespace
{
using torvik::testing::EditorFixture;
using Rect = juce::Rectangle<int>;

using ContentLayout = torvik::testing::ContentTest;

// The fixture has the editor open with no page chosen, so this covers the parts that stand around
// the pages.
TEST_F (ContentLayout, ChromeRectanglesInDesignPixels)
{
    auto& c = content;
    // Indices do not follow the order on screen. From left to right the bottom row is 0, 3, 1, 4,
    // 5, 2, 6, 7 and the tabs are 1, 0, 4, 3, 5; tab 2, ENVELOPE, has no place and keeps empty
    // bounds. The four large knobs stand 164 pixels apart and the four smaller ones 140. An inner
    // knob shares its host's centre: TONE at 417 + 55 and TEMPERATURE at 448 + 24 both give 472.
    const struct
    {
        const char* name;
        juce::Component& component;
        Rect bounds;
    } table[] = {
        { "i", c.aboutButton, { 1324, 84, 22, 22 } },
        { "patch <", c.patchPrevious, { 510, 38, 30, 32 } },
        { "patch list", c.patchList, { 546, 38, 308, 32 } },
        { "star", c.starButton, { 552, 38, 26, 32 } },
        { "patch >", c.patchNext, { 860, 38, 30, 32 } },
        { "SAVE", c.saveButton, { 896, 38, 58, 32 } },
        { "INIT", c.initButton, { 960, 38, 58, 32 } },
        { "file menu", c.fileMenuButton, { 1024, 38, 34, 32 } },
        { "UNDO", c.undoButton, { 1066, 38, 30, 32 } },
        { "REDO", c.redoButton, { 1098, 38, 30, 32 } },
        { "orbit view", c.orbitView, { 54, 118, 1292, 448 } },
        { "KILL", c.killButton, { 88, 524, 66, 26 } },
        { "keyboard", c.keyboardButton, { 160, 524, 38, 26 } },
        { "HOLD", c.holdButton, { 204, 524, 66, 26 } },
        { "status", c.statusLine, { 54, 751, 1292, 22 } },
        { "GRAVITY", c.bottomRow[0].slider, { 89, 588, 110, 110 } },
        { "GRAVITY caption", c.bottomRow[0].caption, { 72, 700, 144, 14 } },
        { "GRAVITY value", c.bottomRow[0].value, { 72, 718, 144, 26 } },
        { "EDGE", c.bottomRow[3].slider, { 253, 588, 110, 110 } },
        { "TONE", c.bottomRow[1].slider, { 417, 588, 110, 110 } },
        { "ATTACK", c.bottomRow[4].slider, { 581, 588, 110, 110 } },
        { "RELEASE", c.bottomRow[5].slider, { 806, 588, 94, 94 } },
        { "RELEASE caption", c.bottomRow[5].caption, { 781, 684, 144, 14 } },
        { "SPACE", c.bottomRow[2].slider, { 946, 588, 94, 94 } },
        { "ABSORB", c.bottomRow[6].slider, { 1086, 588, 94, 94 } },
        { "LEVEL", c.bottomRow[7].slider, { 1226, 588, 94, 94 } },
        { "inner TEMPERATURE", c.innerTemperature, { 448, 619, 48, 48 } },
        { "inner DECAY", c.innerDecay, { 612, 619, 48, 48 } },
        { "inner SUSTAIN", c.innerSustain, { 829, 611, 48, 48 } },
        { "inner SHIMMER", c.innerShimmer, { 969, 611, 48, 48 } },
        { "OSC MIXER tab", c.tabs[1], { 54, 778, 250, 42 } },
        { "SKY tab", c.tabs[0], { 314, 778, 250, 42 } },
        { "TEXTURE tab", c.tabs[4], { 574, 778, 250, 42 } },
        { "PATCHES tab", c.tabs[3], { 834, 778, 250, 42 } },
        { "MIDI tab", c.tabs[5], { 1094, 778, 250, 42 } },
        { "ENVELOPE tab", c.tabs[2], {} },
        { "keyboard deck", c.keyboard, { 54, 870, 1292, 0 } },
    };

    // The rows hold references, so the bounds are read from the live components here and not when
    // the table was built.
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (row.component.getBounds(), row.bounds);
    }

    // Radii travel to the drawing code as component properties. A property that was never set
    // reads as 0 through the cast and fails the check. 53 is 2 pixels short of half the 110 pixel
    // knob.
    EXPECT_EQ ((int) c.bottomRow[0].slider.getProperties()["arcRadius"], 53);
    EXPECT_EQ ((int) c.bottomRow[7].slider.getProperties()["capRadius"], 27);
    EXPECT_EQ ((int) c.innerShimmer.getProperties()["collarRadius"], 16);
}

TEST_F (ContentLayout, ChromeRulesAreRebuiltNotAppended)
{
    // Each dot stands midway between the centres of two neighbouring knobs. EDGE at 308 and TONE
    // at 472 give 390; ATTACK at 636 and RELEASE at 853 give 744.5. The height is 643 between
    // large knobs and 635 once a smaller one is involved.
    const std::vector<juce::Point<float>> dots { { 390.0f, 643.0f }, { 554.0f, 643.0f }, { 744.5f, 635.0f },
                                                 { 923.0f, 635.0f }, { 1063.0f, 635.0f }, { 1203.0f, 635.0f } };

    // The second pass is the point of the test: a layout that appended to its lists without
    // clearing them would now hold twice as many dots and dividers.
    for (int pass = 0; pass < 2; ++pass)
    {
        content.resized();
        // The gap between GRAVITY and EDGE has this rule instead of a dot. Its middle, 226, lies
        // halfway between their centres at 144 and 308.
        EXPECT_EQ (content.dividerRule, juce::Rectangle<float> (225.5f, 612.0f, 1.0f, 62.0f));
        EXPECT_EQ (content.chevronDots, dots);
        // Four gaps lie between the five tabs, but only two carry a divider: after OSC MIXER and
        // before PATCHES. Each is centred in its 10 pixel gap, as 308.5 + 0.5 = 309 lies midway
        // between 304 and 314. The size is asserted first because the next lines index the list.
        ASSERT_EQ (content.tabDividers.size(), 2u);
        EXPECT_EQ (content.tabDividers[0], juce::Rectangle<float> (308.5f, 787.0f, 1.0f, 24.0f));
        EXPECT_EQ (content.tabDividers[1], juce::Rectangle<float> (828.5f, 787.0f, 1.0f, 24.0f));
    }
}

TEST_F (ContentLayout, TheSkyPagePlacesTheWeekBlockAndTheLfoPanel)
{
    content.showSection (SorvaneContent::sky);
    // LFO 1 is the row shown when SKY opens.
    auto& row = content.lfoRows[0];

    // Hidden controls are placed as well, which is why the envelope's knobs have the same
    // rectangles as those of LFO 1 although one set shows at a time. The columns of the panel
    // stand 98 pixels apart, from 94 to 388. ORBIT, the globe cap, the sky order and the week ring
    // share the centre 700, 329: 535 + 165 = 700 and 653 + 47 = 700.
    const struct
    {
        const char* name;
        juce::Component& component;
        Rect bounds;
    } table[] = {
        { "week caption", content.weekChooser.caption, { 92, 146, 392, 14 } },
        { "week <", content.weekChooser.previous, { 92, 162, 26, 36 } },
        { "week >", content.weekChooser.next, { 458, 162, 26, 36 } },
        { "week menu", content.weekChooser.menu, { 123, 162, 330, 36 } },
        { "INSTALL A WEEK", content.installWeekButton, { 92, 212, 392, 34 } },
        { "week status", content.weekStatus, { 92, 256, 392, 20 } },
        { "ORBIT", content.orbitKnob.slider, { 653, 282, 94, 94 } },
        { "ORBIT caption", content.orbitKnob.caption, { 630, 379, 140, 14 } },
        { "ORBIT value", content.orbitKnob.value, { 630, 393, 140, 26 } },
        { "LFO tab 1", content.lfoTabs[0], { 348, 290, 24, 16 } },
        { "LFO tab 4", content.lfoTabs[3], { 420, 290, 24, 16 } },
        { "ENV tab", content.envTab, { 448, 290, 36, 16 } },
        { "env <", content.envPrevious, { 92, 316, 26, 36 } },
        { "env >", content.envNext, { 458, 316, 26, 36 } },
        { "env destination", content.envDestination, { 123, 316, 330, 36 } },
        { "LFO 1 destination", row.destination, { 123, 316, 330, 36 } },
        { "LFO 1 INTENSITY", row.intensity.slider, { 94, 386, 94, 94 } },
        { "LFO 1 RATE", row.rate.slider, { 192, 386, 94, 94 } },
        { "LFO 1 PHASE", row.phase.slider, { 290, 386, 94, 94 } },
        { "LFO 1 INTENSITY value", row.intensity.value, { 92, 482, 98, 26 } },
        { "LFO 1 SYNC", row.sync, { 393, 415, 84, 36 } },
        { "INTENSITY caption", content.lfoCaptions[0], { 85, 370, 112, 14 } },
        { "RATE caption", content.lfoCaptions[1], { 183, 370, 112, 14 } },
        { "PHASE caption", content.lfoCaptions[2], { 281, 370, 112, 14 } },
        { "shape name", content.shapeName, { 379, 471, 112, 14 } },
        { "shape rail", content.shapeRail, { 380, 486, 110, 18 } },
        { "env INTENSITY", content.envKnobs[0].slider, { 94, 386, 94, 94 } },
        { "env SUSTAIN", content.envKnobs[3].slider, { 388, 386, 94, 94 } },
        { "env SUSTAIN value", content.envKnobs[3].value, { 386, 482, 98, 26 } },
        { "provenance diagram", content.originDiagram, { 1188, 146, 120, 366 } },
        { "provenance card", content.originCard, { 881, 319, 293, 147 } },
        { "sky readout", content.skyReadout, { 881, 146, 293, 163 } },
        { "week ring", content.weekRing, { 535, 164, 330, 330 } },
        { "globe cap", content.globeCap, { 653, 282, 94, 94 } },
        { "sky order", content.skyOrder, { 577, 206, 246, 246 } },
    };

    for (const auto& r : table)
    {
        SCOPED_TRACE (r.name);
        EXPECT_EQ (r.component.getBounds(), r.bounds);
    }

    EXPECT_EQ (content.ringFlipTarget, Rect (92, 146, 1216, 412));
    EXPECT_EQ (content.lfoHeaderRule.getY(), 297);
    EXPECT_EQ (content.lfoHeaderRule.getHeight(), 1);
    // The rule ends 8 pixels before the first LFO tab at 348.
    EXPECT_EQ (content.lfoHeaderRule.getRight(), 340);
    // The left end is checked against the heading rather than a number, so the rule has to follow
    // the heading's width. The gap is 8 pixels, as at the other end.
    EXPECT_EQ (content.lfoHeaderRule.getX(), content.lfoHeading.getRight() + 8);
    EXPECT_EQ ((int) row.intensity.slider.getProperties()["capRadius"], 27);

    // The fourth LFO takes the same rows when shown; the envelope keeps the fourth's place.
    content.showModulator (3);
    // LFO 4 is checked after it is shown, so a layout that only placed the first row would fail.
    EXPECT_EQ (content.lfoRows[3].intensity.slider.getBounds(), Rect (94, 386, 94, 94));
    content.showModulator (4);
    // Index 4 is the envelope, one past the four LFOs. The fourth row is hidden by now but must
    // not lose its bounds.
    EXPECT_EQ (content.lfoRows[3].destination.getBounds(), Rect (123, 316, 330, 36));
    // The envelope's fourth column caption, SUSTAIN, stands in the caption row over its knob.
    EXPECT_EQ (content.shapeName.getText(), "SUSTAIN");
    // The same label names the LFO's shape at y 471, above the shape rail. For the envelope it
    // moves up 101 pixels in the same column.
    EXPECT_EQ (content.shapeName.getBounds(), Rect (379, 370, 112, 14));
}

TEST_F (ContentLayout, TheShapesNameCaptionsTheShapeRailNotTheSyncButton)
{
    content.showSection (SorvaneContent::sky);
    // The first and the last LFO, to show that the label does not depend on the slot.
    for (int slot : { 0, 3 })
    {
        SCOPED_TRACE (slot);
        content.showModulator (slot);
        content.timerCallback();
        const auto& row = content.lfoRows[(size_t) slot];
        const auto name = content.shapeName.getBounds();
        const auto rail = content.shapeRail.getBounds();
        const auto sync = row.sync.getBounds();
        // An empty text has no width and would pass the checks below without showing anything.
        ASSERT_TRUE (content.shapeName.getText().isNotEmpty());

        // Its text lies over the rail's span, clear of SYNC, and nearer the rail than SYNC.
        const auto textWidth =
            juce::roundToInt (content.shapeName.getFont().getStringWidthFloat (content.shapeName.getText()));
        // The label is 112 pixels wide and the rail 110, so the label's box overhangs the rail by
        // 1 pixel on each side. Only the text has to fit, so the box is shrunk to the measured
        // width about its centre.
        const auto text = name.withSizeKeepingCentre (textWidth, name.getHeight());
        EXPECT_FALSE (text.intersects (sync));
        EXPECT_FALSE (name.intersects (rail));
        EXPECT_GE (name.getY(), sync.getBottom());
        // By the numbers of the layout the name ends at 485, 1 pixel above the rail at 486, and
        // starts at 471, 20 pixels below SYNC's lower edge at 451.
        EXPECT_LT (rail.getY() - name.getBottom(), name.getY() - sync.getBottom());
        EXPECT_GE (text.getX(), rail.getX());
        EXPECT_LE (text.getRight(), rail.getRight());
    }
}

/** Where a label's text lands: its lines' measured width and height placed in its text area by its justification,
    and whether the text is wider than the area (squeezed or cut). */
struct TextExtent
{
    // In the coordinates of the label's parent, so that boxes of sibling labels can be compared.
    juce::Rectangle<float> box;
    // Needed beside the box, because the box is held to the text area and cannot show an overrun
    // itself.
    bool cut = false;
};

TextExtent textExtentOf (const juce::Label& label)
{
    const auto font = label.getFont();
    // A label draws inside its border, so measuring against the full bounds would let a text pass
    // that is squeezed.
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat();
    const auto lines = juce::StringArray::fromLines (label.getText());
    auto width = 0.0f;
    // The widest line decides. Measuring the whole text as one string would add up the widths of
    // all its lines.
    for (const auto& line : lines)
        width = std::max (width, font.getStringWidthFloat (line));
    const auto height = std::min (font.getHeight() * (float) lines.size(), area.getHeight());
    // Held to the area, since a label does not draw outside it. A text 100 wide in an area 90 wide
    // gives a box of 90 and counts as cut, because 100 is more than 90.5.
    const auto text = juce::Rectangle<float> (std::min (width, area.getWidth()), height);
    const auto placed = label.getJustificationType().appliedToRectangle (text, area);
    // Half a pixel of tolerance keeps rounding in the font's measurements from counting as a cut.
    return { placed + label.getPosition().toFloat(), width > area.getWidth() + 0.5f };
}

/** Checks on a page with its own controls that no label's text is squeezed or cut, and that no two texts meet. */
void expectTextsClear (SorvaneContent& content, int page)
{
    // The tick follows the page change so that texts that depend on the current state are in place
    // before they are measured.
    content.showSection (page);
    content.timerCallback();

    // Direct children share one coordinate space. Labels that are hidden, blank, without size or
    // fully transparent draw nothing, so they may lie under others.
    std::vector<const juce::Label*> labels;
    for (auto* child : content.getChildren())
        if (auto* label = dynamic_cast<const juce::Label*> (child))
            if (label->isVisible() && label->getText().trim().isNotEmpty() && ! label->getBounds().isEmpty()
                && label->getAlpha() > 0.0f)
                labels.push_back (label);

    for (size_t i = 0; i < labels.size(); ++i)
    {
        const auto a = textExtentOf (*labels[i]);
        EXPECT_FALSE (a.cut) << labels[i]->getText() << " in " << labels[i]->getBounds().toString() << " needs "
                             << labels[i]->getFont().getStringWidthFloat (labels[i]->getText());
        // Starting at i + 1 compares each pair once and never a label with itself.
        for (size_t j = i + 1; j < labels.size(); ++j)
        {
            const auto b = textExtentOf (*labels[j]);
            // Each box gives up half a pixel on every side, so two texts may touch or overlap by
            // up to 1 pixel: boxes ending at 10 and starting at 9 become 9.5 and 9.5 and do not
            // meet.
            EXPECT_FALSE (a.box.reduced (0.5f).intersects (b.box.reduced (0.5f)))
                << "\"" << labels[i]->getText() << "\" " << a.box.toString() << " and \"" << labels[j]->getText()
                << "\" " << b.box.toString();
        }
    }
}

TEST_F (ContentLayout, NoPagesTextRunsIntoAnotherOrIsCut)
{
    // The skins track their captions differently, so each lays its texts out again.
    const auto original = mirrow::skin::current().name;
    for (const auto* skin : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (skin);
        // The skin is shared by the whole process. Choosing it does not lay out this editor's
        // texts, so applySkin has to follow.
        mirrow::skin::setCurrent (skin);
        content.applySkin();
        for (auto page : { SorvaneContent::sky, SorvaneContent::oscMixer, SorvaneContent::texture,
                           SorvaneContent::midi })
        {
            SCOPED_TRACE ("page " + juce::String (page));
            expectTextsClear (content, page);
        }

        // The SKY page with a synced LFO (its intensity reads "... of ...") and with the envelope shown.
        setPlain ("lfoSync", 1.0f);
        // The parameter is set before the page is shown again, since the helper refreshes the
        // texts and then measures them. It goes back to 0 before the envelope is shown.
        expectTextsClear (content, SorvaneContent::sky);
        setPlain ("lfoSync", 0.0f);
        content.showModulator (4);
        expectTextsClear (content, SorvaneContent::sky);
        // Back to LFO 1, so that the second skin starts from the same state as the first.
        content.showModulator (0);
    }
    // The next tests in the process would otherwise run in BONE. The checks above are EXPECTs, so
    // a failing one still reaches this line.
    mirrow::skin::setCurrent (original);
    content.applySkin();
}

/** Every page shows exactly its own controls; the bottom row shows everywhere. */
TEST_F (ContentLayout, EveryTabShowsExactlyItsPagesControls)
{
    auto& c = content;
    // One bit for each page, shifted by one because no page is section -1: section n has bit n +
    // 1, so SKY, section 0, is 2 and MIDI, section 5, is 64. The seven bits together make 127.
    enum : unsigned
    {
        none = 1u << 0,
        sky = 1u << 1,
        osc = 1u << 2,
        env = 1u << 3,
        patches = 1u << 4,
        texture = 1u << 5,
        midi = 1u << 6,
        all = 127u
    };

    const struct
    {
        const char* name;
        juce::Component& component;
        // The pages that show the component. 0 means that no page shows it on its own: the row of
        // LFO 2 and the envelope's controls, for example, wait for showModulator.
        unsigned pages;
    } table[] = {
        { "GRAVITY", c.bottomRow[0].slider, all },
        { "LEVEL value", c.bottomRow[7].value, all },
        { "RELEASE caption", c.bottomRow[5].caption, all },
        { "inner TEMPERATURE", c.innerTemperature, all },
        { "KILL", c.killButton, all },
        { "HOLD", c.holdButton, all },
        { "patch list", c.patchList, all },
        { "orbit view", c.orbitView, none },
        { "week ring", c.weekRing, sky },
        { "globe cap", c.globeCap, sky },
        { "sky readout", c.skyReadout, sky },
        { "provenance diagram", c.originDiagram, sky },
        { "provenance card", c.originCard, sky },
        { "sky order", c.skyOrder, 0 },
        { "week menu", c.weekChooser.menu, sky },
        { "week list", c.weekChooser.box, 0 },
        { "week <", c.weekChooser.previous, sky },
        { "week caption", c.weekChooser.caption, sky },
        { "INSTALL A WEEK", c.installWeekButton, sky },
        { "week status", c.weekStatus, sky },
        { "ORBIT", c.orbitKnob.slider, sky },
        { "ORBIT caption", c.orbitKnob.caption, sky },
        { "LFO heading", c.lfoHeading, sky },
        { "ASSIGNED TO", c.assignedTo, 0 },
        { "LFO tab 2", c.lfoTabs[1], sky },
        { "ENV tab", c.envTab, sky },
        { "LFO 1 INTENSITY", c.lfoRows[0].intensity.slider, sky },
        { "LFO 1 INTENSITY caption", c.lfoRows[0].intensity.caption, 0 },
        { "LFO 1 SYNC", c.lfoRows[0].sync, sky },
        { "LFO 2 INTENSITY", c.lfoRows[1].intensity.slider, 0 },
        { "env ATTACK", c.envKnobs[1].slider, 0 },
        { "env destination", c.envDestination, 0 },
        { "FREEZE", c.freezeButton, osc },
        { "AUTO KILL", c.autoKillButton, midi },
    };

    const std::pair<int, unsigned> pages[] = { { -1, none },     { 0, sky },     { 1, osc },  { 2, env },
                                               { 3, patches }, { 4, texture }, { 5, midi } };

    // One editor goes through all the pages in turn, so a control left over from the page before
    // fails as surely as one that is missing.
    for (const auto& [section, bit] : pages)
    {
        c.showSection (section);
        for (const auto& row : table)
        {
            SCOPED_TRACE (juce::String (row.name) + " on page " + juce::String (section));
            EXPECT_EQ (row.component.isVisible(), (row.pages & bit) != 0);
        }

        // With no page, section is -1 and matches no tab, so all six have to be inactive.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ ((bool) c.tabs[(size_t) i].getProperties()["active"], i == section);
    }
}

TEST_F (ContentLayout, TheEnvelopeTabSwapsTheLfoRowForTheEnvelopeRow)
{
    content.showSection (SorvaneContent::sky);
    content.showModulator (4);

    for (auto& knob : content.envKnobs)
        EXPECT_TRUE (knob.slider.isVisible());
    // No LFO's row may show through, not just the one that was up before.
    for (auto& row : content.lfoRows)
        EXPECT_FALSE (row.intensity.slider.isVisible());

    // The rows share one set of caption labels, and the texts change with the modulator: the
    // second reads ATTACK for the envelope and RATE for an LFO.
    EXPECT_EQ (content.lfoCaptions[0].getText(), "INTENSITY");
    EXPECT_EQ (content.lfoCaptions[1].getText(), "ATTACK");
    EXPECT_EQ (content.lfoCaptions[2].getText(), "DECAY");
    EXPECT_EQ (content.shapeName.getText(), "SUSTAIN");

    // Runs the tab's own handler, so its wiring to showModulator is checked along with the result.
    content.lfoTabs[1].onClick();
    EXPECT_EQ (content.shownModulator, 1);
    EXPECT_TRUE (content.lfoRows[1].intensity.slider.isVisible());
    EXPECT_EQ (content.lfoCaptions[1].getText(), "RATE");
}

TEST_F (ContentLayout, NoPageAfterConstructionAndTheBottomRowShows)
{
    EXPECT_EQ (content.currentSection(), SorvaneContent::noSection);
    for (auto& tab : content.tabs)
        EXPECT_FALSE ((bool) tab.getProperties()["active"]);
    for (auto& knob : content.bottomRow)
        EXPECT_TRUE (knob.slider.isVisible());
    // ENVELOPE is a section that can be shown from code but has no tab to click.
    EXPECT_FALSE (content.tabs[SorvaneContent::envelope].isVisible());
    EXPECT_EQ (content.tabs[SorvaneContent::sky].getButtonText(), "SKY");
}

TEST_F (ContentLayout, TabsToggleTheirPage)
{
    content.tabClicked (SorvaneContent::texture);
    EXPECT_EQ (content.currentSection(), SorvaneContent::texture);
    // A second click on the open page's tab closes it. showSection does not toggle: showing the
    // same page twice leaves it open.
    content.tabClicked (SorvaneContent::texture);
    EXPECT_EQ (content.currentSection(), SorvaneContent::noSection);
    content.tabClicked (SorvaneContent::midi);
    EXPECT_EQ (content.currentSection(), SorvaneContent::midi);
}

TEST_F (ContentLayout, LeavingAPageClosesItsOverlays)
{
    // The flags are atomics on the processor. They are set directly here, as if the overlays had
    // been opened, and read back after each change of page.
    f.processor->mixerFocus.store (true);
    f.processor->quadFocus.store (3);
    content.showSection (SorvaneContent::oscMixer);
    // Arriving at OSC MIXER keeps its overlays; going on to SKY closes them. For quadFocus, 0
    // means that no source is brought forward.
    EXPECT_TRUE (f.processor->mixerFocus.load());
    content.showSection (SorvaneContent::sky);
    EXPECT_FALSE (f.processor->mixerFocus.load());
    EXPECT_EQ (f.processor->quadFocus.load(), 0);

    f.processor->skyChooserOpen.store (true);
    content.showSection (SorvaneContent::noSection);
    // Closing SKY to no page leaves the chooser open. It closes when another page takes over.
    EXPECT_TRUE (f.processor->skyChooserOpen.load());
    content.showSection (SorvaneContent::midi);
    EXPECT_FALSE (f.processor->skyChooserOpen.load());

    f.processor->discFlipped.store (true);
    content.showSection (SorvaneContent::texture);
    // The move to TEXTURE clears the flip even though it was set while MIDI was up.
    EXPECT_FALSE (f.processor->discFlipped.load());
}

TEST_F (ContentLayout, HoveringAChromeControlShowsItsText)
{
    const auto at = juce::Point<float> (2.0f, 2.0f);
    content.mouseEnter (torvik::testing::mouseAt (content.killButton, at, at, false));
    EXPECT_EQ (content.statusLine.getText(), "Silence the patch");
    content.mouseExit (torvik::testing::mouseAt (content.killButton, at, at, false));
    EXPECT_EQ (content.statusLine.getText(), "");

    // No exit comes between this entry and the next, so the new text has to replace the old one
    // without the line being cleared first.
    content.mouseEnter (torvik::testing::mouseAt (content.bottomRow[7].slider, at, at, false));
    EXPECT_EQ (content.statusLine.getText(), "Output level.");
    content.mouseEnter (torvik::testing::mouseAt (content.tabs[SorvaneContent::midi], at, at, false));
    EXPECT_EQ (content.statusLine.getText(), "Which MIDI controller each control answers to.");
}
} // namespace
} // namespace sorvane

namespace sorvane
{
namespace
{
TEST (ContentOverlays, AReopenedEditorStartsEachOverlayAtItsFlag)
{
    torvik::testing::EditorFixture f;
    // The flags have to be set before the editor opens, because its constructor reads them to
    // choose where the overlays start.
    f.processor->skyChooserOpen.store (true);
    f.processor->ringFlipped.store (true);
    f.processor->quadFocus.store (2);
    auto& content = f.open();

    // Progress runs from 0, closed, to 1, open. An overlay whose flag is set starts at 1 instead
    // of playing its opening again, and the unset disc flip stays at 0.
    EXPECT_EQ (content.skyChooserProgress, 1.0f);
    EXPECT_EQ (content.ringFlipProgress, 1.0f);
    EXPECT_EQ (content.discFlipProgress, 0.0f);
    EXPECT_EQ (content.focusedQuad, 2);

    // No page is shown after construction, so the chooser stays open; showing SKY closes it at once.
    content.showSection (SorvaneContent::sky);
    // Read without a timer tick in between, so the chooser has to jump shut and not ease.
    EXPECT_EQ (content.skyChooserProgress, 0.0f);
    EXPECT_FALSE (f.processor->skyChooserOpen.load());
    EXPECT_EQ (content.ringFlipProgress, 1.0f); // SKY shows the flip

    content.showSection (SorvaneContent::oscMixer);
    // The flip belongs to SKY and is put away with it. The forward source came through the visit
    // to SKY untouched, since OSC MIXER had not been open yet.
    EXPECT_EQ (content.ringFlipProgress, 0.0f);
    EXPECT_EQ (content.quadFocusProgress, 1.0f); // a source kept forward with the project
    EXPECT_EQ (content.focusedQuad, 2);
    // Showing the open page again must not count as leaving it, or the source would drop back.
    content.showSection (SorvaneContent::oscMixer);
    EXPECT_EQ (content.quadFocusProgress, 1.0f);

    content.showSection (SorvaneContent::texture);
    // Leaving OSC MIXER resets both the progress and the flag, so the next editor will not bring
    // the source forward.
    EXPECT_EQ (content.quadFocusProgress, 0.0f);
    EXPECT_EQ (f.processor->quadFocus.load(), 0);
}

TEST (ContentOverlays, FlipEasesAreSmoothsteps)
{
    torvik::testing::EditorFixture f;
    auto& content = f.open();
    content.mixerFocusProgress = 0.25f;
    content.quadFocusProgress = 0.5f;
    // Smoothstep is 3t² - 2t³. At 0.25 that is 0.1875 - 0.03125 = 0.15625, where a linear ease
    // would give 0.25.
    EXPECT_FLOAT_EQ (content.mixerFlipEase(), 0.15625f);
    // The middle maps to itself: 0.75 - 0.25 = 0.5.
    EXPECT_FLOAT_EQ (content.pageFlipEase(), 0.5f);
}
} // namespace
} // namespace sorvane
