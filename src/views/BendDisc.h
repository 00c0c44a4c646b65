#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "views/FrameTimer.h"

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace sorvane
{
class SorvaneProcessor;

/** The MIDI page's bend disc: eight pitch-bend ranges on an arc of 220 degrees from lower left over the top to lower
    right, a needle for the pitch wheel and an arc along the foot for the mod wheel. A click on a number (anywhere
    from 0.55 r outwards, nearest angle wins) sets "bendRange" in one host gesture. The small button on the ring, a
    double click on the ring or, while the disc is turned over, a click beside it calls `onFlip`, which the content
    binds to turn the disc over to the temperament picker and back.

    The disc writes nothing but "bendRange"; it reads the processor's last pitch bend and smoothed mod wheel on its
    33 ms timer, which runs only while it is visible. Message thread only. */
class BendDisc : public juce::Component, public FrameTimer
{
public:
    /** The semitones of the eight "bendRange" choices. */
    static constexpr std::array<int, 8> semitones { 1, 2, 3, 4, 5, 7, 12, 24 };

    BendDisc();
    ~BendDisc() override;

    //==================================================================================================================
    SorvaneProcessor* processor = nullptr;
    /** The pitch bend last drawn, -1..1. */
    float pitchWheel = 0.0f;
    /** The smoothed mod wheel last drawn, 0..1. */
    float modWheel = 0.0f;
    /** How far the disc is turned over to the temperament picker, 0 (disc shown) .. 1; written by the content. */
    float flipAmount = 0.0f;
    /** Asks the content to turn the disc over, or back. */
    std::function<void()> onFlip;
    /** The pointer entered (true) or left (false) the ring button. */
    std::function<void (bool)> onButtonHover;
    bool buttonHover = false;
    /** Pictures of the two bend-range labels taken at the start of a flip, with their offsets in the disc; drawn only
        into the blurred copy while the disc turns. */
    std::vector<std::pair<juce::Image, juce::Point<int>>> neighbourPictures;

    //==================================================================================================================
    /** The ring radius: min (min (w, h) / 2 - 16, 104.5). */
    float radius() const noexcept;
    juce::Point<float> centre() const noexcept;
    /** Angle of range position k (0..7) in degrees from +x, y down: -200 + k x 220 / 7. */
    static double positionAngle (int k) noexcept;
    /** The position whose angle is nearest to an angle (degrees from +x, y down) by circular distance; on equal
        distance the lower position. */
    static int nearestPosition (double degrees) noexcept;
    /** The "bendRange" choice shown as selected: 0..7, 1 without a processor. */
    int selectedPosition() const;

    /** Draws the disc's face: rings, the number arc, the marker, the wheel arc, the needle and the hub. */
    void drawDisc (juce::Graphics& g) const;

    //==================================================================================================================
    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void timerCallback() override;

private:
    void setButtonHover (bool on);
    void pickRange (int position);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BendDisc)
};
} // namespace sorvane
