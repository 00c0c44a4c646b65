#pragma once

namespace sorvane::engine
{
/** The rhythm gate: opens and closes the sound step by step along the week's rhythm profile, each step open for the
    first part of its length given by its profile value, with a 3 ms opening and a 20 ms closing. */
struct RhythmGate
{
    double sampleRate = 48000.0;
    float gateLevel = 0.0f;
    double lastPosition = -1.0; ///< the week position of the previous block, -1 before the first

    /** Sets the rate (48000 Hz for a rate of 0 or less), closes the gate and forgets the position. Not the audio
        thread. */
    void prepare (double rate) noexcept;

    /** Runs one block in place when on and the profile has steps; otherwise leaves the audio and the gate level as
        they are. position is this block's week position 0..1; the previous block's is remembered either way. right
        may be null. Audio thread. */
    void process (bool on, const float* profile, int profileSteps, double position, float* left, float* right,
                  int numSamples) noexcept;
};
} // namespace sorvane::engine
