/*
 * Copies a fixed table of four rows into the first four entries of a mixer's arms, overwriting
 * five fields of each and touching nothing else.
 */
#pragma once

#include "views/RadialMixer.h"

namespace torvik::testing
{
/** The four arms as the editor fills them: level parameter, name, direction, colour role, follower. */
inline void fillArms (sorvane::RadialMixer& mixer)
{
    struct Row
    {
        const char* id;
        const char* label;
        float angle;
        int role;
        bool follower;
    };
    static const Row rows[] = { { "waveLevel", "WAVES", 225.0f, 0, false },
                                { "pair", "BINARY STAR", 315.0f, 0, false },
                                { "sampleLevel", "CAPTURE", 135.0f, 1, false },
                                { "crackle", "SOLAR WIND", 45.0f, 2, true } };
    // Row order decides the arm index, so "crackle", the only follower, lands in arms[3]; the
    // written-out 4 must change together with the table.
    for (size_t i = 0; i < 4; ++i)
    {
        auto& arm = mixer.arms[i];
        arm.paramID = rows[i].id;
        arm.label = rows[i].label;
        arm.angle = rows[i].angle;
        arm.colourRole = rows[i].role;
        arm.follower = rows[i].follower;
    }
}

} // namespace torvik::testing
