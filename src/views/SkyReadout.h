#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

namespace sorvane
{
class SorvaneProcessor;

/** The "PASSING NOW" panel of the SKY page: the name, distance, speed and size of the approach passing the playhead,
    and four meters (PULL, SPEED, MASS, CORONA) whose hover texts explain them. Drawn in the skin's screen colours.
    Message thread only. */
class SkyReadout : public juce::Component
{
public:
    /** One meter: its label, its hover text and whether it is drawn in the hazard colour. */
    struct Meter
    {
        const char* label;
        const char* hint;
        bool hazard;
    };

    static const std::array<Meter, 4> meters;

    explicit SkyReadout (SorvaneProcessor& processorToUse);

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** Polls the readout and repaints only when the passing approach or the week changed, or a meter moved by more
        than `meterThreshold`. Returns whether it repainted. The editor calls it from its timer. */
    bool refresh();

    /** The four meter values the readout publishes now, each clamped to 0..1 (0 when not finite). */
    std::array<float, 4> meterValues() const;

    /** The name line: the passing approach's name, or "Empty sky". */
    juce::String nameText() const;

    /** The data line of the passing approach (distance, speed, size, hazard), empty when none passes. */
    juce::String dataText() const;

    static constexpr float meterThreshold = 0.002f;

    //==================================================================================================================
    std::function<void (const juce::String&)> onHint;
    SorvaneProcessor* processor;
    /** Where the four meters were last drawn: their hover areas. */
    std::array<juce::Rectangle<int>, 4> hotZones{};
    /** The meter under the pointer, -1 for none. */
    int hovered = -1;

private:
    int shownIndex = -2;
    std::int64_t shownSerial = -1;
    std::array<float, 4> shownMeters{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkyReadout)
};
} // namespace sorvane
