#pragma once

namespace sorvane::take
{
/** A pitch estimate: a MIDI note (-1 when the estimate failed), its confidence 0..1 and its frequency in Hz. */
struct PitchEstimate
{
    int note = -1;
    float confidence = 0.0f;
    float frequency = 0.0f;
};

/** Estimates the root note of a take from up to five segments of about 400 ms each; fails unless at least all but
    one of them agree within a semitone with confidence 0.8 or more. Needs at least three segments and a rate of
    8000 Hz or more. Notes 24..88 only. Message thread. */
PitchEstimate estimateRoot (const float* samples, int count, double sampleRate);

/** A YIN-style pitch search over the first four longest lags of one segment, for notes 24..88; `threshold` bounds
    the normalised difference of the accepted lag. Message thread. */
PitchEstimate segmentPitch (const float* samples, int count, double sampleRate, float threshold);
} // namespace sorvane::take
