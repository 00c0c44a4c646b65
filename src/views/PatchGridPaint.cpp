/*
 * Paints one page of the patch grid: the header, the cells with their stars, the footer chips and
 * the paging row. The visible items are split into pages, the page number is clamped, and the
 * parts are then drawn from top to bottom with colours read from the current skin. Cells, chips
 * and bank tabs take their places from the same bounds methods as the accessibility proxies, so
 * picture and proxies agree. Painting is also where a changed view is noticed, which sets off a
 * rebuild of those proxies.
 */
#include "views/GlyphButtons.h"
#include "views/PatchGrid.h"

#include "look/Fonts.h"
#include "look/Painters.h"
#include "look/WcagContrast.h"
#include "platform/Skin.h"
#include "patches/UserPatches.h"

#include <cmath>

namespace sorvane
{
namespace
{
/** The rectangle with x, y, width and height each rounded to the nearest whole pixel, halves to even. */
juce::Rectangle<int> wholePixels (juce::Rectangle<float> r)
{
    // Width and height are rounded on their own, not from the far edges: x 0.4 with width 10.4
    // gives 0 and 10, though the right edge at 10.8 would round to 11.
    auto round = [] (float v) { return (int) std::nearbyint (v); };
    return { round (r.getX()), round (r.getY()), round (r.getWidth()), round (r.getHeight()) };
}

/** A cell's star: the selector star's shape at radii 6.5 and 2.73 (the same proportions) around centre. */
juce::Path cellStar (juce::Point<float> centre)
{
    auto star = PatchStar::starPath ({});
    // The scale is about the origin and comes before the move, so the offset to centre is not
    // scaled with the star.
    star.applyTransform (juce::AffineTransform::scale (6.5f / 7.0f).translated (centre));
    return star;
}
} // namespace

void PatchGrid::paint (juce::Graphics& g)
{
    const auto& s = mirrow::skin::current();
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto visible = visibleItems();

    // The key is stored before the call is posted, so further paints of the same view post nothing
    // more.
    if (const auto key = viewStateKey ((int) visible.size()); key != stateKey)
    {
        stateKey = key;
        // Rebuilding adds and removes child components, which must not happen in the middle of
        // painting, so it waits for the message queue. The grid may be gone by then, hence the
        // safe pointer.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<PatchGrid> (this)] {
            if (safe != nullptr)
                safe->refreshAccess();
        });
    }

    // Patch ids start at 1, so the fallback 0 lights no cell.
    const auto cur = currentId ? currentId() : 0;
    const auto list = pagesOf (visible);
    // The same clamp as in refreshAccess(), so the proxies describe the page that is drawn. The
    // member page itself is not changed.
    const auto shown = juce::jlimit (0, (int) list.size() - 1, page);
    const auto& p = list[(size_t) shown];
    const auto filter = category();
    const auto banks = factoryBankCount();

    // Header: the bank tabs or the page title, the page within its group and a rule.
    if (p.title.isNotEmpty())
    {
        const auto w6 = w - 6.0f;
        const auto f9 = mirrow::theme::monoTracked (9.0f, 0.18f);
        if (banks >= 2 && filter.isEmpty())
        {
            const auto isFactory = p.title.startsWith ("FACTORY ");
            // "FACTORY 3" gives 3. Any other title gives 0, which matches no numbered tab.
            const auto bank = isFactory ? p.title.fromLastOccurrenceOf (" ", false, false).getIntValue() : 0;
            juce::Rectangle<float> last;
            for (int i = 0; i <= banks; ++i)
            {
                const auto r = bankTabBoundsFor (i, banks);
                last = r;
                const auto active = i == 0 ? isFactory : i == bank;
                // A bank counts as present when some page of the current list carries its title. A
                // search can leave a bank without pages, and its number is then drawn in the faint
                // colour of the rules.
                auto present = i == 0;
                for (size_t k = 0; ! present && k < list.size(); ++k)
                    present = list[k].title == "FACTORY " + juce::String (i);
                g.setColour (active ? s.screenText : present ? s.screenDim : s.screenLine);
                if (i == 0)
                {
                    g.setFont (f9);
                    g.drawText ("FACTORY", wholePixels (r), juce::Justification::centredLeft, false);
                }
                else
                {
                    g.setFont (mirrow::theme::sans (11.5f));
                    g.drawText (juce::String (i), wholePixels (r), juce::Justification::centred, false);
                }
                // On a page outside the factory banks, bank is 0, so without the test for i >= 1
                // the "FACTORY" label would be underlined.
                if (i >= 1 && i == bank)
                {
                    g.setColour (mirrow::skin::withAlpha (s.accent, 0.8f));
                    g.fillRect (juce::Rectangle<float> (r.getX() + 2.0f, 17.5f, r.getWidth() - 4.0f, 1.5f));
                }
            }
            // Other groups get their title to the right of the tabs, behind a short divider. The
            // title stops 63 px before the right edge, leaving room for the page count: with w 600
            // and x 200 it runs from 212 to 537.
            if (! isFactory)
            {
                const auto x = last.getRight() + 10.0f;
                g.setColour (s.screenLine);
                g.drawLine (x, 6.0f, x, 15.0f, 1.0f);
                g.setColour (s.screenText);
                g.setFont (f9);
                g.drawText (p.title.toUpperCase(), wholePixels ({ x + 12.0f, 2.0f, w - (x + 12.0f) - 63.0f, 17.0f }),
                            juce::Justification::centredLeft, true);
            }
        }
        else
        {
            g.setColour (s.screenText);
            g.setFont (f9);
            g.drawText (p.title.toUpperCase(), juce::Rectangle<float> (3.0f, 2.0f, w6, 17.0f),
                        juce::Justification::centredLeft, false);
        }

        // The index counts from 0, so the first of three pages reads "1 of 3". A group with a
        // single page shows no count.
        if (p.groupPages >= 2)
        {
            g.setColour (s.screenDim);
            g.setFont (mirrow::theme::sans (10.5f));
            g.drawText (juce::String (p.index + 1) + " of " + juce::String (p.groupPages),
                        juce::Rectangle<float> (3.0f, 2.0f, w6, 17.0f), juce::Justification::centredRight, false);
        }

        g.setColour (s.screenLine);
        g.drawLine (3.0f, 20.0f, 3.0f + w6, 20.0f, 1.0f);
    }

    // Cells: the loaded patch lit, the one under the mouse tinted, each with its name and star. A name keeps its
    // ink unless its cell's tint leaves it short of reading as text on some shade of the screen.
    const auto nameFont = mirrow::theme::sans (12.5f);
    const auto loadedFill = mirrow::skin::withAlpha (s.accent, 0.28f);
    const auto underFill = mirrow::skin::withAlpha (s.screenText, 0.07f);
    const auto nameInk = [] (juce::Colour ink, juce::Colour fill)
    {
        // The tint is translucent, so contrast is measured against each screen shade with the tint
        // already laid over it. The 4.5 is the WCAG AA ratio for normal text.
        auto shades = mirrow::skin::screenShades();
        for (auto& shade : shades)
            shade = shade.overlaidWith (fill);
        return mirrow::skin::withContrast (ink, shades, 4.5f);
    };
    // Both inks are worked out once, ahead of the loop, as they depend on the skin and not on the
    // cell.
    const auto loadedName = nameInk (s.screenText, loadedFill);
    const auto underName = nameInk (s.screenDim, underFill);

    // An unstarred star is the control that stars its patch: its outline reads as a mark (3:1) on every shade of
    // the screen under its cell's tint; asked for a little more, since the renderer's rounding of a translucent ink
    // can take a hundredth off.
    // starOutline[loaded][under], the loaded cell's tint taking precedence as it does below.
    const auto starInk = [&s] (bool under, juce::Colour fill)
    {
        auto shades = mirrow::skin::screenShades();
        for (auto& shade : shades)
            shade = shade.overlaidWith (fill);
        return mirrow::skin::withContrast (mirrow::skin::withAlpha (s.screenDim, under ? 0.6f : 0.26f), shades, 3.1f);
    };
    // The loaded row uses loadedFill in both columns, as a loaded cell keeps its tint under the
    // mouse. There the hover changes only the alpha the ink starts from, 0.6 in place of 0.26.
    const juce::Colour starOutline[2][2] {
        { starInk (false, juce::Colours::transparentBlack), starInk (true, underFill) },
        { starInk (false, loadedFill), starInk (true, loadedFill) },
    };
    for (int n = 0; n < p.count; ++n)
    {
        // This is a position in items, not on the page, and hover is compared with it, so hover
        // must hold the same kind of index. With p.start 24, the third cell shows
        // items[visible[26]].
        const auto index = visible[(size_t) (p.start + n)];
        const auto& item = items[(size_t) index];
        const auto cell = cellBounds (n);
        const auto loaded = item.id == cur;
        const auto under = index == hover;

        auto outline = s.screenLine;
        if (loaded)
        {
            g.setColour (loadedFill);
            g.fillRoundedRectangle (cell, 3.0f);
            outline = mirrow::skin::withAlpha (s.accent, 0.8f);
        }
        else if (under)
        {
            g.setColour (underFill);
            g.fillRoundedRectangle (cell, 3.0f);
        }
        g.setColour (outline);
        // The half-pixel inset centres the 1 px line on whole pixels. The height is fixed at 22,
        // so the outline covers 23 px, the height of the name's box.
        g.drawRoundedRectangle (cell.getX() + 0.5f, cell.getY() + 0.5f, juce::jmax (cell.getWidth() - 1.0f, 0.0f), 22.0f,
                                3.0f, 1.0f);

        g.setColour (loaded ? loadedName : under ? underName : s.screenDim);
        g.setFont (nameFont);
        // 16 px go to the side margins and 18 to the star: a 100 px cell leaves 66 for the name,
        // and a very narrow one leaves 0, not a negative width.
        const auto textWidth = juce::jmax (juce::jmax (cell.getWidth() - 16.0f, 0.0f) - 18.0f, 0.0f);
        g.drawText (item.name, juce::Rectangle<float> (cell.getX() + 8.0f, cell.getY(), textWidth, 23.0f),
                    juce::Justification::centredLeft, false);

        const auto box = starBounds (n);
        // The star is centred at 11.5, half of the 23 px row, so it lines up with the name.
        const auto star = cellStar ({ box.getX() + 6.5f, cell.getY() + 11.5f });
        // The starred state is asked for at each paint, so after a change a repaint is enough to
        // show it.
        if (UserPatches::isStarred (item.starKey))
        {
            g.setColour (s.hint);
            g.fillPath (star);
        }
        else
        {
            g.setColour (starOutline[loaded ? 1 : 0][under ? 1 : 0]);
            g.strokePath (star, juce::PathStrokeType (1.0f));
        }
    }

    // Footer: the starred-only toggle, the category chips and the empty-state messages.
    const auto y0 = h - 30.0f;
    const auto soft = s.screenLine.brighter (0.35f);
    const auto chipFont = mirrow::theme::monoTracked (11.0f, 0.12f);

    // The toggle is drawn from literal numbers, while its proxy uses starredOnlyBounds(). Moving
    // one means moving the other.
    g.setColour (starredOnly ? mirrow::skin::withAlpha (s.accent, 0.8f) : soft);
    g.drawRoundedRectangle (2.5f, y0 + 0.5f, 131.0f, 25.0f, 4.0f, 1.0f);
    g.setColour (starredOnly ? s.screenText : mirrow::skin::withAlpha (s.screenText, 0.72f));
    g.setFont (chipFont);
    g.drawText (starredOnly ? "STARRED ONLY" : "STARRED", juce::Rectangle<float> (2.0f, y0, 132.0f, 26.0f),
                juce::Justification::centred, false);

    const auto codes = chipCodes();
    // Where the paging text may begin: 16 px past the last chip, or 188 when there are no chips. A
    // last chip ending at 420 gives 436.
    auto textLeft = 188.0f;
    for (int n = 0; n < codes.size(); ++n)
    {
        const auto r = chipBoundsIn (codes, n);
        textLeft = r.getRight() + 16.0f;
        const auto selected = n == 0 ? filter.isEmpty() : codes[n] == filter;
        // 204 of 255 is the alpha 0.8 used for the other accent outlines, here given as a byte.
        g.setColour (selected ? s.accent.withAlpha ((juce::uint8) 204) : soft);
        g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f),
                                juce::jmax (r.getHeight() - 1.0f, 0.0f), 4.0f, 1.0f);
        if (selected)
        {
            g.setColour (s.accent.withAlpha ((juce::uint8) 36));
            g.fillRoundedRectangle (r.getX() + 1.0f, r.getY() + 1.0f, juce::jmax (r.getWidth() - 2.0f, 0.0f),
                                    juce::jmax (r.getHeight() - 2.0f, 0.0f), 4.0f);
        }
        g.setColour (selected ? s.screenText : mirrow::skin::withAlpha (s.screenText, 0.72f));
        g.setFont (chipFont);
        g.drawText (chipLabelIn (codes, n), wholePixels (r), juce::Justification::centred, false);
    }

    // Starred-only takes precedence over a category. With neither set, as when a search alone
    // finds nothing, the message stays empty and nothing is drawn.
    if (visible.empty())
    {
        juce::String message;
        if (! starredOnly && filter.isNotEmpty())
            message = "no " + filter + " patches";
        else if (starredOnly)
            message = "nothing starred yet - click a star to keep a sound";
        if (message.isNotEmpty())
        {
            g.setColour (s.screenDim);
            g.setFont (mirrow::theme::mono (11.0f));
            // From y 21 with height h - 55, the box ends at h - 34, the top of the paging row.
            g.drawText (message, juce::Rectangle<float> (0.0f, 21.0f, w, juce::jmax (h - 55.0f, 0.0f)),
                        juce::Justification::centred, false);
        }
    }

    // Paging: a rule, the page number with the next page's title, and the arrows.
    const auto count = (int) list.size();
    if (count >= 2)
    {
        // On a grid lower than 34 px the row shrinks to fit, so yb does not go below 0.
        const auto side = juce::jmin (h, 34.0f);
        const auto yb = h - side;
        g.setColour (s.screenLine);
        g.drawLine (0.0f, yb, w, yb, 1.0f);

        auto text = juce::String (shown + 1) + " / " + juce::String (count);
        // The next title is added only where the group changes, giving for example "2 / 5   next:
        // YOUR PATCHES". The range test must come first, as it guards the indexing after it.
        if (shown + 1 < count && list[(size_t) shown + 1].title.isNotEmpty() && list[(size_t) shown + 1].title != p.title)
            text << "   next: " << list[(size_t) shown + 1].title;
        g.setColour (s.screenDim);
        g.setFont (mirrow::theme::sans (12.0f));
        // The text ends at w - 90, 10 px short of the left arrow. If the chips reach that far, its
        // width becomes 0.
        g.drawText (text, juce::Rectangle<float> (textLeft, yb, juce::jmax (w - 90.0f - textLeft, 0.0f), side),
                    juce::Justification::centredRight, true);

        // At either end of the list the arrow that leads nowhere is still drawn, but in the colour
        // of the rules.
        g.setColour (shown >= 1 ? s.screenText : s.screenLine);
        g.drawText ("<", juce::Rectangle<float> (w - 80.0f, yb, 34.0f, side), juce::Justification::centred, false);
        g.setColour (shown + 1 < count ? s.screenText : s.screenLine);
        g.drawText (">", juce::Rectangle<float> (w - 40.0f, yb, 34.0f, side), juce::Justification::centred, false);
    }
}
} // namespace sorvane
