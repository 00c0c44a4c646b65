// The anchor view's rows, timer and pointer handling; its painting is in AnchorViewPaint.cpp.

#include "views/AnchorView.h"

#include "engine/Voicing.h"
#include "platform/Skin.h"
#include "plugin/SorvaneProcessor.h"

#include <cmath>

namespace sorvane
{
const std::array<AnchorView::Row, AnchorView::numRows>& AnchorView::rowTable()
{
    static const std::array<Row, numRows> table { {
        { "biasDrift", "DRIFT",
          "DRIFT - an empty stretch of sky. The stillest of the seven: high in the wavetable, barely moving, an "
          "eight-second tail." },
        { "biasHalo", "HALO",
          "HALO - quiet, but something distant is on its way in. An octave pair in the widest, wettest space here." },
        { "biasGlass", "GLASS",
          "GLASS - fast for its distance, and plenty of it. The brightest and most awake of the seven, but still a "
          "pad." },
        { "biasTide", "TIDE", "TIDE - slow, heavy, going away. Two octaves down, warm and dark, the longest release." },
        { "biasIron", "IRON",
          "IRON - close, crowded, mixed sizes. The dense one: intensity carried by weight and darkness, not by "
          "edge." },
        { "biasHollow", "MANTLE",
          "MANTLE - the middle of everything, and where the instrument spends most of its life." },
        { "biasFlare", "FLARE",
          "FLARE - reached only while a potentially hazardous object is passing. High, bright and unresolved." },
    } };
    return table;
}

juce::String AnchorView::dragHint()
{
    return "  Drag up or down to lean the sky toward or away from it.";
}

AnchorView::AnchorView (SorvaneProcessor& processorToUse) : processor (processorToUse)
{
    startTimer (33);
}

AnchorView::~AnchorView()
{
    stopTimer();
}

//======================================================================================================================
void AnchorView::raiseFlash (float amount) noexcept
{
    if (std::isfinite (amount))
        flash = juce::jmax (flash, juce::jlimit (0.0f, 1.0f, amount));
}

float AnchorView::rowHeight() const noexcept
{
    return (float) juce::jmax (getHeight(), 0) / (float) numRows;
}

float AnchorView::scale() const noexcept
{
    return juce::jlimit (1.0f, 1.75f, rowHeight() / 30.0f);
}

juce::Rectangle<float> AnchorView::rowBounds (int row) const noexcept
{
    const auto r = rowHeight();
    return { 2.0f, (float) row * r, (float) juce::jmax (getWidth() - 4, 0), r };
}

juce::Rectangle<float> AnchorView::dotBounds (int row) const noexcept
{
    const auto r = rowHeight();
    const auto s = juce::jmin (30.0f * scale(), r - 8.0f);
    return { 8.0f, (float) row * r + r / 2.0f - s / 2.0f, s, s };
}

AnchorView::WaveArea AnchorView::waveArea() const noexcept
{
    const auto r = rowHeight();
    const auto k = scale();
    const auto s = juce::jmin (30.0f * k, r - 8.0f);
    WaveArea area;
    area.right = 2.0f + (float) juce::jmax (getWidth() - 4, 0) - 46.0f * k;
    area.left = s + 29.0f + 72.0f * k;
    if (waveCentre > 0.0f)
        area.left = juce::jmax (2.0f * waveCentre - area.right, area.left);
    area.centre = (area.left + area.right) / 2.0f;
    return area;
}

int AnchorView::anchorAt (juce::Point<int> point) const noexcept
{
    const auto r = rowHeight();
    if (point.x < 2 || point.x >= juce::jmax (getWidth() - 4, 0) + 2 || r <= 0.0f)
        return -1;
    for (int i = 0; i < numRows; ++i)
        if ((float) i * r <= (float) point.y && (float) point.y < (float) (i + 1) * r)
            return i;
    return -1;
}

juce::RangedAudioParameter* AnchorView::biasParameter (int row) const
{
    if (row < 0 || row >= numRows)
        return nullptr;
    return processor.parameters.getParameter (rows[(size_t) row].paramID);
}

float AnchorView::biasOf (int row) const
{
    const auto* parameter = biasParameter (row);
    if (parameter == nullptr)
        return 0.0f;
    const auto& range = parameter->getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue())));
}

void AnchorView::setBias (juce::RangedAudioParameter& parameter, float bias)
{
    const auto& range = parameter.getNormalisableRange();
    parameter.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (bias)));
}

//======================================================================================================================
void AnchorView::timerCallback()
{
    flash *= 0.86f;

    if (const auto* raw = processor.parameters.getRawParameterValue ("gravity"))
        gravity += 0.28f * (raw->load() - gravity);

    const auto& anchors = engine::anchorVoicings;
    for (size_t k = 0; k < (size_t) numRows; ++k)
    {
        const auto target = processor.readout.anchorWeights[k].load();
        if (std::isfinite (target))
            weights[k] += 0.35f * (target - weights[k]);

        // The anchor's drift rate, 0.03 to 0.8 Hz on a log scale, sets how fast its waveform scrolls.
        const auto rate = anchors[k].driftRate;
        const auto f = juce::jlimit (0.0f, 1.0f,
                                     (std::log (juce::jmax (rate, 0.001f)) - std::log (0.03f))
                                         / (std::log (0.8f) - std::log (0.03f)));
        scrolled[k] += (0.4f * f + 0.075f) / 30.0f;
    }

    // A hidden view only keeps its clock and its smoothing; it is repainted whole when it shows again.
    if (! isVisible())
    {
        for (int i = 0; i < numRows; ++i)
            scrollOn (i);
        tickedStillKey.clear();
        return;
    }

    // What changed is looked at and repainted on every other tick, fifteen frames a second (as the orbit view's
    // wander), all in one pass: the smoothing above runs on every tick.
    if (++tickCount % 2 != 0)
        return;

    // Only the waveforms and the body move: the rest is repainted when it has changed.
    const auto still = stillKey() + "/" + bitsOf (waveCentre) + "/" + getLocalBounds().toString() + "/"
                       + mirrow::skin::current().name;
    if (still != tickedStillKey)
    {
        tickedStillKey = still;
        for (int i = 0; i < numRows; ++i)
            scrollOn (i);
        tickedWeights = weights;
        for (int i = 0; i < numRows; ++i)
            tickedTextKeys[(size_t) i] = textKey (i);
        tickedBands = waveBands();
        tickedBandsFrom = { gravity, weights, waveCentre, getLocalBounds() };
        tickedBodyKey = bodyKey (waveArea());
        tickedBodyArea = bodyArea (waveArea());
        repaint();
        return;
    }

    // The waveforms scroll: a row's band is what its shape can reach, now and at its last repaint (the bands move
    // only with the gravity, the weights and the size). One rectangle a row: more, smaller ones would leave out more
    // still pixels, but the framework's repaint and clip work grows faster with their number than the copying
    // shrinks. A row is drawn again once it has scrolled a step worth showing: the fast rows on every frame, the
    // slow ones every second, third or fourth, none by more than the fastest moves in one.
    {
        const BandsFrom from { gravity, weights, waveCentre, getLocalBounds() };
        const auto moved = ! (from == tickedBandsFrom);
        const auto bands = moved ? waveBands() : tickedBands;
        const auto area = waveArea();
        const auto pixelsPerTurn = juce::jmax (area.right - waveStart (area), 0.0f) / 2.0f;
        for (size_t i = 0; i < bands.size(); ++i)
        {
            if (! moved && scrolled[i] * pixelsPerTurn < smallestStep)
                continue;
            scrollOn ((int) i);
            repaint (bands[i].getUnion (tickedBands[i]));
            tickedBands[i] = bands[i];
        }
        tickedBandsFrom = from;
    }

    // The body changes with the gravity and the flash.
    const auto area = waveArea();
    auto body = bodyKey (area);
    if (body != tickedBodyKey)
    {
        tickedBodyKey = std::move (body);
        const auto box = bodyArea (area);
        repaint (box.getUnion (tickedBodyArea));
        tickedBodyArea = box;
    }

    if (weights != tickedWeights)
    {
        tickedWeights = weights;
        for (int i = 0; i < numRows; ++i)
        {
            auto text = textKey (i);
            if (text != tickedTextKeys[(size_t) i])
            {
                tickedTextKeys[(size_t) i] = std::move (text);
                repaint (textArea (i));
            }
        }
    }
}

void AnchorView::scrollOn (int row)
{
    auto& phase = phases[(size_t) row];
    phase = std::fmod (phase + scrolled[(size_t) row], 1.0f);
    if (! (phase >= 0.0f && phase < 1.0f))
        phase = 0.0f;
    scrolled[(size_t) row] = 0.0f;
}

void AnchorView::mouseMove (const juce::MouseEvent& event)
{
    if (onHint == nullptr)
        return;
    const auto row = anchorAt (event.getPosition());
    onHint (row >= 0 ? rows[(size_t) row].description + dragHint() : juce::String());
}

void AnchorView::mouseDown (const juce::MouseEvent& event)
{
    dragged = anchorAt (event.getPosition());
    if (auto* parameter = biasParameter (dragged))
    {
        dragStartBias = biasOf (dragged);
        parameter->beginChangeGesture();
    }
}

void AnchorView::mouseDrag (const juce::MouseEvent& event)
{
    auto* parameter = biasParameter (dragged);
    if (parameter == nullptr)
        return;
    const auto dy = event.getDistanceFromDragStartY();
    setBias (*parameter, juce::jlimit (-1.0f, 1.0f, dragStartBias - 2.0f * (float) dy / 160.0f));
    repaint();
}

void AnchorView::mouseUp (const juce::MouseEvent&)
{
    if (auto* parameter = biasParameter (dragged))
        parameter->endChangeGesture();
    dragged = -1;
}

void AnchorView::mouseDoubleClick (const juce::MouseEvent& event)
{
    auto* parameter = biasParameter (anchorAt (event.getPosition()));
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    setBias (*parameter, 0.0f);
    parameter->endChangeGesture();
    repaint();
}
} // namespace sorvane
