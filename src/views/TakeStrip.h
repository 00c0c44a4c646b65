#pragma once

#include "engine/VoiceSample.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace sorvane
{
/** The take's waveform on a dark display window, with the stretch the voices loop over (the span) lit between two
    handles. Dragging a handle or the span changes it and releasing the mouse reports it through `onSpanChanged`; a
    double click asks for the steadiest stretch again (`onDoubleClick`). The wheel or a pinch zooms, and a small
    overview at the top right shows and moves the zoom window.

    The strip is active when it holds a take whose steady stretch is longer than 64 samples and whose audio has at
    least one sample; otherwise it shows the no-take text and ignores the mouse (a double click still asks). Every
    position it computes stays inside the take it holds, however short, and a take replaced while a drag is under way
    keeps the span inside the new audio. Message thread only. */
class TakeStrip : public juce::Component
{
public:
    enum DragMode
    {
        dragNone = 0,
        dragStartHandle = 1,
        dragEndHandle = 2,
        dragSpan = 3,
        dragOverview = 4
    };

    /** The shortest span a drag leaves, in samples (shorter only when the take itself is shorter). */
    static constexpr int minimumDragSpan = 2048;

    TakeStrip();

    /** Shows a take (null for none), as the editor does after every change of the processor's take: a different take
        object drops the peak cache; the same audio (same name, length and rate) keeps the zoom, re-limited to the
        new take, other audio returns to the whole take; the span becomes the take's steady stretch unless a drag of
        the same audio is under way. A drag of other audio, or of a take that went away, ends without a report. */
    void setTake (std::shared_ptr<const ostvel::VoiceSample> newTake);

    //==================================================================================================================
    /** Called with (start, length) in samples when a drag of a handle or of the span ends. */
    std::function<void (int, int)> onSpanChanged;
    /** Called on a double click outside the overview box. */
    std::function<void()> onDoubleClick;

    std::shared_ptr<const ostvel::VoiceSample> take;
    /** One peak per pixel column of the current view, and what it was computed for. */
    std::vector<float> peaks;
    int cachedWidth = 0, cachedStart = 0, cachedLength = 0;
    /** The span, in samples. */
    int spanStart = 0, spanLength = 0;
    /** spanStart when the current drag began. */
    int dragSpanStart = 0;
    /** Horizontal offset of the pointer inside the overview window while dragging it. */
    float grabOffset = 0.0f;
    /** The zoom window in samples; a viewLength of 0 shows the whole take. */
    int viewStart = 0, viewLength = 0;
    int dragMode = dragNone;
    bool dragging = false;
    /** Where the voices play inside the span, 0..1; below 0 for nowhere. Written by the editor's timer. */
    float playhead = -1.0f;
    /** Bar lines across the span while the take follows the tempo, 0 for none. Written by the editor's timer. */
    int loopBars = 0;

    /** How many times the peak columns were computed from the samples (they are cached between paints). */
    int peakScans = 0;

    /** What the strip says while it holds no take. */
    static juce::String noTakeText();
    /** The no-take text as the strip draws it in a line room wide in the given font: one line when it fits, else
        two lines broken between words where the longer of them is shortest. */
    static juce::StringArray noTakeLines (const juce::Font& font, float room);

    //==================================================================================================================
    bool isActive() const noexcept;
    /** Samples of the take (0 without one). */
    int numSamples() const noexcept;
    /** The visible length L: viewLength when zoomed, else the whole take (at least 1). */
    int visibleLength() const noexcept;
    /** The visible start S: viewStart when zoomed, else 0. */
    int visibleStart() const noexcept;
    bool isZoomed() const noexcept { return viewLength > 0; }

    float xForSample (double sample) const noexcept;
    /** The sample under x, inside 0 .. the take's length. */
    int sampleAt (float x) const noexcept;
    /** The overview box at the top right. */
    juce::Rectangle<float> overviewBox() const noexcept;
    bool inOverviewBox (juce::Point<float> point) const noexcept;
    /** The x range (x0, x1) of the zoom window inside the overview box. */
    juce::Range<float> overviewWindow() const noexcept;
    /** The view start that centres the window on x in the overview box. */
    int overviewStart (float x) const noexcept;

    /** Zooms to a window of length samples from start, never shorter than a second of the take (or the whole take
        when it is shorter); a length of 0, or of the whole take or more, shows the whole take. Only while active. */
    void setView (int start, int length);
    /** Zooms by factor (above 1 zooms in) keeping the sample under x in place. Only while active. */
    void zoomAround (float x, double factor);

    /** Recomputes the peak columns when the take, the width or the zoom window changed since they were made. */
    void updatePeaks();

    //==================================================================================================================
    void paint (juce::Graphics& g) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void mouseMagnify (const juce::MouseEvent& event, float scaleFactor) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

private:
    /** Keeps the span inside the take: 0 <= start <= N and start + length <= N. */
    void clampSpan() noexcept;
    void endDrag() noexcept;
    double takeRate() const noexcept;

    const ostvel::VoiceSample* peaksTake = nullptr;
    int dragDownX = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeStrip)
};
} // namespace sorvane
