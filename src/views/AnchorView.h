#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "views/FrameTimer.h"
#include "views/LayerCache.h"

#include <array>
#include <functional>

namespace sorvane
{
class SorvaneProcessor;

/** The TEXTURE page's view of the seven anchors, one row each from DRIFT at the top to FLARE at the bottom: a dial
    whose needle shows the anchor's bias, the anchor's name and bias, a moving waveform whose height follows the
    anchor's current weight in the readout, and that weight as a number. A round sky body sits in the middle of the
    waveforms; gravity pulls them towards it and bends them around it.

    Dragging a row up or down sets that anchor's bias in one host gesture (80 px up adds 1); a double click puts it
    back to 0. A row whose bias parameter is missing draws its bias as 0 and ignores the pointer. The view's 33 ms
    timer runs from construction to destruction; a hidden view only keeps its clock and smoothing. Every other tick
    repaints the bands the waveforms can reach; a tick repaints the body when its inks or size changed, a row's name
    and weight figure when they changed, and the whole view only when a bias changed. The
    dials, needles and bias figures are a cached picture, drawn again when a bias changes, and so is the body
    while it holds still. Message thread only. */
class AnchorView : public juce::Component, public FrameTimer
{
public:
    /** One anchor row: its bias parameter, display name, hover description and colour role. */
    struct Row
    {
        juce::String paramID;
        juce::String name;
        juce::String description;
    };

    static constexpr int numRows = 7;

    /** The seven rows in order, with their bias parameter IDs, names and descriptions. */
    static const std::array<Row, numRows>& rowTable();

    /** The text added after a row's description in the hover hint. */
    static juce::String dragHint();

    explicit AnchorView (SorvaneProcessor& processorToUse);
    ~AnchorView() override;

    //==================================================================================================================
    /** View-local x on which the waveform area is centred; -1 for none. The page layout sets it. */
    float waveCentre = -1.0f;
    /** Hover text for the status line (empty text off the rows). */
    std::function<void (const juce::String&)> onHint;
    SorvaneProcessor& processor;
    /** Smoothed readout weights, anchor order. */
    std::array<float, numRows> weights {};
    /** Smoothed raw "gravity". */
    float gravity = 0.0f;
    /** Pulse strength 0..1; decays every tick. Raise it with `raiseFlash`. */
    float flash = 0.0f;
    /** Waveform phase of each anchor in turns, 0 <= phase < 1. */
    std::array<float, numRows> phases {};
    /** Row being dragged, -1 for none. */
    int dragged = -1;
    /** Bias at the start of the drag, in the parameter's own range (-1..1). */
    float dragStartBias = 0.0f;
    /** The rows' parameters and texts, from `rowTable`. */
    std::array<Row, numRows> rows = rowTable();

    //==================================================================================================================
    /** flash := max(flash, amount clamped to 0..1). */
    void raiseFlash (float amount) noexcept;
    /** The row under a point, or -1. */
    int anchorAt (juce::Point<int> point) const noexcept;
    /** The bias parameter of a row, or null when the row or its parameter does not exist. */
    juce::RangedAudioParameter* biasParameter (int row) const;
    /** A row's bias in its parameter's range; 0 when the parameter is missing. */
    float biasOf (int row) const;
    /** (2, i x R, w - 4, R) with R = h / 7. */
    juce::Rectangle<float> rowBounds (int row) const noexcept;
    /** The square of a row's dial. */
    juce::Rectangle<float> dotBounds (int row) const noexcept;
    /** clamp (row height / 30, 1, 1.75): how much the text and the dial grow with the rows. */
    float scale() const noexcept;

    //==================================================================================================================
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** The most a tick repaints when the still parts have not changed: the bands the waveforms could reach at the
        last tick and can reach now, whatever their phase, and the body's box. */
    juce::RectangleList<int> tickArea() const;

    /** Draws the whole view in place, row by row and then the body, without the cached pictures: what `paint`
        shows, for checking the pictures against. */
    void paintInPlace (juce::Graphics& g);

    /** The dials, needles and bias figures; the sky body. */
    LayerCache stillLayer, bodyLayer;

private:
    /** The waveform area of the current size: its left edge, right end and centre. */
    struct WaveArea
    {
        float left = 0.0f, right = 0.0f, centre = 0.0f;
    };

    float rowHeight() const noexcept;
    WaveArea waveArea() const noexcept;
    void setBias (juce::RangedAudioParameter& parameter, float bias);
    /** What the still layer shows besides the skin and the size: the biases. */
    juce::String stillKey() const;
    /** What a row's name and weight figure show: the figure and the two inks the weight gives them. */
    juce::String textKey (int row) const;
    /** Where a row's name and weight figure are drawn. */
    juce::Rectangle<int> textArea (int row) const;
    /** What the body layer shows besides the skin and its area: the gravity and the inks the flash gives it. */
    juce::String bodyKey (const WaveArea& area) const;
    /** The square the body's rings, disc and glyph lie in, within the view. */
    juce::Rectangle<int> bodyArea (const WaveArea& area) const;
    /** The parts of a row that change only with its bias: the dial, the needle and the bias figure. */
    void paintRowStill (juce::Graphics& g, int row);
    /** A row's name and weight figure, whose inks follow the weight. */
    void paintRowTexts (juce::Graphics& g, int row);
    /** A row's baseline and waveform. */
    void paintRowWave (juce::Graphics& g, int row, const WaveArea& area);
    void paintBody (juce::Graphics& g, const WaveArea& area);

    /** Adds, for each row, the boxes its waveform can reach whatever its phase (the shape's swing around the line
        gravity and the body bend it along, and the stroke's edges), a few columns at a time. */
    void addWaveBands (juce::RectangleList<int>& into) const;

    /** The still key the last tick saw, so that a tick repaints the whole view only when it has changed, and the
        rows' text keys, so that it repaints a row's texts only when they have changed. */
    juce::String tickedStillKey;
    std::array<juce::String, numRows> tickedTextKeys;
    /** The weights the text keys were made for: while they hold, the keys do too. */
    std::array<float, numRows> tickedWeights {};
    /** Ticks counted: the waveforms are repainted on every other one. */
    int tickCount = 0;
    /** The bands the last repaint of the waveforms covered, so that the next repaints where they were as well as
        where they are; the body's key and box likewise. */
    juce::RectangleList<int> tickedBands;
    juce::String tickedBodyKey;
    juce::Rectangle<int> tickedBodyArea;
    /** The body's key in the last frame: the body is copied from its picture only while the key holds. */
    juce::String paintedBodyKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnchorView)
};
} // namespace sorvane
