/*
 * Checks a waveform strip on which a stretch of a take is chosen by dragging, with zoom, a small
 * overview and a double click that asks for a new automatic stretch. The first fixture feeds it
 * synthetic takes and records its callbacks, so the strip's own arithmetic is tested. The last one
 * connects it to a real processor: a changed span goes to the processor, which makes a new take
 * that is handed back to the strip. Tests therefore depend on when setTake() keeps a zoom or a
 * drag and when it drops them.
 */
#include "look/Fonts.h"
#include "look/LabelStyles.h"
#include "platform/Skin.h"
#include "plugin/SorvaneProcessor.h"
#include "support/ControlDriving.h"
#include "support/TakeFixtures.h"
#include "views/TakeStrip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

using namespace torvik::testing;

namespace
{
/** A take of n samples of a 100 Hz sine at 48 kHz with its trim and steady stretch set as given (not checked, so a
    test can hand the strip bounds that do not fit its audio). */
std::shared_ptr<const ostvel::VoiceSample> makeTake (int n, int steadyStart, int steadyLength,
                                                     const juce::String& name = "tone", float amplitude = 0.5f)
{
    // The same range serves as trim and steady stretch. Name, length and rate are the identity the
    // strip uses to recognise the same audio, so two calls with equal n and name give separate
    // objects that count as one recording.
    auto take = std::make_shared<ostvel::VoiceSample>();
    take->audio.setSize (1, n);
    for (int i = 0; i < n; ++i)
        take->audio.setSample (0, i,
                               amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 100.0 * i / 48000.0));
    take->sampleRate = 48000.0;
    take->steadyStart = steadyStart;
    take->steadyLength = steadyLength;
    take->trimStart = steadyStart;
    take->trimLength = steadyLength;
    take->name = name;
    return take;
}

/** A drag event at a point for a press that began at another. */
juce::MouseEvent dragAt (juce::Component& c, juce::Point<float> p, juce::Point<float> from)
{
    // The press point travels with the event, because a drag is measured from where it began.
    return mouseAt (c, p, juce::ModifierKeys::leftButtonModifier, 1, from, true);
}

// In these tests a positive dy zooms in and a positive dx scrolls towards the start.
juce::MouseWheelDetails wheel (float dx, float dy, bool smooth = false)
{
    juce::MouseWheelDetails details {};
    details.deltaX = dx;
    details.deltaY = dy;
    details.isReversed = false;
    details.isSmooth = smooth;
    details.isInertial = false;
    return details;
}

/** A 960 px strip (200 samples a pixel over a four-second take) that records what it reports. */
class Strip : public ::testing::Test
{
protected:
    // At 200 samples a pixel the span from 48000 to 144000 lies between x 240 and 720. The
    // callback only records and hands no take back, so a moved span stays in the strip and the
    // next drag in a test starts from it.
    void SetUp() override
    {
        strip.setBounds (0, 0, 960, 80);
        strip.onSpanChanged = [this] (int start, int length) { reported = std::make_pair (start, length); };
        strip.onDoubleClick = [this] { ++doubleClicks; };
        strip.setTake (makeTake (192000, 48000, 96000));
    }

    // Plays a whole drag: press, one move for each x, release at the last. y 50 is below the
    // overview, so the press meets the span or its handles. With an empty list the release falls
    // on the press point.
    void drag (float from, std::initializer_list<float> xs)
    {
        std::vector<juce::Point<float>> points;
        for (auto x : xs)
            points.push_back ({ x, 50.0f });
        strip.mouseDown (mouseAt (strip, { from, 50.0f }));
        for (const auto& p : points)
            strip.mouseDrag (mouseAt (strip, p, juce::ModifierKeys::leftButtonModifier, 1, { from, 50.0f }, true));
        strip.mouseUp (mouseAt (strip, points.empty() ? juce::Point<float> (from, 50.0f) : points.back()));
    }

    // The rule for any take: span and view lie within its samples, and so does a reported span.
    // The sums are made in long long so that an int overflow cannot pass as a small end position.
    void expectInside (const char* where)
    {
        SCOPED_TRACE (where);
        const auto n = strip.numSamples();
        EXPECT_GE (strip.spanStart, 0);
        EXPECT_GE (strip.spanLength, 0);
        EXPECT_LE ((long long) strip.spanStart + strip.spanLength, (long long) n);
        EXPECT_GE (strip.viewStart, 0);
        EXPECT_GE (strip.viewLength, 0);
        EXPECT_LE ((long long) strip.viewStart + strip.viewLength, (long long) n);
        if (reported)
        {
            EXPECT_GE (reported->first, 0);
            EXPECT_LE ((long long) reported->first + reported->second, (long long) n);
        }
    }

    sorvane::TakeStrip strip;
    // Empty until the strip reports, which lets a test tell no report from a report of any span.
    std::optional<std::pair<int, int>> reported;
    int doubleClicks = 0;
};

TEST_F (Strip, SpanDragsReportStartAndLengthInSamples)
{
    // End handle at x 720 (sample 144000) to x 800.
    drag (721.0f, { 760.0f, 800.0f });
    ASSERT_TRUE (reported);
    // A handle goes to the pointer and forgets that the press was a pixel off: 800 * 200 = 160000,
    // less the start 48000, is 112000.
    EXPECT_EQ (*reported, std::make_pair (48000, 112000));
    EXPECT_FALSE (strip.dragging);

    // Start handle at x 240 to x 100: the end stays.
    reported.reset();
    drag (238.0f, { 100.0f });
    ASSERT_TRUE (reported);
    // The start becomes 100 * 200 = 20000 while the end stays at 160000, so the length grows to
    // 140000.
    EXPECT_EQ (*reported, std::make_pair (20000, 140000));

    // The whole span, 50 px (10000 samples) to the right.
    reported.reset();
    drag (400.0f, { 450.0f });
    ASSERT_TRUE (reported);
    EXPECT_EQ (*reported, std::make_pair (30000, 140000));

    // A press outside the span starts no drag and reports nothing.
    reported.reset();
    // The span now ends at sample 170000, x 850, so a press at 900 misses both handles and the
    // body.
    drag (900.0f, { 950.0f });
    EXPECT_FALSE (reported);
}

TEST_F (Strip, DragsKeepTheShortestSpanAndStopAtTheEnds)
{
    // x 241 is sample 48200, which would leave a span of 200. The end stops at the shortest span
    // instead, 2048 samples after the start.
    drag (720.0f, { 241.0f }); // the end handle down onto the start
    ASSERT_TRUE (reported);
    EXPECT_EQ (*reported, std::make_pair (48000, 2048));

    // Restores the first span; the drags after it move the whole span, which stops at either end
    // of the take with its length of 96000 unchanged.
    strip.setTake (makeTake (192000, 48000, 96000));
    drag (400.0f, { -500.0f });
    EXPECT_EQ (*reported, std::make_pair (0, 96000));
    drag (200.0f, { 5000.0f });
    EXPECT_EQ (*reported, std::make_pair (96000, 96000));
}

TEST_F (Strip, DoubleClickAsksForTheSteadiestStretchOutsideTheOverview)
{
    strip.mouseDoubleClick (mouseAt (strip, { 300.0f, 50.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (doubleClicks, 1);

    // The point at x 900, y 5 lies in the overview box at the top right. There a double click
    // resets the zoom and does not reach onDoubleClick.
    strip.setView (96000, 48000);
    ASSERT_TRUE (strip.isZoomed());
    strip.mouseDoubleClick (mouseAt (strip, { 900.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_FALSE (strip.isZoomed());
    EXPECT_EQ (doubleClicks, 1);

    strip.mouseDoubleClick (mouseAt (strip, { 900.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (doubleClicks, 1); // not zoomed: the box still only resets the zoom

    // Without a usable take the strip ignores the mouse, but a double click still asks.
    strip.setTake (makeTake (192000, 0, 64));
    // A steady length of 64 samples is too short to use. The press starts no drag, and with no
    // overview to reset, a double click at the same box position now reaches the callback.
    strip.mouseDown (mouseAt (strip, { 300.0f, 50.0f }));
    EXPECT_FALSE (strip.dragging);
    strip.mouseDoubleClick (mouseAt (strip, { 900.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (doubleClicks, 2);
}

TEST_F (Strip, ZoomIsClampedToTheTake)
{
    strip.setTake (makeTake (30 * 48000, 48000, 96000));
    // More wheel turns than needed, so the view runs into its limit: 48000 samples, one second at
    // this rate.
    for (int i = 0; i < 20; ++i)
        strip.mouseWheelMove (mouseAt (strip, { 700.0f, 50.0f }), wheel (0.0f, 1.0f));
    EXPECT_EQ (strip.viewLength, 48000); // never below a second
    expectInside ("zoomed in");

    for (int i = 0; i < 40; ++i)
        strip.mouseWheelMove (mouseAt (strip, { 700.0f, 50.0f }), wheel (1.0f, 0.0f, true));
    EXPECT_EQ (strip.viewStart, 0);
    for (int i = 0; i < 400; ++i)
        strip.mouseWheelMove (mouseAt (strip, { 700.0f, 50.0f }), wheel (-1.0f, 0.0f));
    // The view may not pass the end of the take, so its last start is 1440000 - 48000 = 1392000.
    EXPECT_EQ (strip.viewStart, 30 * 48000 - 48000);
    expectInside ("scrolled to the end");

    // Extreme pinch factors go to the limits as well: a tiny one drops the zoom, a huge one stops
    // at one second.
    strip.mouseMagnify (mouseAt (strip, { 10.0f, 50.0f }), 1.0e-9f);
    EXPECT_FALSE (strip.isZoomed());
    strip.mouseMagnify (mouseAt (strip, { 10.0f, 50.0f }), 1.0e9f);
    EXPECT_EQ (strip.viewLength, 48000);
    expectInside ("pinched");

    // A take shorter than a second zooms to its whole length and stays marked as zoomed.
    strip.setTake (makeTake (24000, 0, 20000, "short"));
    // The one-second minimum cannot exceed the take, so here the shortest view is all 24000
    // samples.
    strip.zoomAround (100.0f, 4.0);
    EXPECT_EQ (strip.viewLength, 24000);
    EXPECT_EQ (strip.viewStart, 0);
    strip.zoomAround (100.0f, 0.5);
    EXPECT_FALSE (strip.isZoomed());
}

TEST_F (Strip, ASidewaysScrollNeedsAZoom)
{
    strip.mouseWheelMove (mouseAt (strip, { 100.0f, 50.0f }), wheel (1.0f, 0.0f));
    EXPECT_FALSE (strip.isZoomed());
    EXPECT_EQ (strip.viewStart, 0);
}

TEST_F (Strip, TheOverviewWindowDragsTheZoom)
{
    strip.setView (0, 48000); // a quarter of the take: window 24 px wide at the box's left
    const auto box = strip.overviewBox();
    strip.mouseDown (mouseAt (strip, { box.getX() + 5.0f, 5.0f }));
    EXPECT_EQ (strip.dragMode, sorvane::TakeStrip::dragOverview);
    strip.mouseDrag (dragAt (strip, { box.getX() + 53.0f, 5.0f }, { box.getX() + 5.0f, 5.0f }));
    // The box is 96 pixels wide for the whole take, so a pixel of it is 2000 samples, ten times
    // coarser than the strip: 48 pixels move the view by 96000. The next drag goes far past the
    // box and stops at the last full window.
    EXPECT_EQ (strip.viewStart, 96000); // moved 48 px of 96: half the take
    strip.mouseDrag (dragAt (strip, { 5000.0f, 5.0f }, { box.getX() + 5.0f, 5.0f }));
    EXPECT_EQ (strip.viewStart, 192000 - 48000);
    strip.mouseUp (mouseAt (strip, { 5000.0f, 5.0f }));
    EXPECT_FALSE (reported); // moving the zoom reports no span
}

TEST_F (Strip, EveryTakeLengthKeepsTheArithmeticInside)
{
    struct Case
    {
        int samples, steadyStart, steadyLength;
    };
    // The lengths sit around the limits: a sample or two, one below, at and above the shortest
    // span of 2048, and at and just over the one-second view. Several stretches also run past the
    // end, such as 2000 + 113 in 2049 samples, and the last begins before zero.
    const Case cases[] = { { 1, 0, 100 },         { 2, 0, 65 },          { 100, 10, 2000 },  { 2047, 0, 2047 },
                           { 2048, 100, 1900 },   { 2049, 2000, 49 + 64 }, { 48000, 47000, 1000 }, { 48001, 0, 48001 },
                           { 300000, 299000, 5000 }, { 5000, -70, 100000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.samples) + " samples");
        reported.reset();
        // The length serves as the name too, so each case counts as other audio and starts without
        // the zoom of the one before.
        strip.setTake (makeTake (c.samples, c.steadyStart, c.steadyLength, juce::String (c.samples)));
        expectInside ("set");

        // The factors run one after another on the same view. The last zooms in again after the
        // zoom was dropped, so the scroll and the drags below do not start from an unzoomed strip.
        for (const float factor : { 2.0f, 1.0e9f, 0.5f, 1.0e-9f, 3.0f })
        {
            strip.mouseMagnify (mouseAt (strip, { 480.0f, 50.0f }), factor);
            expectInside ("magnified");
        }
        strip.mouseWheelMove (mouseAt (strip, { 480.0f, 50.0f }), wheel (-3.0f, 0.0f, true));
        expectInside ("scrolled");

        // The start, the end and the middle of the span, taken before any drag. Later presses use
        // the same positions although the span has moved, which adds presses in places a user
        // would reach by chance.
        const float xs[] = { strip.xForSample (strip.spanStart),
                             strip.xForSample ((double) strip.spanStart + strip.spanLength),
                             strip.xForSample (strip.spanStart + strip.spanLength / 2.0) };
        // The targets lie far outside the strip on both sides and 3 pixels inside each edge.
        for (const auto from : xs)
            for (const float to : { -1.0e6f, 1.0e6f, 3.0f, 957.0f })
            {
                drag (from, { to });
                expectInside ("dragged");
            }

        juce::Image image (juce::Image::ARGB, 960, 80, true);
        juce::Graphics g (image);
        // Nothing is compared here; the picture is painted to run the drawing code on the span and
        // view the drags left.
        strip.paintEntireComponent (g, false);
    }
}

TEST_F (Strip, ATakeReplacedDuringADragKeepsTheSpanInsideIt)
{
    // Other audio arrives while the end handle is held: the drag ends without a report.
    strip.mouseDown (mouseAt (strip, { 720.0f, 50.0f }));
    ASSERT_TRUE (strip.dragging);
    strip.setTake (makeTake (30000, 1000, 20000, "other"));
    EXPECT_FALSE (strip.dragging);
    EXPECT_EQ (strip.spanStart, 1000);
    EXPECT_EQ (strip.spanLength, 20000);
    // The drag has ended, so the rest of the old gesture must not touch the new take's span.
    strip.mouseDrag (dragAt (strip, { 900.0f, 50.0f }, { 720.0f, 50.0f }));
    strip.mouseUp (mouseAt (strip, { 900.0f, 50.0f }));
    EXPECT_FALSE (reported);
    expectInside ("other audio");

    // The same audio rebuilt (a new trim) keeps the drag, inside the take.
    strip.setTake (makeTake (192000, 48000, 96000));
    // x 400 lies in the middle of the span, so this press moves it as a whole.
    strip.mouseDown (mouseAt (strip, { 400.0f, 50.0f }));
    strip.setTake (makeTake (192000, 0, 150000));
    EXPECT_TRUE (strip.dragging);
    strip.mouseDrag (dragAt (strip, { 900.0f, 50.0f }, { 400.0f, 50.0f }));
    strip.mouseUp (mouseAt (strip, { 900.0f, 50.0f }));
    ASSERT_TRUE (reported);
    // The drag goes on from the span as it was at the press, not from the rebuilt take's 150000
    // samples. It moves 500 pixels, or 100000 samples, from 48000 to 148000, and is held back to
    // 96000 so that its 96000 samples still end at 192000.
    EXPECT_EQ (*reported, std::make_pair (96000, 96000));

    // The take cleared during a drag: nothing moves and nothing is reported.
    reported.reset();
    strip.mouseDown (mouseAt (strip, { 700.0f, 50.0f }));
    // The last report left the span between x 480 and 960, so the press at 700 takes hold of it.
    ASSERT_TRUE (strip.dragging);
    strip.setTake (nullptr);
    EXPECT_FALSE (strip.dragging);
    strip.mouseDrag (dragAt (strip, { 900.0f, 50.0f }, { 700.0f, 50.0f }));
    strip.mouseUp (mouseAt (strip, { 900.0f, 50.0f }));
    EXPECT_FALSE (reported);
    EXPECT_EQ (strip.spanLength, 0);
}

TEST_F (Strip, TheSameAudioKeepsItsZoomAndOtherAudioDropsIt)
{
    strip.setView (50000, 60000);
    // A different object with the same identity: the zoom stays, while the span follows the new
    // take.
    strip.setTake (makeTake (192000, 10000, 20000)); // same name, length and rate
    EXPECT_EQ (strip.viewStart, 50000);
    EXPECT_EQ (strip.viewLength, 60000);
    EXPECT_EQ (strip.spanStart, 10000);

    strip.setTake (makeTake (192000, 10000, 20000, "another name"));
    EXPECT_FALSE (strip.isZoomed());
}

TEST_F (Strip, PeaksAreScannedOnlyWhenTheTakeWidthOrZoomChange)
{
    juce::Image image (juce::Image::ARGB, 960, 80, true);
    // A fresh Graphics for each call, over one image; peakScans rises when a paint has to read the
    // audio again.
    auto paint = [&] {
        juce::Graphics g (image);
        strip.paintEntireComponent (g, false);
    };

    paint();
    paint();
    EXPECT_EQ (strip.peakScans, 1);

    // Moving the span, the playhead or the loop length changes what is drawn over the waveform but
    // not its peaks, so the count stays at 1.
    strip.mouseDown (mouseAt (strip, { 400.0f, 50.0f }));
    strip.mouseDrag (dragAt (strip, { 420.0f, 50.0f }, { 400.0f, 50.0f }));
    paint();
    strip.mouseUp (mouseAt (strip, { 420.0f, 50.0f }));
    paint();
    strip.playhead = 0.5f;
    strip.loopBars = 4;
    paint();
    EXPECT_EQ (strip.peakScans, 1);

    strip.setSize (800, 80);
    paint();
    EXPECT_EQ (strip.peakScans, 2);
    strip.setView (1000, 50000);
    paint();
    EXPECT_EQ (strip.peakScans, 3);
    strip.setTake (strip.take); // the same object: the cache stays
    paint();
    EXPECT_EQ (strip.peakScans, 3);
    // The cache goes by the take object, unlike the zoom: equal audio in a new object is scanned
    // again.
    strip.setTake (makeTake (192000, 48000, 96000));
    paint();
    EXPECT_EQ (strip.peakScans, 4);
}

TEST_F (Strip, PaintsTheSpanLitOnTheScreen)
{
    for (const auto* name : { "GRAPHITE", "BONE" })
    {
        SCOPED_TRACE (name);
        ScopedSkin skin (name);
        const auto& s = mirrow::skin::current();

        const auto image = snapshot (strip);
        // The top 13 rows are left out, so the middle of the rest is row 13 + 33 = 46. The span
        // covers x 240 to 720, which puts 480 inside it and 100 outside.
        const auto middle = 13 + (80 - 13) / 2;
        EXPECT_LT (colourDistance (image.getPixelAt (480, middle), sorvane::accentInk()), 8);     // inside the span
        EXPECT_LT (colourDistance (image.getPixelAt (100, middle), s.screenDim), 90); // outside: dimmed
        EXPECT_GT (colourDistance (image.getPixelAt (100, middle), sorvane::accentInk()), 60);
        EXPECT_LT (colourDistance (image.getPixelAt (480, 77), s.screenBottom), 8);   // above the loudest peak
        EXPECT_LT (colourDistance (image.getPixelAt (240, 30), sorvane::accentInk()), 8);         // the start handle

        strip.setTake (nullptr);
        const auto empty = snapshot (strip);
        EXPECT_LT (colourDistance (empty.getPixelAt (480, 72), s.screenBottom), 8);
        EXPECT_LT (colourDistance (empty.getPixelAt (950, 6), s.screenBottom), 8);
        // The fixture's take comes back for the second skin, since the blank check above removed
        // it.
        strip.setTake (makeTake (192000, 48000, 96000));
    }
}

TEST (StripWithoutTake, SaysItsWholeSentenceOnOneOrTwoLinesThatFit)
{
    // The typefaces must be loaded before anything is measured, or the widths would belong to
    // another font.
    ASSERT_TRUE (mirrow::theme::loadTypefaces());
    const auto font = mirrow::theme::mono (11.0f);
    const auto whole = sorvane::TakeStrip::noTakeText();

    // The strip's width at rest, with its panel forward, and a wide one; the text area is 16 pixels narrower.
    for (auto width : { 494, 548, 2000 })
    {
        SCOPED_TRACE (width);
        const auto room = (float) width - 16.0f;
        const auto lines = sorvane::TakeStrip::noTakeLines (font, room);
        ASSERT_GE (lines.size(), 1);
        EXPECT_LE (lines.size(), 2);
        // One line exactly when the whole sentence fits, so it is never split without need.
        // Joining the lines gives back the full text, so no word is lost at the break.
        EXPECT_EQ (lines.size() == 1, font.getStringWidthFloat (whole) <= room);
        EXPECT_EQ (lines.joinIntoString (" "), whole);
        for (const auto& line : lines)
            EXPECT_LE (font.getStringWidthFloat (line), room) << line;
        // Two lines of the 11-pixel face fit the strip's 48 pixels.
        EXPECT_LE ((float) lines.size() * (std::ceil (font.getHeight()) + 2.0f), 48.0f);
    }
}
} // namespace

//======================================================================================================================
namespace
{
/** The strip wired to a real processor's take the way the editor wires it. */
class StripOnProcessor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using namespace torvik::testing;
        const auto folder = makeScratchFolder ("take-strip");
        const auto file = folder.getChildFile ("sung.wav");
        // Half a second of silence on both sides of the tone gives the processor something to trim
        // away.
        ASSERT_TRUE (writeAudioFile (file, padWithSilence (makeSaw (220.0, 3.0, 48000.0), 0.5, 0.5, 48000.0), 48000.0));
        ASSERT_TRUE (processor.loadTakeFile (file));

        strip.setBounds (0, 0, 960, 80);
        // The processor answers a new range with a new take, and the strip shows it only once it
        // is handed over. Without the second call the strip would keep the old object.
        strip.onSpanChanged = [this] (int start, int length) {
            processor.setTakeRange (start, length);
            strip.setTake (processor.currentTake());
        };
        strip.onDoubleClick = [this] {
            processor.retrimTake();
            strip.setTake (processor.currentTake());
        };
        strip.setTake (processor.currentTake());
    }

    // Declared before the strip, so it is destroyed after it and the strip's callbacks never
    // outlive the processor they use.
    sorvane::SorvaneProcessor processor;
    sorvane::TakeStrip strip;
};

TEST_F (StripOnProcessor, ASpanDragBecomesTheTakesStretchAndADoubleClickFindsTheSteadiestAgain)
{
    // Holding the first take also keeps it alive, so the later pointer comparison cannot be fooled
    // by a new take at the same address.
    const auto first = processor.currentTake();
    ASSERT_NE (first, nullptr);
    const auto automatic = std::make_pair (first->steadyStart, first->steadyLength);
    EXPECT_EQ (std::make_pair (strip.spanStart, strip.spanLength), automatic);

    strip.setView (24000, 96000);
    const auto zoom = std::make_pair (strip.viewStart, strip.viewLength);

    // Drag the start handle 20 px right: 20 px of a 96000-sample window is 2000 samples.
    const auto xs = strip.xForSample (strip.spanStart);
    strip.mouseDown (mouseAt (strip, { xs, 50.0f }));
    strip.mouseDrag (dragAt (strip, { xs + 20.0f, 50.0f }, { xs, 50.0f }));
    // Read before the release, so the checks below compare what the drag showed with what the
    // processor made of it.
    const auto dragged = std::make_pair (strip.spanStart, strip.spanLength);
    strip.mouseUp (mouseAt (strip, { xs + 20.0f, 50.0f }));

    const auto trimmed = processor.currentTake();
    ASSERT_NE (trimmed, first);
    EXPECT_EQ (std::make_pair (trimmed->steadyStart, trimmed->steadyLength), dragged);
    // The tolerance of 200 samples is two pixels at this zoom. The end is compared exactly,
    // because a start drag must not move it.
    EXPECT_NEAR (dragged.first - automatic.first, 2000, 200);
    EXPECT_EQ (dragged.first + dragged.second, automatic.first + automatic.second);
    EXPECT_EQ (std::make_pair (strip.spanStart, strip.spanLength), dragged);
    EXPECT_EQ (std::make_pair (strip.viewStart, strip.viewLength), zoom); // the same audio keeps its zoom

    strip.mouseDoubleClick (mouseAt (strip, { 300.0f, 50.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    const auto retrimmed = processor.currentTake();
    ASSERT_NE (retrimmed, trimmed);
    // Finding the stretch again gives exactly the first result, so the manual trim has not cut
    // away audio that the search needs.
    EXPECT_EQ (std::make_pair (retrimmed->steadyStart, retrimmed->steadyLength), automatic);
    EXPECT_EQ (std::make_pair (strip.spanStart, strip.spanLength), automatic);
}
} // namespace
