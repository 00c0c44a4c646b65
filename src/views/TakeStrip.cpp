// The take strip's model, zoom and pointer handling; its painting is in TakeStripPaint.cpp.

#include "views/TakeStrip.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace sorvane
{
namespace
{
/** A double rounded to the closest integer and held inside the int range (non-finite values give 0). */
int roundClamped (double value) noexcept
{
    if (! std::isfinite (value))
        return 0;
    constexpr auto lowest = (double) std::numeric_limits<int>::min();
    constexpr auto highest = (double) std::numeric_limits<int>::max();
    // The limits are applied before the conversion, so the cast to int cannot overflow.
    return (int) std::llround (juce::jlimit (lowest, highest, value));
}

// Name, length and rate decide; the samples are not compared. setTake uses the answer to keep the
// zoom and a running drag when a new object brings the same take. Null matches nothing, not even
// null.
bool sameAudio (const ostvel::VoiceSample* a, const ostvel::VoiceSample* b) noexcept
{
    return a != nullptr && b != nullptr && a->name == b->name
           && a->audio.getNumSamples() == b->audio.getNumSamples() && a->sampleRate == b->sampleRate;
}
} // namespace

TakeStrip::TakeStrip()
{
    setName ("take strip");
    setComponentID ("takeStrip");
}

//======================================================================================================================
bool TakeStrip::isActive() const noexcept
{
    // A steady part of 64 samples is not enough, 65 is. Zooming and dragging are refused while
    // this is false.
    return take != nullptr && take->steadyLength > 64 && take->audio.getNumSamples() >= 1;
}

int TakeStrip::numSamples() const noexcept
{
    return take != nullptr ? take->audio.getNumSamples() : 0;
}

double TakeStrip::takeRate() const noexcept
{
    // A take's rate is positive in practice; the strip still divides by it, so anything else counts as 1 Hz.
    const auto rate = take != nullptr ? take->sampleRate : 0.0;
    return std::isfinite (rate) && rate >= 1.0 ? rate : 1.0;
}

int TakeStrip::visibleLength() const noexcept
{
    // A viewLength of 0 stands for the whole take, and visibleStart then gives 0 as well. The
    // result is at least 1 because callers divide by it.
    return viewLength > 0 ? viewLength : juce::jmax (numSamples(), 1);
}

int TakeStrip::visibleStart() const noexcept
{
    return viewLength > 0 ? viewStart : 0;
}

float TakeStrip::xForSample (double sample) const noexcept
{
    // Samples outside the window give positions outside the strip. With a width of 600 and a
    // window of 3000 samples from 1000, sample 2500 lies at x = 300.
    return (float) ((sample - visibleStart()) * getWidth() / visibleLength());
}

int TakeStrip::sampleAt (float x) const noexcept
{
    const auto offset = (double) x / juce::jmax (getWidth(), 1) * visibleLength();
    const auto sample = (double) visibleStart() + (std::isfinite (offset) ? std::round (offset) : 0.0);
    // The upper limit is the sample count itself, one past the last sample, so that the end of a
    // span can reach the end of the take.
    return (int) juce::jlimit (0.0, (double) juce::jmax (numSamples(), 1), sample);
}

juce::Rectangle<float> TakeStrip::overviewBox() const noexcept
{
    return { (float) getWidth() - 102.0f, 0.0f, 96.0f, (float) juce::jmin (getHeight(), 13) };
}

bool TakeStrip::inOverviewBox (juce::Point<float> point) const noexcept
{
    const auto w = (float) getWidth();
    // These are the edges of overviewBox written out again, so the two must be changed together.
    return w - 102.0f <= point.x && point.x < w - 6.0f && 0.0f <= point.y
           && point.y < (float) juce::jmin (getHeight(), 13);
}

juce::Range<float> TakeStrip::overviewWindow() const noexcept
{
    const auto whole = (double) juce::jmax (numSamples(), 1);
    // The window is scaled to the 96 px box: in a take of 96000 samples, 24000 samples from 48000
    // give a marker from 48 to 72 px. A very short window still gets 2 px.
    const auto x0 = (double) getWidth() - 102.0 + visibleStart() / whole * 96.0;
    const auto x1 = x0 + juce::jmax (visibleLength() / whole * 96.0, 2.0);
    return { (float) x0, (float) x1 };
}

int TakeStrip::overviewStart (float x) const noexcept
{
    const auto whole = (double) juce::jmax (numSamples(), 1);
    // Here x is the centre of the wanted window, so half its length is taken off. The result may
    // lie outside the take; setView corrects it.
    return roundClamped (((double) x - (getWidth() - 102.0)) / 96.0 * whole) - visibleLength() / 2;
}

//======================================================================================================================
void TakeStrip::setView (int start, int length)
{
    if (! isActive())
        return;

    const auto n = numSamples();
    auto newStart = 0, newLength = 0;
    // A length of 0 or less, or one that covers the take, ends in 0, 0, the unzoomed state.
    // Otherwise the length is raised to a second before the start is limited, so the window ends
    // inside the take: at 48000 Hz and 96000 samples, start 90000 with length 10000 becomes 48000
    // with 48000.
    if (length > 0 && length < n)
    {
        const auto oneSecond = juce::jmin ((int) takeRate(), n);
        newLength = juce::jmax (length, oneSecond);
        newStart = start < 0 ? 0 : juce::jmin (start, n - newLength);
    }

    // The peak columns belong to one window: only a window that moved needs them scanned again.
    if (newStart == viewStart && newLength == viewLength)
        return;

    viewStart = newStart;
    viewLength = newLength;
    peaks.clear();
    cachedWidth = 0;
    repaint();
}

void TakeStrip::zoomAround (float x, double factor)
{
    if (! isActive() || ! std::isfinite (factor) || factor <= 0.0)
        return;

    const auto n = numSamples();
    const auto length = visibleLength();
    const auto start = visibleStart();
    const auto offset = (double) x / juce::jmax (getWidth(), 1) * length;
    const auto anchor = juce::jlimit (0, juce::jmax (n, 1), start + roundClamped (offset));

    // However far a pinch goes the new window keeps at least one sample (setView then widens it to a second) and at
    // most the whole take, so the arithmetic below never leaves the int range.
    const auto newLength = (int) juce::jlimit (1.0, (double) n, std::round (length / factor));
    // The anchor keeps its share of the width. With 200000 samples shown from 0, the pointer a
    // quarter in and a factor of 2, the anchor is 50000, the new length 100000 and keep 25000, so
    // the window starts at 25000. Where setView has to correct the window, the anchor may move
    // under the pointer.
    const auto keep = roundClamped ((double) (anchor - start) / juce::jmax (length, 1) * newLength);
    setView (anchor - keep, newLength);
}

void TakeStrip::clampSpan() noexcept
{
    const auto n = (std::int64_t) numSamples();
    // The start is limited first and the length then to what remains: 900 and 300 in a take of
    // 1000 become 900 and 100. Without a take both become 0.
    const auto start = juce::jlimit ((std::int64_t) 0, n, (std::int64_t) spanStart);
    const auto length = juce::jlimit ((std::int64_t) 0, n - start, (std::int64_t) spanLength);
    spanStart = (int) start;
    spanLength = (int) length;
}

void TakeStrip::endDrag() noexcept
{
    dragging = false;
    dragMode = dragNone;
}

void TakeStrip::setTake (std::shared_ptr<const ostvel::VoiceSample> newTake)
{
    // This copy keeps the old take alive for the comparisons after the member is replaced.
    const auto old = take;
    const bool same = sameAudio (old.get(), newTake.get());
    take = std::move (newTake);

    // A new object drops the peaks even when it counts as the same audio, since its samples may
    // differ.
    if (take.get() != old.get())
    {
        peaks.clear();
        cachedWidth = 0;
    }

    // A drag measured on other audio (or on a take that went away) cannot be finished on this one.
    if (dragging && (! same || ! isActive()))
        endDrag();

    // The same audio keeps its zoom, and other audio starts with the whole take in view.
    if (same)
    {
        if (isActive())
            setView (viewStart, viewLength);
    }
    else
    {
        viewStart = 0;
        viewLength = 0;
    }

    // During a drag the span under the pointer stays, so the arrival of an equal take does not
    // pull the handle back.
    if (! dragging)
    {
        spanStart = take != nullptr ? take->steadyStart : 0;
        spanLength = take != nullptr ? take->steadyLength : 0;
    }
    clampSpan();
    repaint();
}

void TakeStrip::updatePeaks()
{
    const auto width = getWidth();
    if (width <= 0 || take == nullptr)
        return;

    const auto start = visibleStart();
    const auto length = visibleLength();
    // The pointer is part of the key, next to width and window, because another take can have the
    // same window.
    if (width == cachedWidth && start == cachedStart && length == cachedLength && ! peaks.empty()
        && peaksTake == take.get())
        return;

    cachedWidth = width;
    cachedStart = start;
    cachedLength = length;
    peaksTake = take.get();
    ++peakScans;
    peaks.assign ((size_t) width, 0.0f);

    const auto n = take->audio.getNumSamples();
    for (int channel = 0; channel < take->audio.getNumChannels(); ++channel)
    {
        const auto* samples = take->audio.getReadPointer (channel);
        for (int j = 0; j < width; ++j)
        {
            // A column ends where the next begins, so no sample is skipped: 10 samples over 4
            // columns are split into 0-1, 2-4, 5-6 and 7-9.
            const auto from = (std::int64_t) start + (std::int64_t) ((double) j * length / width);
            const auto next = (std::int64_t) start + (std::int64_t) ((double) (j + 1) * length / width);
            // When there are fewer samples than columns, neighbours can begin at the same sample;
            // each still reads one, which leaves no false gaps.
            const auto to = juce::jmax (from + 1, next);
            // Starts from the peak of the earlier channels, so the column ends with the largest
            // absolute value across the channels.
            auto peak = peaks[(size_t) j];
            for (auto k = juce::jmax (from, (std::int64_t) 0); k < juce::jmin (to, (std::int64_t) n); ++k)
                peak = juce::jmax (peak, std::abs (samples[k]));
            peaks[(size_t) j] = peak;
        }
    }
}

//======================================================================================================================
void TakeStrip::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (! isActive() || dragging)
        return;

    // Undoes a direction reversed in the system settings.
    const auto sign = wheel.isReversed ? -1.0f : 1.0f;
    const auto dx = sign * wheel.deltaX;
    const auto dy = sign * wheel.deltaY;
    if (! std::isfinite (dx) || ! std::isfinite (dy))
        return;

    // The larger axis decides between moving the window and zooming; a tie zooms.
    if (std::abs (dx) > std::abs (dy))
    {
        if (isZoomed() && std::abs (dx) >= 0.00001f)
        {
            // A notched wheel moves by an eighth of the window whatever its delta, a smooth one in
            // proportion. Positive steps go towards the start: 80000 visible samples move back by
            // 10000. The difference is formed in 64 bits because a large delta could leave the int
            // range.
            const auto step = wheel.isSmooth ? (double) dx : (dx > 0.0f ? 0.125 : -0.125);
            const auto shift = roundClamped (visibleLength() * step);
            setView ((int) juce::jlimit ((std::int64_t) std::numeric_limits<int>::min(),
                                         (std::int64_t) std::numeric_limits<int>::max(),
                                         (std::int64_t) viewStart - shift),
                     viewLength);
        }
    }
    else if (std::abs (dy) >= 0.00001f)
    {
        // Factors above 1 zoom in. The exponential makes equal scrolls up and down cancel out, as
        // 1.25 and 0.8 do for notches, and the limits hold a single event to halving or doubling.
        const auto factor = wheel.isSmooth ? juce::jlimit (0.5, 2.0, std::exp (5.5 * dy)) : (dy > 0.0f ? 1.25 : 0.8);
        zoomAround (event.position.x, factor);
    }
}

void TakeStrip::mouseMagnify (const juce::MouseEvent& event, float scaleFactor)
{
    if (scaleFactor > 0.0f)
        zoomAround (event.position.x, scaleFactor);
}

void TakeStrip::mouseMove (const juce::MouseEvent& event)
{
    const bool resize = isActive() && isZoomed() && inOverviewBox (event.position);
    setMouseCursor (resize ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void TakeStrip::mouseDown (const juce::MouseEvent& event)
{
    if (! isActive())
        return;

    const auto x = event.position.x;
    if (isZoomed() && inOverviewBox (event.position))
    {
        dragMode = dragOverview;
        dragging = true;
        const auto window = overviewWindow();
        const auto x0 = window.getStart(), x1 = window.getEnd();
        // A press on the marker keeps its place under the pointer, so nothing jumps. A press
        // beside it takes half the width as offset, which centres the marker on the pointer at
        // once.
        grabOffset = (x0 <= x && x < x1) ? x - x0 : (x1 - x0) * 0.5f;
        setView (overviewStart (x - grabOffset + (x1 - x0) * 0.5f), viewLength);
        return;
    }

    const auto px = event.x;
    const auto xs = xForSample (spanStart);
    const auto xe = xForSample ((double) spanStart + spanLength);
    // The handles are tested before the span, so they can be caught from inside it too. If both
    // are within reach, the start handle wins.
    if (std::abs ((float) px - xs) < 7.0f)
        dragMode = dragStartHandle;
    else if (std::abs ((float) px - xe) < 7.0f)
        dragMode = dragEndHandle;
    else if (xs < (float) px && (float) px < xe)
        dragMode = dragSpan;
    else
        dragMode = dragNone;

    // A drag of the whole span is measured from these starting values, not from the previous
    // event, so rounding does not build up.
    dragSpanStart = spanStart;
    dragDownX = px;
    dragging = dragMode != dragNone;
}

void TakeStrip::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragging || take == nullptr)
        return;
    if (! isActive())
    {
        endDrag();
        return;
    }

    if (dragMode == dragOverview)
    {
        const auto window = overviewWindow();
        const auto x0 = window.getStart(), x1 = window.getEnd();
        setView (overviewStart (event.position.x - grabOffset + (x1 - x0) * 0.5f), viewLength);
        return;
    }

    const auto n = (std::int64_t) numSamples();
    const auto s = (std::int64_t) sampleAt ((float) event.x);
    clampSpan();

    if (dragMode == dragStartHandle)
    {
        const auto end = (std::int64_t) spanStart + spanLength;
        // The end stays fixed and the start stops minimumDragSpan before it. The limit at 0 comes
        // last, so a span that ends sooner than that stays shorter.
        const auto start = juce::jmax ((std::int64_t) 0, juce::jmin (s, end - minimumDragSpan));
        spanStart = (int) start;
        spanLength = (int) (end - start);
    }
    else if (dragMode == dragEndHandle)
    {
        // The start stays fixed here. The minimum length is applied first and the end of the take
        // after it, so near that end the span may be shorter.
        const auto length = s - spanStart < minimumDragSpan ? (std::int64_t) minimumDragSpan
                                                            : juce::jmin (s, n) - spanStart;
        spanLength = (int) juce::jmin (length, n - spanStart);
    }
    else if (dragMode == dragSpan)
    {
        // The difference of the two positions is the distance moved in samples: pressed at 4000
        // and now at 5500, a span that began at 1000 begins at 2500. Its length is kept.
        const auto start = (std::int64_t) dragSpanStart + s - sampleAt ((float) dragDownX);
        spanStart = (int) juce::jlimit ((std::int64_t) 0, n - spanLength, start);
    }

    clampSpan();
    repaint();
}

void TakeStrip::mouseUp (const juce::MouseEvent&)
{
    // Must be read before endDrag resets the mode. The range test relies on the order of the drag
    // mode values. Overview drags change only the view and are not reported; a span is reported
    // once, on release.
    const bool report = dragging && dragMode >= dragStartHandle && dragMode <= dragSpan && isActive();
    endDrag();
    if (report)
    {
        clampSpan();
        if (onSpanChanged)
            onSpanChanged (spanStart, spanLength);
    }
}

void TakeStrip::mouseDoubleClick (const juce::MouseEvent& event)
{
    endDrag();
    // In the overview box a double click shows the whole take and the callback is not called.
    // Elsewhere it is called even when the strip is inactive.
    if (isActive() && inOverviewBox (event.position))
    {
        setView (0, 0);
        return;
    }
    if (onDoubleClick)
        onDoubleClick();
}
} // namespace sorvane
