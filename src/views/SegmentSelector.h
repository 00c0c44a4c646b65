#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "views/FrameTimer.h"

#include <array>
#include <functional>
#include <memory>

namespace sorvane
{
/** Chooses one of a short list of named entries by clicking on a row of evenly spaced positions, editing a host
    parameter whose normalised value maps onto the entries. Optionally draws a glyph per entry (painted by the
    owner); in bound mode it also shows marked entries, animates a highlight towards an index the owner reports and
    reports double-clicks. Every change is one change gesture. Message thread. */
class SegmentSelector : public juce::Component, public FrameTimer
{
public:
    using GlyphPainter = std::function<void (juce::Graphics&, int, juce::Rectangle<float>)>;

    SegmentSelector() = default;
    ~SegmentSelector() override;

    /** Receives the eased hover level while it changes (bound mode). */
    std::function<void (float)> onHoverLevel;
    /** The entry names; their count is the number of positions. */
    juce::StringArray labels;
    /** The edited parameter, null when unbound. */
    juce::RangedAudioParameter* parameter = nullptr;
    int hoverIndex = -1;
    int glyphRowHeight = 0;
    GlyphPainter glyphPainter;
    bool bound = false;
    std::array<float, 16> levels {};
    float hoverLevel = 0.0f;
    int lastHover = -1;
    /** Stroke width the glyph painter is asked to use; 1 outside painting. */
    float strokeWidth = 1.0f;
    std::function<bool (int)> isMarked;
    std::function<int()> currentIndex;
    std::function<void (int)> onDoubleClick;
    /** The caption and value labels the owner places beside the selector (not children of it). */
    juce::Label caption, value;

    /** Sets the glyph row height (0 for none) and painter; repaints. */
    void setGlyphs (int rowHeight, GlyphPainter painter);
    /** Enters bound mode with the three callbacks and starts the 16 ms highlight animation. */
    void bind (std::function<bool (int)> marked, std::function<int()> current, std::function<void (int)> doubleClick);
    /** Binds the selector to the parameter of that ID with these entry names and repaints on every change of it.
        An ID the tree lacks leaves the selector unbound (it then ignores clicks); returns whether it bound. */
    bool attach (juce::AudioProcessorValueTreeState& tree, const juce::String& id, const juce::StringArray& names);

    /** The selected entry: 0 without a parameter or labels, else round(value x (n - 1)) clamped. */
    int selectedIndex() const;
    /** Left and right margin: 27 bound, 17 with glyphs, else 6. */
    float margin() const;
    float segmentStep() const;
    float segmentCentre (int index) const;
    /** The entry nearest to x; -1 without labels. */
    int indexAt (float x) const;
    juce::Rectangle<float> glyphBounds (int index) const;

    /** Sets the parameter to entry index in one change gesture; nothing when it is already selected. */
    void choose (int index);

    /** A rounded cell (corner 10) with an outline, a top sheen and a dark bottom band. */
    static void drawCell (juce::Graphics& g, juce::Rectangle<float> rect, juce::Colour fill, juce::Colour outline,
                          float sheen);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    /** One 16 ms step of the bound-mode animation: highlight levels and the hover label's fade. */
    void advance();
    /** Whether `advance` would change anything now: a level short of its goal, or the hover moving. */
    bool wouldAdvance() const;
    /** Runs `advance` while bound and showing. Asking whether the window is showing costs a round trip to the
        display server, so that is asked only when there is something to move. */
    void timerCallback() override;

    /** The screen-reader handler (public so that tests and owners can build one without a window). */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void paintTrack (juce::Graphics&);
    void paintBound (juce::Graphics&);

    void chooseFromMouse (int index);
    void endMouseGesture();

    std::unique_ptr<juce::ParameterAttachment> listener;
    /** The gesture opened by the first change of a press, held until the release. */
    bool mouseGesture = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentSelector)
};
} // namespace sorvane
