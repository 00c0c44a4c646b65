#pragma once

#include "sky/Week.h"

#include <vector>

namespace sorvane::engine
{
/** How far around the play position an approach is heard, as a fraction of the week. */
inline constexpr double skyWindow = 0.035;

/** The circular distance of two places in the week (0..0.5). */
double circularDistance (double a, double b) noexcept;

/** An approach's window weight at circular distance d: 1 at the position, 0 at the window's edge and beyond. */
double windowWeight (double distance) noexcept;

/** The seven sky features that steer the engine, 0..1, smoothed at block rate. Audio thread. */
struct SkyFeatures
{
    float nearness = 0.0f;
    float hazard = 0.0f;
    float density = 0.0f;
    float pace = 0.5f;
    float bulk = 0.5f;
    float spread = 0.0f;
    float balance = 0.5f;
    double sampleRate = 48000.0;
    bool primed = false;

    /** The no-week values at rate, not primed. */
    void reset (double rate) noexcept;
};

/** The views' measure of the approaches around a position: the strongest pull, speed, mass and hazard, and the
    approach passing (-1 for none). */
struct SkyDisplay
{
    float pull = 0.0f, speed = 0.0f, mass = 0.0f, corona = 0.0f;
    int passingIndex = -1;
};

/** The raw display measure at position x (0..1); all zero and index -1 without a week. Any thread. */
SkyDisplay measureDisplay (const ostvel::Week* week, double x) noexcept;

/** The raw sky features at position x (sampleRate and primed are left at their defaults). Any thread. */
SkyFeatures measureFeatures (const ostvel::Week* week, double x) noexcept;

/** The number of sixteenth steps of a loop of orbitBars bars: orbitBars x 16 rounded, kept to 16..4096. */
int orbitProfileSteps (double orbitBars) noexcept;

/** Fills profile with the week's rhythm profile over the loop: every approach opens its step by 0.22 + 0.62 x its
    size, the larger value winning on a shared step; all zeros without a week. Allocates only when the profile's
    capacity is below the step count (prepare reserves the largest). */
void buildOrbitProfile (std::vector<float>& profile, const ostvel::Week* week, double orbitBars);

/** The play-head values the week position reads for one block. */
struct WeekTiming
{
    int numSamples = 0;
    double sampleRate = 48000.0;
    double bpm = 120.0;
    double beatsPerBar = 4.0;
    double ppq = 0.0;
    bool transportRunning = false;
    double orbitBars = 8.0;
    double weekOffset = 0.0;
};

/** The play position in the week and the display values the views show. Audio thread. */
struct WeekPosition
{
    double weekPosition = 0.0;  ///< frac(weekOffset + orbitPhase)
    bool wasRunning = false;    ///< the transport ran in the previous block
    bool displayPrimed = false; ///< the display values have been set once

    int passingIndex = -1;
    float shownPull = 0.0f, shownSpeed = 0.0f, shownMass = 0.0f, shownCorona = 0.0f;

    /** Position 0, flags off, display values 0 and no approach passing. */
    void reset() noexcept;
};

/** Advances orbitPhase (0..1, the loop phase without the offset) for one block: locked to the song position while
    the transport runs, free-running at the block's tempo otherwise. Sets the position and returns true when the
    display should snap (first block, transport start, or a relocation of more than four blocks' movement). */
bool advanceWeekPosition (WeekPosition& position, double& orbitPhase, const WeekTiming& timing) noexcept;

/** Moves the display values toward the raw measure (at once when jump), over the block. */
void updateDisplay (WeekPosition& position, const SkyDisplay& raw, bool jump, const WeekTiming& timing) noexcept;

/** Moves the features toward the raw ones over the block (the first call takes them at once). */
void smoothSkyFeatures (SkyFeatures& features, const SkyFeatures& raw, const WeekTiming& timing) noexcept;
} // namespace sorvane::engine
