#include "look/Painters.h"
#include "platform/Skin.h"
#include "views/PatchGridFixture.h"

namespace sorvane
{
namespace
{
using torvik::testing::browserItems;
using torvik::testing::PatchGridFixture;
using torvik::testing::colourDistance;
using torvik::testing::ScopedSkin;
using torvik::testing::snapshot;

/** The most opaque pixel in an area: where text or a glyph is drawn, its colour. */
juce::Colour inkIn (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best = juce::Colours::transparentBlack;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() > best.getAlpha())
                best = c;
    return best;
}

int rgbDistance (juce::Colour a, juce::Colour b)
{
    return colourDistance (a.withAlpha ((juce::uint8) 255), b.withAlpha ((juce::uint8) 255));
}

bool isClear (const juce::Image& image, juce::Rectangle<int> area)
{
    return inkIn (image, area).getAlpha() == 0;
}

class PatchGridPaint : public PatchGridFixture,
                       public ::testing::WithParamInterface<const char*>
{
};

TEST_P (PatchGridPaint, CellsStarsHeaderAndFooterTakeTheSkinsColours)
{
    ScopedSkin skin (GetParam());
    const auto& s = mirrow::skin::current();
    UserPatches::favourites().insert ("f/Glass Pad");
    current = 3;   // cell 2
    grid.hover = 1; // cell 1
    const auto image = snapshot (grid);

    // The loaded cell carries the accent fill, the hovered one a faint tint, the others none.
    const auto at = [&] (int n) { return image.getPixelAt ((int) grid.cellBounds (n).getX() + 4, 34); };
    EXPECT_NEAR (at (2).getAlpha(), 71, 2);
    EXPECT_LE (rgbDistance (at (2), s.accent), 4);
    EXPECT_NEAR (at (1).getAlpha(), 18, 2);
    EXPECT_EQ (at (3).getAlpha(), 0);
    // The loaded cell's name is in the main screen text, the others dim.
    const auto nameArea = [&] (int n) { return grid.cellBounds (n).toNearestInt().withTrimmedLeft (8).withWidth (40).reduced (0, 5); };
    EXPECT_LE (rgbDistance (inkIn (image, nameArea (2)), s.screenText), 8);
    EXPECT_LE (rgbDistance (inkIn (image, nameArea (3)), s.screenDim), 8);

    // A starred patch's star is filled in the hint colour; the others are outlines with an empty middle.
    const auto starCentre = [&] (int n) {
        const auto box = grid.starBounds (n);
        return image.getPixelAt ((int) (box.getX() + 6.5f), (int) (grid.cellBounds (n).getY() + 11.5f));
    };
    EXPECT_EQ (starCentre (0), s.hint);
    EXPECT_EQ (starCentre (3).getAlpha(), 0);
    EXPECT_GT (inkIn (image, grid.starBounds (3).toNearestInt()).getAlpha(), 0);

    // Header: the shown bank's number underlined in the accent; the rule under the header.
    const auto tab1 = grid.bankTabBounds (1);
    EXPECT_LE (colourDistance (image.getPixelAt ((int) tab1.getCentreX(), 18), mirrow::skin::withAlpha (s.accent, 0.8f)),
               3);
    EXPECT_GT (image.getPixelAt (300, 20).getAlpha(), 0);
    EXPECT_LE (rgbDistance (inkIn (image, grid.bankTabBounds (1).toNearestInt()), s.screenText), 8);

    // Footer: the STARRED toggle's soft outline; ALL selected with its accent fill; the others unfilled.
    const auto soft = s.screenLine.brighter (0.35f);
    EXPECT_LE (colourDistance (image.getPixelAt (60, 109 - 30), soft), 2);
    const auto all = grid.chipBounds (0), pads = grid.chipBounds (1);
    EXPECT_NEAR (image.getPixelAt ((int) all.getX() + 3, (int) all.getCentreY()).getAlpha(), 36, 2);
    EXPECT_EQ (image.getPixelAt ((int) pads.getX() + 3, (int) pads.getCentreY()).getAlpha(), 0);

    // Paging: on the first page "<" cannot move (line colour) and ">" can (main text).
    EXPECT_LE (rgbDistance (inkIn (image, grid.arrowBounds (false).toNearestInt().reduced (4)), s.screenLine), 8);
    EXPECT_LE (rgbDistance (inkIn (image, grid.arrowBounds (true).toNearestInt().reduced (4)), s.screenText), 8);
    EXPECT_GT (image.getPixelAt (300, 75).getAlpha() + image.getPixelAt (300, 74).getAlpha(), 0);

    // STARRED ONLY on: the toggle's outline turns to the accent.
    grid.starredOnly = true;
    EXPECT_LE (colourDistance (snapshot (grid).getPixelAt (60, 109 - 30), mirrow::skin::withAlpha (s.accent, 0.8f)), 2);
}

TEST_P (PatchGridPaint, EmptyPagesSayWhy)
{
    ScopedSkin skin (GetParam());
    const auto& s = mirrow::skin::current();
    const auto middle = juce::Rectangle<int> (0, 21, 700, 109 - 55);
    const auto header = juce::Rectangle<int> (0, 0, 390, 21); // left of the search field

    // Starred only with nothing starred: no header, no rule, no paging, the message in the middle.
    grid.starredOnly = true;
    auto image = snapshot (grid);
    EXPECT_TRUE (isClear (image, header));
    EXPECT_LE (rgbDistance (inkIn (image, middle), s.screenDim), 8);
    EXPECT_TRUE (isClear (image, juce::Rectangle<int> (620, 75, 80, 34)));

    // A category and a search that hides all of it: "NOTHING FOUND" above, the message below.
    grid.starredOnly = false;
    filter = "PD";
    search ("lead");
    image = snapshot (grid);
    EXPECT_LE (rgbDistance (inkIn (image, header), s.screenText), 8);
    EXPECT_LE (rgbDistance (inkIn (image, middle), s.screenDim), 8);

    // A search that finds nothing, without a filter: nothing to say in the middle.
    filter.clear();
    search ("zzz");
    image = snapshot (grid);
    EXPECT_TRUE (isClear (image, middle));
}

TEST_P (PatchGridPaint, AUserPageShowsTheBankTabsDimBesideItsTitle)
{
    ScopedSkin skin (GetParam());
    const auto& s = mirrow::skin::current();
    grid.page = 4; // YOUR PATCHES
    const auto image = snapshot (grid);
    for (int tab = 0; tab <= 3; ++tab)
        EXPECT_LE (rgbDistance (inkIn (image, grid.bankTabBounds (tab).toNearestInt()), s.screenDim), 8) << tab;
    EXPECT_EQ (image.getPixelAt ((int) grid.bankTabBounds (1).getCentreX(), 18).getAlpha(), 0); // no underline
    // The title follows a small rule in the main screen text.
    const auto x = (int) grid.bankTabBounds (3).getRight() + 12;
    EXPECT_LE (rgbDistance (inkIn (image, { x, 2, 100, 17 }), s.screenText), 8);
}

INSTANTIATE_TEST_SUITE_P (BothSkins, PatchGridPaint, ::testing::Values ("GRAPHITE", "BONE"));

TEST (PatchSearchField, PlaceholderMagnifierAndSkinColours)
{
    ScopedSkin skin ("GRAPHITE");
    PatchSearchField field;
    field.setSize (240, 18);
    field.keepEditor (true); // as the browser does when it shows
    const auto placeholder = juce::Rectangle<int> (30, 3, 200, 12);
    const auto magnifier = juce::Rectangle<int> (9, 2, 12, 14);

    auto image = snapshot (field);
    EXPECT_LE (rgbDistance (inkIn (image, magnifier), mirrow::skin::current().screenDim), 8);
    EXPECT_LE (rgbDistance (inkIn (image, placeholder), mirrow::skin::current().screenDim), 8);
    // The editor took the skin's text colour at the paint.
    EXPECT_EQ (field.editor().findColour (juce::TextEditor::textColourId), mirrow::skin::current().screenText);

    // With text: no placeholder, the magnifier in the main screen text, the text itself too.
    field.editor().setText ("ab", false);
    image = snapshot (field);
    EXPECT_LE (rgbDistance (inkIn (image, magnifier), mirrow::skin::current().screenText), 8);

    // A skin change re-colours the editor's text and caret at the next paint.
    {
        ScopedSkin bone ("BONE");
        const auto& s = mirrow::skin::current();
        image = snapshot (field);
        EXPECT_EQ (field.editor().findColour (juce::TextEditor::textColourId), s.screenText);
        EXPECT_EQ (field.editor().findColour (juce::CaretComponent::caretColourId), s.screenText);
        EXPECT_EQ (field.editor().findColour (juce::TextEditor::highlightColourId).getAlpha(), 89);
        EXPECT_LE (rgbDistance (inkIn (image, { 26, 1, 30, 16 }), s.screenText), 8);
    }

    // The box and the editor's own background: the editor paints neither background nor outline.
    EXPECT_EQ (field.editor().findColour (juce::TextEditor::backgroundColourId).getAlpha(), 0);
    EXPECT_EQ (&field.editor().getLookAndFeel(), &field.clear);
}
} // namespace
} // namespace sorvane
