#pragma once

#include "plugin/SorvaneProcessor.h"
#include "support/ControlDriving.h"
#include "support/MixerArms.h"
#include "views/RadialMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace torvik::testing
{
/** Lets the message loop run for a while, so timers and deferred calls can fire. */
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** A 400 by 400 mixer on a real processor, its arms and callbacks bound the way the editor binds them. */
class MixerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mixer = std::make_unique<sorvane::RadialMixer>();
        mixer->setBounds (0, 0, 400, 400);
        fillArms (*mixer);
        mixer->bind (&processor);

        mixer->onArmValue = [this] (int arm, float value) {
            if (arm < 0 || arm > 3)
                return;
            if (auto* p = processor.parameters.getParameter (mixer->arms[(size_t) arm].paramID))
            {
                p->setValueNotifyingHost (value);
                mixer->arms[(size_t) arm].level = p->getValue();
                mixer->repaint();
            }
        };
        mixer->onArmGesture = [this] (int arm, bool begin) {
            if (arm < 0 || arm > 3)
                return;
            if (auto* p = processor.parameters.getParameter (mixer->arms[(size_t) arm].paramID))
                begin ? p->beginChangeGesture() : p->endChangeGesture();
        };
        mixer->onRingButton = [this] { ++ringButtonCalls; };
        mixer->onArmLearn = [this] (int arm) { learnedArm = arm; };
    }

    /** A point at a distance from the centre in a direction (degrees, clockwise from +x). */
    juce::Point<float> at (float degrees, float distance) const
    {
        const auto geo = mixer->geometry();
        const auto radians = juce::degreesToRadians (degrees);
        return geo.centre + juce::Point<float> (std::cos (radians), std::sin (radians)) * distance;
    }

    /** The distance from the centre at which an arm reaches a level. */
    float distanceFor (float level) const
    {
        const auto geo = mixer->geometry();
        return geo.hub + (geo.reach - geo.hub) * level;
    }

    float normalised (const juce::String& id) { return processor.parameters.getParameter (id)->getValue(); }

    void press (juce::Point<float> p, int clicks = 1,
                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        mixer->mouseDown (mouseAt (*mixer, p, mods, clicks));
        mixer->mouseUp (mouseAt (*mixer, p, mods, clicks));
    }

    sorvane::SorvaneProcessor processor;
    std::unique_ptr<sorvane::RadialMixer> mixer;
    int ringButtonCalls = 0;
    int learnedArm = -99;
};
} // namespace torvik::testing
