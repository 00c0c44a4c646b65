/*
 * Sets up the segment selectors for wave, octave and bend range, draws their glyphs, and keeps the
 * text beside them in step with the state. buildSelectors sends each selector through
 * setUpSelector, which stores the item names in the selector and binds it to a processor
 * parameter. After that, updateSelectorCaptions reads those names back by selected index, so the
 * order of the items decides what a caption says. The wave glyphs are drawn from the processor's
 * own wavetables, the others from short strings. buildSelectors has to run first, since the
 * captions are looked up in the names it stores.
 */
#include "editor/SorvaneContent.h"

#include "editor/ContentText.h"
#include "look/Fonts.h"
#include "look/LabelStyles.h"
#include "platform/Skin.h"
#include "plugin/ChoiceLists.h"
#include "plugin/SorvaneProcessor.h"

namespace sorvane
{
namespace
{
/** The value labels of the selectors: centred-right, value-text colour, sans 13. */
void styleValueLabel (juce::Label& label)
{
    if (label.getJustificationType() != juce::Justification::centredRight)
        label.setJustificationType (juce::Justification::centredRight);
    label.setColour (juce::Label::textColourId, mirrow::skin::current().textSoft);
    label.setFont (mirrow::theme::sans (13.0f));
}

/** Draws text glyphs ("-2", "1", ...) centred in their cells in the mono face at 10. */
SegmentSelector::GlyphPainter textGlyphs (juce::StringArray glyphs)
{
    // The list is captured by value because the painter is kept and called long after this
    // function has returned.
    return [glyphs] (juce::Graphics& g, int index, juce::Rectangle<float> area)
    {
        if (index < 0 || index >= glyphs.size())
            return;
        g.setFont (mirrow::theme::mono (10.0f));
        g.drawText (glyphs[index], area, juce::Justification::centred, false);
    };
}
} // namespace

// The selector, its caption and its value label are added hidden; showSection decides when they
// appear. The items become the selector's labels, which updateSelectorCaptions later indexes.
void SorvaneContent::setUpSelector (SegmentSelector& selector, const juce::String& captionText,
                                    const juce::String& paramId, const juce::StringArray& items,
                                    const juce::String& hint)
{
    auto& caption = selector.caption;
    auto& value = selector.value;
    selector.labels = items;
    selector.attach (processor.parameters, paramId, items);
    addChildComponent (selector);
    setHint (selector, hint);

    styleCaption (caption, captionText);
    addChildComponent (caption);

    styleValueLabel (value);
    addChildComponent (value);
}

// Draws one cycle from the middle of the wavetable as 28 joined segments, blending the two frames
// nearest the middle. A table without frames draws nothing.
void SorvaneContent::paintWaveGlyph (juce::Graphics& g, int index, juce::Rectangle<float> area) const
{
    const auto& wave = processor.wavetables[(size_t) juce::jlimit (0, 8, index)];
    const auto frames = wave.frameCount;
    if (frames <= 0)
        return;

    // The middle may fall between two frames: 4 frames give f = 1.5, so frames 1 and 2 are mixed
    // half and half. With 1 frame, f is 0 and both a and b are frame 0.
    const auto f = (float) (frames - 1) * 0.5f;
    const auto a = (int) f;
    const auto b = std::min (a + 1, frames - 1);
    // Levels lie frame after frame, mipLevels to each, so this index is the first level of frame
    // a.
    const auto& first = wave.levels[(size_t) (a * engine::WaveTable::mipLevels)];
    const auto& second = wave.levels[(size_t) (b * engine::WaveTable::mipLevels)];

    const auto sampleAt = [] (const std::vector<float>& s, int j, float u)
    { return s[(size_t) j] + (s[(size_t) j + 1] - s[(size_t) j]) * u; };

    juce::Path line;
    for (int k = 0; k <= 28; ++k)
    {
        const auto t = juce::jlimit (0.0f, 1.0f, (float) k / 28.0f);
        const auto p = t * (float) engine::WaveTable::cycleLength;
        // At k = 28, p equals cycleLength; the cap makes j the last step and u = 1, so sampleAt
        // reads index cycleLength. Each level must therefore hold cycleLength + 1 samples.
        const auto j = std::min ((int) p, engine::WaveTable::cycleLength - 1);
        const auto u = p - (float) j;
        const auto va = sampleAt (first, j, u);
        const auto v = va + (sampleAt (second, j, u) - va) * (f - (float) a);
        // Screen y grows downwards, hence the subtraction. A sample of 1 lands 8% of the height
        // below the top edge, and -1 as far above the bottom.
        const juce::Point<float> point { area.getX() + area.getWidth() * t,
                                         area.getY() + area.getHeight() * 0.5f - area.getHeight() * v * 0.42f };
        if (k == 0)
            line.startNewSubPath (point);
        else
            line.lineTo (point);
    }

    if (! line.isEmpty())
        g.strokePath (line, juce::PathStrokeType (waveSelector.strokeWidth, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
}

void SorvaneContent::buildSelectors()
{
    juce::StringArray waves;
    // Nine names, matching the 0 to 8 range that paintWaveGlyph clamps to.
    for (int i = 0; i < 9; ++i)
        waves.add (params::waveName (i));

    setUpSelector (waveSelector, "WAVES", "wave", waves,
                   "The oscillator's waveform - click one to choose it. Double-click to add it to EVA's walk, or take "
                   "it out.");
    waveSelector.setGlyphs (22, [this] (juce::Graphics& g, int i, juce::Rectangle<float> area)
                            { paintWaveGlyph (g, i, area); });
    waveName().setJustificationType (juce::Justification::centred);

    // The wave name fades out while the pointer is over the selector, and back when it leaves.
    waveSelector.onHoverLevel = [this] (float level) { waveName().setAlpha (1.0f - level); };

    setUpSelector (intervalSelector, "OCTAVE", "interval",
                   { "-2 oct", "-1 oct", "unison", "+1 oct", "+2 oct" },
                   "How many octaves the second oscillator sits from the first.");
    // Glyphs pair with the items above by position: index 2 is "unison" and draws "0".
    intervalSelector.setGlyphs (20, textGlyphs ({ "-2", "-1", "0", "+1", "+2" }));

    setUpSelector (bendRangeSelector, "BEND RANGE", "bendRange",
                   { "1 st", "2 st", "3 st", "4 st", "5 st", "7 st", "12 st", "24 st" },
                   "How far the pitch wheel bends.");
    bendRangeSelector.setGlyphs (20, textGlyphs ({ "1", "2", "3", "4", "5", "7", "12", "24" }));

    styleValueLabel (pairReadout());
    addAndMakeVisible (pairReadout());
}

void SorvaneContent::updateSelectorCaptions()
{
    // The index is clamped to the labels, so five labels allow 0 to 4; an empty list asks for item
    // 0, which StringArray answers with an empty string.
    const auto itemAt = [] (const SegmentSelector& selector)
    { return selector.labels[juce::jlimit (0, std::max (selector.labels.size() - 1, 0), selector.selectedIndex())]; };

    // The wave name: the wave EVA is on while it walks, else the chosen wave.
    const auto w = currentTransitWave();
    const auto name = w >= 0 ? juce::String (params::waveName (w)) : itemAt (waveSelector);
    // Comparing first means the caption is placed again only when the name changes, not on every
    // call.
    if (waveName().getText() != name)
    {
        waveCaptionIndex = w >= 0 ? w : waveSelector.selectedIndex();
        waveName().setText (name, juce::dontSendNotification);
        // The name sits under its wave's cell, so it moves with the wave.
        if (currentPage == oscMixer)
            placeWaveCaption();
    }

    for (auto [selector, label] : { std::pair { &intervalSelector, &octaveValue() },
                                    std::pair { &bendRangeSelector, &bendRangeValue() } })
    {
        const auto text = itemAt (*selector);
        if (label->getText() != text)
            label->setText (text, juce::dontSendNotification);
    }

    // The PAIR readout holds the PAIR slider's own text for its value.
    const auto pairText = pairKnob.slider.getTextFromValue (pairKnob.slider.getValue());
    if (pairReadout().getText() != pairText)
        pairReadout().setText (pairText, juce::dontSendNotification);
}
} // namespace sorvane
