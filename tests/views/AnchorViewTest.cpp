#include "platform/Skin.h"
#include "plugin/SorvaneProcessor.h"
#include "support/ControlDriving.h"
#include "support/RepaintCounter.h"
#include "views/AnchorView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

using namespace torvik::testing;

namespace
{
/** A view of 998 x 280 (rows 40 px high) on a real processor, its clock stopped so the tests tick it by hand. */
class Anchors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.setBounds (0, 0, 998, 280);
        view.waveCentre = 608.0f;
        view.stopTimer();
        setParameter ("gravity", 0.0f);
        for (const auto& row : sorvane::AnchorView::rowTable())
            setParameter (row.paramID, 0.0f);
        processor.history.undoStack.clear();
    }

    void setParameter (const juce::String& id, float value)
    {
        auto* p = processor.parameters.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    float value (const juce::String& id)
    {
        auto* p = processor.parameters.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    void setWeights (std::array<float, 7> weights)
    {
        for (size_t k = 0; k < 7; ++k)
            processor.readout.anchorWeights[k] = weights[k];
        for (int i = 0; i < 80; ++i)
            view.timerCallback();
    }

    /** The middle of a row at an x. */
    juce::Point<float> rowPoint (int row, float x = 500.0f) const { return { x, 40.0f * (float) row + 20.0f }; }

    /** The vertical spread in pixels of what is drawn in a row beside the waveforms' ends, out of the sky body's
        reach (the body sits at x 608 and bends the waveforms within 183 px of it). */
    static int spread (const juce::Image& image, int row)
    {
        int top = 1000, bottom = -1;
        for (int y = row * 40; y < row * 40 + 40; ++y)
            for (int x : farFromBody())
                if (image.getPixelAt (x, y).getAlpha() > 40)
                {
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }
        return bottom < 0 ? 0 : bottom - top + 1;
    }

    static std::vector<int> farFromBody()
    {
        std::vector<int> xs;
        for (int x = 290; x < 420; ++x)
            xs.push_back (x);
        for (int x = 800; x < 930; ++x)
            xs.push_back (x);
        return xs;
    }

    size_t undoSteps() const { return processor.history.undoStack.size(); }

    sorvane::SorvaneProcessor processor;
    sorvane::AnchorView view { processor };
};

TEST_F (Anchors, RowsFollowTheReadoutsWeightsAndTheirWaveformsGrowWithThem)
{
    setWeights ({ 1.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.25f });
    const float expected[] = { 1.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.25f };
    for (size_t k = 0; k < 7; ++k)
        EXPECT_NEAR (view.weights[k], expected[k], 1.0e-3f) << k;

    // With the weight 1 the waveform swings over most of the row; with 0 it still moves, but only a few pixels.
    const auto image = snapshot (view);
    for (int row : { 0, 4 })
        EXPECT_GT (spread (image, row), 24) << row;
    for (int row : { 1, 3, 5 })
    {
        EXPECT_GT (spread (image, row), 0) << row;
        EXPECT_LT (spread (image, row), 10) << row;
    }
    EXPECT_GT (spread (image, 6), spread (image, 5));
    EXPECT_LT (spread (image, 6), spread (image, 0));
}

TEST_F (Anchors, TheClockSmoothsGravityDecaysTheFlashAndKeepsThePhasesInOneTurn)
{
    setParameter ("gravity", 1.0f);
    view.raiseFlash (2.0f);
    EXPECT_FLOAT_EQ (view.flash, 1.0f);
    view.timerCallback();
    EXPECT_NEAR (view.gravity, 0.28f, 1.0e-5f);
    EXPECT_NEAR (view.flash, 0.86f, 1.0e-5f);
    view.raiseFlash (0.5f);
    EXPECT_NEAR (view.flash, 0.86f, 1.0e-5f);

    for (int i = 0; i < 400; ++i)
        view.timerCallback();
    EXPECT_NEAR (view.gravity, 1.0f, 1.0e-3f);
    for (auto phase : view.phases)
    {
        EXPECT_GE (phase, 0.0f);
        EXPECT_LT (phase, 1.0f);
    }
    // Slow anchors scroll slower than fast ones, but every one moves.
    EXPECT_NE (view.phases[0], 0.0f);
}

TEST_F (Anchors, ADragSetsTheBiasOfItsRowInOneUndoStep)
{
    struct Case
    {
        int row;
        float start;
        std::initializer_list<float> dys; // pointer offsets from the press, positive downwards
        float expected;
    };
    const Case cases[] = {
        { 0, 0.0f, { -10.0f, -40.0f, -80.0f }, 1.0f },  // 80 px up adds 1
        { 2, 0.0f, { -60.0f, -200.0f }, 1.0f },         // 200 px up ends at 1, not 2.5
        { 3, 0.5f, { 20.0f, 40.0f }, 0.0f },
        { 5, 0.0f, { 120.0f, 200.0f }, -1.0f },
        { 6, -0.25f, { 5.0f, -20.0f }, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto id = sorvane::AnchorView::rowTable()[(size_t) c.row].paramID;
        SCOPED_TRACE (id);
        setParameter (id, c.start);
        const auto before = undoSteps();
        const auto from = rowPoint (c.row);
        std::vector<juce::Point<float>> points;
        for (auto dy : c.dys)
            points.push_back (from.translated (3.0f, dy));

        view.mouseDown (mouseAt (view, from));
        EXPECT_EQ (view.dragged, c.row);
        EXPECT_FLOAT_EQ (view.dragStartBias, c.start);
        for (const auto& p : points)
            view.mouseDrag (mouseAt (view, p, juce::ModifierKeys::leftButtonModifier, 1, from, true));
        view.mouseUp (mouseAt (view, points.back(), juce::ModifierKeys::leftButtonModifier, 1, from, true));

        EXPECT_NEAR (value (id), c.expected, 1.0e-4f);
        EXPECT_EQ (view.dragged, -1);
        EXPECT_EQ (undoSteps(), before + 1);
        processor.history.undo();
        EXPECT_NEAR (value (id), c.start, 1.0e-4f);
    }
}

TEST_F (Anchors, ADoubleClickPutsTheBiasBackToZeroAsOneStep)
{
    setParameter ("biasIron", 0.7f);
    const auto before = undoSteps();
    const auto p = rowPoint (4, 300.0f); // between the names and the weights
    // The framework delivers both presses and releases before the double click; they change nothing.
    for (int clicks : { 1, 2 })
    {
        view.mouseDown (mouseAt (view, p, juce::ModifierKeys::leftButtonModifier, clicks));
        view.mouseUp (mouseAt (view, p, juce::ModifierKeys::leftButtonModifier, clicks));
    }
    view.mouseDoubleClick (mouseAt (view, p, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_NEAR (value ("biasIron"), 0.0f, 1.0e-6f);
    EXPECT_EQ (undoSteps(), before + 1);
    EXPECT_NEAR (value ("biasDrift"), 0.0f, 1.0e-6f);
}

TEST_F (Anchors, RowsAndTheirEdgesAreFoundWhereTheyAreDrawn)
{
    EXPECT_EQ (view.anchorAt ({ 1, 20 }), -1);
    EXPECT_EQ (view.anchorAt ({ 2, 20 }), 0);
    EXPECT_EQ (view.anchorAt ({ 995, 79 }), 1);
    EXPECT_EQ (view.anchorAt ({ 996, 79 }), -1);
    EXPECT_EQ (view.anchorAt ({ 500, 80 }), 2);
    EXPECT_EQ (view.anchorAt ({ 500, 279 }), 6);
    EXPECT_EQ (view.anchorAt ({ 500, 280 }), -1);
    EXPECT_EQ (view.dotBounds (3), juce::Rectangle<float> (8.0f, 124.0f, 32.0f, 32.0f));
    EXPECT_FLOAT_EQ (view.scale(), 40.0f / 30.0f);
}

TEST_F (Anchors, TheHintNamesTheAnchorAndHowToDragIt)
{
    juce::String hint = "unset";
    view.onHint = [&] (const juce::String& text) { hint = text; };
    view.mouseMove (mouseAt (view, rowPoint (5)));
    EXPECT_TRUE (hint.startsWith ("MANTLE - the middle of everything"));
    EXPECT_TRUE (hint.endsWith (".  Drag up or down to lean the sky toward or away from it."));
    view.mouseMove (mouseAt (view, { 1.0f, 20.0f }));
    EXPECT_TRUE (hint.isEmpty());
}

TEST_F (Anchors, AMissingBiasParameterDrawsItsRowAtZeroAndIgnoresThePointer)
{
    setParameter ("biasTide", 0.8f);
    view.rows[3].paramID = "biasNowhere";
    EXPECT_EQ (view.biasParameter (3), nullptr);
    EXPECT_FLOAT_EQ (view.biasOf (3), 0.0f);

    // Its dial looks like the unbiased DRIFT row's: a dim needle straight up.
    const auto image = snapshot (view);
    for (int y = 0; y < 32; ++y)
        for (int x = 8; x < 40; ++x)
            ASSERT_EQ (image.getPixelAt (x, 4 + y), image.getPixelAt (x, 124 + y)) << x << ", " << y;

    const auto before = undoSteps();
    const auto from = rowPoint (3);
    dragThrough (view, from, { from.translated (0.0f, -60.0f) });
    view.mouseDoubleClick (mouseAt (view, from, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_NEAR (value ("biasTide"), 0.8f, 1.0e-5f);
    EXPECT_EQ (undoSteps(), before);
}

TEST_F (Anchors, ABiasTurnsTheNeedleAndShowsItsValueOnlyBeyondAHundredth)
{
    setParameter ("biasDrift", 0.004f);
    setParameter ("biasHalo", 1.0f);
    const auto image = snapshot (view);
    const auto dial = [] (int row) { return juce::Point<int> (24, 40 * row + 20); };
    // Row 0: needle straight up (12 px long). Row 1: turned 2.44 rad clockwise, pointing down and right.
    EXPECT_GT (image.getPixelAt (dial (0).x, dial (0).y - 8).getAlpha(), 100);
    EXPECT_LT (image.getPixelAt (dial (1).x, dial (1).y - 8).getAlpha(), 40);
    const auto tip = dial (1).toFloat() + juce::Point<float> (std::sin (2.44f), -std::cos (2.44f)) * 8.0f;
    EXPECT_GT (image.getPixelAt (juce::roundToInt (tip.x), juce::roundToInt (tip.y)).getAlpha(), 100);

    // Bias text in the bottom half of the name column: none for 0.004, "+1.00" for HALO.
    auto lit = [&] (int row) {
        int count = 0;
        for (int y = 40 * row + 21; y < 40 * row + 40; ++y)
            for (int x = 51; x < 140; ++x)
                count += image.getPixelAt (x, y).getAlpha() > 60 ? 1 : 0;
        return count;
    };
    EXPECT_EQ (lit (0), 0);
    EXPECT_GT (lit (1), 10);
}

TEST_F (Anchors, EachSkinColoursIronAndFlareAndDarkensTheBody)
{
    setWeights ({ 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f });
    for (const auto& name : mirrow::skin::names())
    {
        ScopedSkin skin (name);
        SCOPED_TRACE (name);
        const auto& s = mirrow::skin::current();
        const auto image = snapshot (view);

        auto strongest = [&] (int row) {
            juce::Colour best;
            for (int y = row * 40; y < row * 40 + 40; ++y)
                for (int x = 850; x < 940; ++x)
                    if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                        best = image.getPixelAt (x, y);
            return best;
        };
        const auto opaque = [] (juce::Colour c) { return c.withAlpha ((juce::uint8) 255); };
        EXPECT_LT (colourDistance (opaque (strongest (4)), opaque (s.hint)), 24);
        EXPECT_LT (colourDistance (opaque (strongest (6)), opaque (s.hazard)), 24);

        // Inside the body (centred on the content's centre line, x 608, y 140, radius 77), beside the glyph: the
        // darkest screen colour at alpha 140 over the glows.
        const auto inside = image.getPixelAt (553, 140);
        EXPECT_GE (inside.getAlpha(), 140);
        EXPECT_LT (inside.getPerceivedBrightness(), 0.3f);
    }
}
} // namespace

namespace
{
/** How many pixels of two images of one size differ by more than rounding in any channel. A picture of layered
    translucent shapes rounds each layer into 8 bits before it is blended, so it may land up to 2 steps from
    blending the shapes one by one. */
int pixelsApart (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > 2 ? 1 : 0;
    return count;
}

/** Fixtures that see the view over an opaque screen, as the editor shows it, at 1 and 1.5 device pixels a unit. */
class CachedAnchors : public Anchors
{
protected:
    juce::Image shown (float scale)
    {
        return paintInto (view.getWidth(), view.getHeight(), [&] (juce::Graphics& g) { view.paintEntireComponent (g, true); },
                          juce::Colour (0xff20242a), scale);
    }

    juce::Image inPlace (float scale)
    {
        return paintInto (view.getWidth(), view.getHeight(), [&] (juce::Graphics& g) { view.paintInPlace (g); },
                          juce::Colour (0xff20242a), scale);
    }

    /** A screen for the view to lie on: a gradient with a line across it. */
    static void paintScreen (juce::Graphics& g)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff10161c), 0.0f, 0.0f, juce::Colour (0xff2a3440), 0.0f,
                                                 280.0f, false));
        g.fillAll();
        g.setColour (juce::Colour (0xff405060));
        g.drawLine (0.0f, 100.5f, 998.0f, 100.5f, 3.0f);
    }

    void setScene()
    {
        setParameter ("gravity", 0.6f);
        setParameter ("biasHalo", 0.5f);
        setParameter ("biasIron", -0.8f);
        setWeights ({ 0.9f, 0.1f, 0.4f, 0.0f, 0.7f, 0.2f, 0.05f });
        view.raiseFlash (0.7f);
    }
};

TEST_F (CachedAnchors, TheCachedPicturesShowWhatDrawingInPlaceShows)
{
    setScene();
    for (float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        EXPECT_EQ (pixelsApart (shown (scale), inPlace (scale)), 0);
        // A tick moves the waveforms over and under the pictures, which stay as they were drawn.
        const auto still = view.stillLayer.redraws;
        view.flash = 0.0f;
        view.timerCallback();
        shown (scale);
        view.timerCallback();
        EXPECT_EQ (pixelsApart (shown (scale), inPlace (scale)), 0);
        EXPECT_EQ (view.stillLayer.redraws, still);
    }
}

TEST_F (CachedAnchors, ThePicturesAreDrawnAgainWhenWhatTheyShowChanges)
{
    setScene();
    view.flash = 0.0f;
    shown (1.0f);
    shown (1.0f);

    struct Change
    {
        const char* what;
        std::function<void()> apply;
        bool still, body;
    };
    std::unique_ptr<ScopedSkin> skin;
    juce::String otherSkin;
    for (const auto& name : mirrow::skin::names())
        if (name != mirrow::skin::current().name)
            otherSkin = name;
    const Change changes[] = {
        { "a bias", [&] { setParameter ("biasTide", 0.3f); }, true, false },
        { "a bias to zero", [&] { setParameter ("biasHalo", 0.0f); }, true, false },
        { "a weight's figure", [&] { view.weights[1] = 0.2f; }, false, false },
        { "a weight's ink", [&] { view.weights[1] = 0.204f; }, false, false }, // still "0.20"
        { "the gravity", [&] { view.gravity = 0.2f; }, false, true },
        { "the flash", [&] { view.raiseFlash (1.0f); }, false, true },
        { "the skin", [&] { skin = std::make_unique<ScopedSkin> (otherSkin); }, true, true },
        { "the size", [&] { view.setBounds (0, 0, 900, 320); }, true, true },
        // The baselines lie in the still picture and follow the centre line.
        { "the centre line", [&] { view.waveCentre = 560.0f; }, true, true },
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        const auto before = shown (1.0f);
        const auto still = view.stillLayer.redraws, body = view.bodyLayer.redraws;
        change.apply();
        // The first frame after a change of the body draws it in place, the next one from its new picture.
        const auto after = shown (1.0f);
        EXPECT_EQ (pixelsApart (after, inPlace (1.0f)), 0);
        EXPECT_EQ (pixelsApart (shown (1.0f), inPlace (1.0f)), 0);
        EXPECT_EQ (view.stillLayer.redraws, still + (change.still ? 1 : 0));
        EXPECT_EQ (view.bodyLayer.redraws, body + (change.body ? 1 : 0));
        EXPECT_GT (differingPixels (before, after), 0);
    }
}

TEST_F (CachedAnchors, ABackdropMakesTheViewOpaqueAndLiesBelowEverythingItDraws)
{
    setScene();
    view.flash = 0.0f;
    const auto paintBelow = paintScreen;
    for (float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        view.setBackdrop ({});
        EXPECT_FALSE (view.isOpaque());
        const auto overBackdrop = paintInto (view.getWidth(), view.getHeight(), [&] (juce::Graphics& g) {
            paintBelow (g);
            view.paintEntireComponent (g, true);
        }, juce::Colours::transparentBlack, scale);

        view.setBackdrop (paintBelow);
        EXPECT_TRUE (view.isOpaque());
        const auto own = paintInto (view.getWidth(), view.getHeight(), [&] (juce::Graphics& g) {
            view.paintEntireComponent (g, true);
        }, juce::Colours::transparentBlack, scale);
        // Every pixel its own, and what the clear view shows over the same backdrop. The waveforms are blended
        // into the opaque frame instead of into a clear one blended after, and under the body by its coverage
        // instead of below it: a few steps apart at most, where they cross the body's faint rings.
        int clear = 0, far = 0;
        for (int y = 0; y < own.getHeight(); ++y)
            for (int x = 0; x < own.getWidth(); ++x)
            {
                clear += own.getPixelAt (x, y).getAlpha() != 255 ? 1 : 0;
                far += colourDistance (own.getPixelAt (x, y), overBackdrop.getPixelAt (x, y)) > 6 ? 1 : 0;
            }
        EXPECT_EQ (clear, 0);
        EXPECT_LT (far, 40);
    }
}

TEST_F (Anchors, EachRowIsDrawnAgainOnceItHasScrolledAStepWorthShowing)
{
    // Shown, with a count of the repaints it asks for, and settled: nothing but the scrolling moves.
    auto* asked = new RepaintCounter();
    view.setCachedComponentImage (asked);
    view.setVisible (true);
    setWeights ({ 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f });
    asked->count = 0;

    // Two seconds: thirty frames of two ticks.
    constexpr int frames = 30;
    std::array<int, 7> drawn {};
    std::array<float, 7> largestStep {};
    for (int frame = 0; frame < frames; ++frame)
    {
        const auto before = view.phases;
        view.timerCallback();
        view.timerCallback();
        for (size_t i = 0; i < drawn.size(); ++i)
            if (view.phases[i] != before[i])
            {
                ++drawn[i];
                largestStep[i] = std::max (largestStep[i], std::fmod (view.phases[i] - before[i] + 1.0f, 1.0f));
            }
    }

    // FLARE scrolls fastest and is drawn on every frame; TIDE, the slowest, on a few; none jumps further than FLARE
    // moves in one frame.
    EXPECT_EQ (drawn[6], frames);
    EXPECT_GT (drawn[3], 0);
    EXPECT_LE (drawn[3], frames / 3);
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_LE (largestStep[i], largestStep[6] * 1.0001f) << "row " << i;
    // A row that did not move is not repainted: one repaint for each row drawn again.
    EXPECT_EQ (asked->count, std::accumulate (drawn.begin(), drawn.end(), 0));
}

TEST_F (CachedAnchors, ATickChangesNothingOutsideWhatItRepaints)
{
    for (const auto gravity : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (gravity);
        setParameter ("gravity", gravity);
        setWeights ({ 1.0f, 0.6f, 1.0f, 0.3f, 1.0f, 0.8f, 1.0f });
        const auto before = shown (1.0f);
        view.timerCallback();
        for (auto& phase : view.phases)
            phase = std::fmod (phase + 0.37f, 1.0f);
        const auto after = shown (1.0f);

        const juce::RectangleList<int> area (view.tickArea());
        EXPECT_GT (differingPixels (before, after), 500);
        EXPECT_EQ (differingPixels (before, after, &area), 0);
        // It leaves out the dials, the names and the weight figures.
        EXPECT_FALSE (area.containsPoint ({ 30, 100 }));
        EXPECT_FALSE (area.containsPoint ({ 980, 100 }));
    }
}

TEST_F (CachedAnchors, ARepaintOfTheWaveformsAloneDrawsEveryPixelItClearsAsAWholePaintDoes)
{
    // The window clears what it repaints and asks the view for just that: here the waveforms' boxes and the body's,
    // in several pieces, at the editor's scale and others. Every cleared pixel must come back as a whole paint draws
    // it.
    setScene();
    const auto screen = paintScreen;
    for (const auto backdrop : { true, false })
        for (const auto scale : { 0.9f, 1.0f, 1.5f })
        {
            SCOPED_TRACE (juce::String (scale) + (backdrop ? " with a backdrop" : " clear"));
            view.setBackdrop (backdrop ? std::function<void (juce::Graphics&)> (screen) : nullptr);
            const auto whole = [&] {
                return paintInto (view.getWidth(), view.getHeight(), [&] (juce::Graphics& g) {
                    screen (g);
                    view.paintEntireComponent (g, true);
                }, juce::Colours::black, scale);
            };
            auto frame = whole();
            view.timerCallback();
            view.timerCallback();
            for (auto& phase : view.phases)
                phase = std::fmod (phase + 0.29f, 1.0f);

            const auto area = view.tickArea();
            ASSERT_GT (area.getNumRectangles(), 1);
            {
                juce::Graphics g (frame);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.reduceClipRegion (area);
                g.fillAll (juce::Colours::magenta);
                if (! backdrop)
                    screen (g);
                view.paintEntireComponent (g, true);
            }
            EXPECT_EQ (pixelsApart (frame, whole()), 0);
        }
}
} // namespace
