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
    and weight figure when they changed, and the whole view only when a bias changed.

    The view draws its frame in the device's pixels itself: a kept picture of what holds still (the dials, needles,
    bias figures and baselines, over the backdrop when it has one) with the kept picture of the sky body over it is
    copied, the waveforms are stroked into the copy as if below the body, and the frame is copied to the device; the
    names and weight figures are drawn over it. Given a backdrop, the view paints every pixel of its own and is opaque, so
    that the waveforms' repaints leave what lies below alone. Message thread only. */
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
    /** Makes the view paint what lies below it itself, through paintBelow (in the view's coordinates), and so be
        opaque; an empty function makes it clear again. What paintBelow draws is kept with the still picture and
        drawn again when the skin, the view's place or its parent's size change. */
    void setBackdrop (std::function<void (juce::Graphics&)> paintBelow);

    /** Hover text for the status line (empty text off the rows). */
    std::function<void (const juce::String&)> onHint;
    SorvaneProcessor& processor;
    /** Smoothed readout weights, anchor order. */
    std::array<float, numRows> weights {};
    /** Smoothed raw "gravity". */
    float gravity = 0.0f;
    /** Pulse strength 0..1; decays every tick. Raise it with `raiseFlash`. */
    float flash = 0.0f;
    /** Waveform phase of each anchor in turns as drawn, 0 <= phase < 1. */
    std::array<float, numRows> phases {};
    /** How far each waveform has scrolled since its phase was last moved on, in turns. */
    std::array<float, numRows> scrolled {};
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

    /** Draws the view as `paint` does, with every picture drawn afresh instead of the kept ones: for checking the
        kept pictures against. */
    void paintInPlace (juce::Graphics& g);

    /** A picture in the device's pixels and what it was drawn for. */
    struct Picture
    {
        juce::Image image;
        juce::String key;
        /** How many times it was drawn; for tests and diagnostics. */
        int redraws = 0;
    };

    /** What lies below the view (empty without a backdrop); that with the dials, needles, bias figures and
        baselines over it; the sky body. */
    Picture backdropLayer, stillLayer, bodyLayer;

private:
    /** The waveform area of the current size: its left edge, right end and centre. */
    struct WaveArea
    {
        float left = 0.0f, right = 0.0f, centre = 0.0f;
    };

    static constexpr int maxWavePoints = 181;

    float rowHeight() const noexcept;
    WaveArea waveArea() const noexcept;
    /** Where the rows' waveforms start: the area's left edge, or 10 px past the names' column if that is further. */
    float waveStart (const WaveArea& area) const noexcept;
    void setBias (juce::RangedAudioParameter& parameter, float bias);
    /** What the still layer shows besides the skin and the size: the biases. */
    juce::String stillKey() const;
    /** What the backdrop depends on besides the skin: the view's place in its parent and the parent's size. */
    juce::String backdropKey() const;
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
    /** The line a row's waveform swings around. */
    void paintBaseline (juce::Graphics& g, int row, const WaveArea& area);
    /** A row's waveform, into the frame's pixels inside region, as if below the body's picture (when given, with
        its corner at bodyCorner); toPixels takes the view's coordinates to the frame's. */
    void paintRowWave (juce::Image::BitmapData& into, juce::Rectangle<int> region, const juce::AffineTransform& toPixels,
                       int row, const WaveArea& area, const juce::Image::BitmapData* body, juce::Point<int> bodyCorner);
    /** The frame where g's clip reaches, from the given pictures (drawn again when what they show has changed) and
        through the given frame image, then the texts over it. */
    void paintFrame (juce::Graphics& g, Picture& still, Picture& body, Picture& withBody, juce::Image& pixels);
    void paintBody (juce::Graphics& g, const WaveArea& area);

    /** Moves a row's phase on by what it has scrolled. */
    void scrollOn (int row);
    /** The least a waveform scrolls, in the view's pixels, before its row is drawn again: about half what the
        fastest row scrolls in a frame. */
    static constexpr float smallestStep = 5.0f;

    /** For each row, the box its waveform can reach whatever its phase: the shape's swing around the line gravity
        and the body bend it along, and the stroke's edges. */
    std::array<juce::Rectangle<int>, numRows> waveBands() const;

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
    std::array<juce::Rectangle<int>, numRows> tickedBands {};
    /** What the bands were worked out from: while it holds, so do they. */
    struct BandsFrom
    {
        float gravity = 0.0f;
        std::array<float, numRows> weights {};
        float centre = 0.0f;
        juce::Rectangle<int> bounds;
        bool operator== (const BandsFrom& other) const
        {
            return gravity == other.gravity && weights == other.weights && centre == other.centre
                   && bounds == other.bounds;
        }
    };
    BandsFrom tickedBandsFrom { -1.0f, {}, 0.0f, {} };
    juce::String tickedBodyKey;
    juce::Rectangle<int> tickedBodyArea;
    /** Draws what lies below the view; empty for none. */
    std::function<void (juce::Graphics&)> paintBackdrop;
    /** The still picture with the body over it. */
    Picture withBodyLayer;
    /** The frame's pixels, and a waveform's points in them. */
    juce::Image frame;
    std::array<juce::Point<float>, maxWavePoints> wavePoints {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnchorView)
};
} // namespace sorvane
