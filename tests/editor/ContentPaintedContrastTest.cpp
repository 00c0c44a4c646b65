// The contrast of what the views, the plate and the status line paint, measured on the rendered pixels of each page
// in both skins: a text's strongest pixel against what lies behind it reads at 4.5:1, a mark that carries a value
// at 3:1, and a chosen item differs from the others by more than its hue.

#include "editor/EditorFixture.h"
#include "look/WcagContrast.h"
#include "patches/UserPatches.h"
#include "platform/Skin.h"
#include "support/ControlDriving.h"

#include <gtest/gtest.h>

#include <map>

namespace sorvane
{
namespace
{
using mirrow::skin::contrastRatio;
using torvik::testing::mouseAt;

constexpr float renderScale = 4.0f;
constexpr float textRatio = 4.5f, markRatio = 3.0f;
const char* const skinNames[] { "GRAPHITE", "BONE" };

/** A picture of part of the content, at four times the design's size so that the strokes of small text cover
    whole pixels. */
struct Picture
{
    juce::Rectangle<int> area;
    juce::Image image;

    /** The editor's picture over an area of its content: the editor paints the plate and the screen below the
        content. */
    Picture (SorvaneContent& content, juce::Rectangle<int> designArea)
        : area (designArea),
          image (content.getParentComponent()->createComponentSnapshot (
              content.getParentComponent()->getLocalArea (&content, designArea), true, renderScale))
    {
    }

    /** The pixels of a design rectangle inside the picture. */
    juce::Rectangle<int> pixels (juce::Rectangle<float> design) const
    {
        return (design - area.getPosition().toFloat())
            .transformedBy (juce::AffineTransform::scale (renderScale))
            .getSmallestIntegerContainer()
            .getIntersection (image.getBounds());
    }

    juce::Colour at (juce::Point<float> design) const
    {
        const auto p = ((design - area.getPosition().toFloat()) * renderScale).toInt();
        return image.getPixelAt (p.x, p.y);
    }

    /** How far the strongest pixel of a box stands out from what is behind it: the box's most frequent colour and
        the shades close to it that are nearly as frequent (the plate's hairlines, the screen's gradient), the
        weakest of them counting. */
    float inkContrast (juce::Rectangle<float> design) const
    {
        const auto box = pixels (design);
        std::map<juce::uint32, int> counts;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                ++counts[image.getPixelAt (x, y).getARGB()];
        if (counts.empty())
            return 0.0f;
        auto mode = counts.begin();
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it->second > mode->second)
                mode = it;
        std::vector<juce::Colour> behind;
        for (const auto& [argb, count] : counts)
            if (4 * count >= mode->second && contrastRatio (juce::Colour (argb), juce::Colour (mode->first)) < 1.2f)
                behind.emplace_back (argb);

        auto strongest = 1.0f;
        for (const auto& [argb, count] : counts)
        {
            auto least = 21.0f;
            for (auto b : behind)
                least = std::min (least, contrastRatio (juce::Colour (argb), b));
            strongest = std::max (strongest, least);
        }
        return strongest;
    }
};

class ContentPaintedContrast : public torvik::testing::ContentTest
{
protected:
    torvik::testing::ScopedSkin restore { mirrow::skin::current().name };

    void useSkin (const char* name)
    {
        mirrow::skin::setCurrent (name);
        content.applySkin();
    }

    /** A design rectangle of a child, in the content's coordinates. */
    juce::Rectangle<float> inContent (juce::Component& child, juce::Rectangle<float> local)
    {
        return content.getLocalArea (&child, local);
    }
};

TEST_F (ContentPaintedContrast, PlateTextsReadInBothSkins)
{
    for (const auto* name : skinNames)
    {
        useSkin (name);
        content.showSection (SorvaneContent::sky);
        // A take's failure that the page does not show lands in the status line, in the hazard's hue.
        content.reportTakeFailure ("Nothing was loaded: short.wav is too short to play.");
        ASSERT_FALSE (content.takeStatus.isVisible());

        const struct
        {
            const char* what;
            juce::Rectangle<float> box;
        } places[] { { "the status line's failure", content.statusLine.getBounds().toFloat() },
                     { "the maker", { 1006.0f, 44.0f, 340.0f, 16.0f } },
                     { "the version and object count", { 1006.0f, 63.0f, 340.0f, 16.0f } },
                     { "the about glyph", { 1324.0f, 84.0f, 22.0f, 22.0f } } };
        for (const auto& place : places)
        {
            const Picture picture (content, place.box.getSmallestIntegerContainer());
            EXPECT_GE (picture.inkContrast (place.box), textRatio) << name << ": " << place.what;
        }
    }
}

TEST_F (ContentPaintedContrast, AnchorNamesAndWeightsReadAtEveryWeight)
{
    for (const auto* name : skinNames)
    {
        useSkin (name);
        content.showSection (SorvaneContent::texture);
        auto& view = content.anchorView;
        ASSERT_TRUE (view.isVisible());
        // The faintest the texts are drawn: no weight at all.
        view.weights.fill (0.0f);
        view.repaint();
        const Picture picture (content, content.getLocalArea (&view, view.getLocalBounds()));

        const auto r = (float) view.getHeight() / 7.0f;
        const auto k = view.scale();
        const auto right = 2.0f + (float) std::max (view.getWidth() - 4, 0);
        for (int row = 0; row < 7; ++row)
        {
            const auto dot = view.dotBounds (row);
            const auto y0 = (float) row * r;
            const juce::Rectangle<float> nameBox (dot.getRight() + 11.0f, y0, 72.0f * k, r / 2.0f);
            const juce::Rectangle<float> weightBox (right - 44.0f * k, y0, 44.0f * k, r);
            EXPECT_GE (picture.inkContrast (inContent (view, nameBox)), textRatio) << name << ", name of row " << row;
            EXPECT_GE (picture.inkContrast (inContent (view, weightBox)), textRatio)
                << name << ", weight of row " << row;
        }
    }
}

TEST_F (ContentPaintedContrast, TheHoveredPatchNamesItself)
{
    for (const auto* name : skinNames)
    {
        useSkin (name);
        content.showSection (SorvaneContent::patches);
        auto& grid = content.patchGrid;
        // A cell away from the loaded patch's, under the pointer.
        const auto cell = grid.cellBounds (5);
        grid.mouseMove (mouseAt (grid, cell.getCentre(), cell.getCentre(), false, false));
        ASSERT_GE (grid.hover, 0);
        ASSERT_NE (grid.items[(size_t) grid.hover].id, content.currentPatchId());
        const Picture picture (content, content.getLocalArea (&grid, grid.getLocalBounds()));
        const auto nameBox = cell.withTrimmedLeft (8.0f).withTrimmedRight (34.0f).withHeight (23.0f);
        EXPECT_GE (picture.inkContrast (inContent (grid, nameBox)), textRatio) << name;
    }
}

// An unstarred star is the control that stars a patch: its outline is a mark, at 3:1 against the cell or the field
// behind it, hovered or not.
TEST_F (ContentPaintedContrast, UnstarredStarsStandOutAsMarks)
{
    for (const auto* name : skinNames)
    {
        useSkin (name);
        content.showSection (SorvaneContent::patches);
        auto& grid = content.patchGrid;

        // Three cells of the page shown: the loaded patch's and two others, none of them starred.
        const auto visible = grid.visibleItems();
        const auto page = grid.pages()[(size_t) grid.currentPageIndex()];
        ASSERT_GE (page.count, 3) << name;
        const auto itemOf = [&] (int n) -> const PatchItem&
        { return grid.items[(size_t) visible[(size_t) (page.start + n)]]; };
        int loaded = -1;
        for (int n = 0; n < page.count; ++n)
        {
            ASSERT_FALSE (UserPatches::isStarred (itemOf (n).starKey)) << name;
            if (itemOf (n).id == content.currentPatchId())
                loaded = n;
        }
        ASSERT_GE (loaded, 0) << name;
        const auto hovered = (loaded + 1) % page.count, plainCell = (loaded + 2) % page.count;

        const struct
        {
            const char* what;
            int pointerOn, measured;
        } cells[] { { "a cell's star", hovered, plainCell },
                    { "the star of the cell under the pointer", hovered, hovered },
                    { "the loaded patch's star", hovered, loaded },
                    { "the loaded patch's star under the pointer", loaded, loaded } };
        for (const auto& cell : cells)
        {
            const auto centre = grid.cellBounds (cell.pointerOn).getCentre();
            grid.mouseMove (mouseAt (grid, centre, centre, false, false));
            ASSERT_EQ (grid.hover, visible[(size_t) (page.start + cell.pointerOn)]) << name;
            const Picture picture (content, content.getLocalArea (&grid, grid.getLocalBounds()));
            EXPECT_GE (picture.inkContrast (inContent (grid, grid.starBounds (cell.measured))), markRatio)
                << name << ", " << cell.what;
        }
        grid.mouseExit (mouseAt (grid, {}, {}, false, false));

        // The patch bar's star, for the factory patch loaded.
        content.updateStarButton();
        auto& star = content.starButton;
        ASSERT_TRUE (star.isEnabled() && ! star.getToggleState()) << name;
        const Picture bar (content, star.getBounds());
        // The star's points reach 7 px from the button's centre.
        const auto centre = star.getLocalBounds().getCentre().toFloat();
        const auto outline = juce::Rectangle<float> (15.0f, 15.0f).withCentre (centre);
        EXPECT_GE (bar.inkContrast (inContent (star, outline)), markRatio) << name << ", the patch bar";
    }
}

TEST_F (ContentPaintedContrast, SkyMeterBarsStandOutFromTheirTracks)
{
    for (const auto* name : skinNames)
    {
        useSkin (name);
        content.showSection (SorvaneContent::sky);
        auto& readout = content.skyReadout;
        for (auto* level : { &processor.readout.shownPull, &processor.readout.shownSpeed, &processor.readout.shownMass,
                             &processor.readout.shownCorona })
            *level = 0.5f;
        readout.repaint();
        const Picture picture (content, content.getLocalArea (&readout, readout.getLocalBounds()));

        for (size_t k = 0; k < readout.hotZones.size(); ++k)
        {
            // The track runs from the labels' column to the right edge; the bar fills its left half.
            const auto zone = readout.hotZones[k].toFloat();
            ASSERT_GT (zone.getHeight(), 11.0f) << name;
            const auto left = std::min (zone.getWidth(), 58.0f);
            const auto width = zone.getWidth() - left;
            const auto y = zone.getCentreY();
            const auto bar = picture.at (inContent (readout, { left + 0.25f * width, y, 1.0f, 1.0f }).getPosition());
            const auto track = picture.at (inContent (readout, { left + 0.75f * width, y, 1.0f, 1.0f }).getPosition());
            EXPECT_GE (contrastRatio (bar, track), markRatio) << name << ", meter " << k;
        }
    }
}

TEST_F (ContentPaintedContrast, SelectorGlyphsNotChosenStillRead)
{
    for (const auto* name : skinNames)
    {
        useSkin (name);
        content.showSection (SorvaneContent::oscMixer);
        settleAnimations (50);
        // The waves are marks; the octave and bend-range figures are texts.
        const struct
        {
            SegmentSelector* selector;
            float ratio;
        } selectors[] { { &content.waveSelector, markRatio },
                        { &content.intervalSelector, textRatio },
                        { &content.bendRangeSelector, textRatio } };
        for (const auto& [selector, ratio] : selectors)
        {
            if (! selector->isVisible())
                continue;
            const Picture picture (content, content.getLocalArea (selector, selector->getLocalBounds()));
            const auto chosen = selector->selectedIndex();
            int measured = 0;
            for (int i = 0; i < selector->labels.size(); ++i)
            {
                if (i == chosen)
                    continue;
                ++measured;
                EXPECT_GE (picture.inkContrast (inContent (*selector, selector->glyphBounds (i))), ratio)
                    << name << ", " << selector->getName() << " glyph " << i;
            }
            EXPECT_GT (measured, 0);
        }
        EXPECT_TRUE (content.waveSelector.isVisible()) << name;
    }
}

TEST_F (ContentPaintedContrast, TheShownLfoIsToldApartByMoreThanHue)
{
    // The same tab drawn shown and not shown, beside a running LFO and an idle one: somewhere the two pictures
    // differ by a mark's contrast, whatever the colours' hues.
    for (const auto* name : skinNames)
    {
        useSkin (name);
        content.showSection (SorvaneContent::sky);
        auto& tab = content.lfoTabs[0];
        ASSERT_TRUE (tab.isVisible());
        const auto area = content.getLocalArea (&tab, tab.getLocalBounds());

        for (const auto running : { false, true })
        {
            setPlain ("lfoDest", running ? 3.0f : 0.0f);
            setPlain ("lfoDepth", running ? 0.5f : 0.0f);
            content.showModulator (0);
            content.timerCallback();
            const Picture shown (content, area);
            content.showModulator (1);
            content.timerCallback();
            const Picture other (content, area);

            auto strongest = 1.0f;
            for (int y = 0; y < shown.image.getHeight(); ++y)
                for (int x = 0; x < shown.image.getWidth(); ++x)
                    strongest = std::max (strongest, contrastRatio (shown.image.getPixelAt (x, y),
                                                                    other.image.getPixelAt (x, y)));
            EXPECT_GE (strongest, markRatio) << name << (running ? ", beside a running LFO" : ", beside an idle one");
        }
    }
}
} // namespace
} // namespace sorvane
