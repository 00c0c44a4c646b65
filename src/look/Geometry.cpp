/*
 * Works out ring points, corner radii and ring-button hits; the first two depend on the current
 * skin's shape flags.
 */
#include "look/Geometry.h"

#include "platform/Skin.h"

#include <cmath>

namespace mirrow::skin
{
juce::Point<float> pointOnRing (juce::Point<float> centre, float radius, float angle)
{
    if (! std::isfinite (radius) || ! std::isfinite (angle))
        return centre;

    auto c = std::cos (angle);
    auto s = std::sin (angle);
    if (current().squareRings)
    {
        // Dividing by the larger component pushes the point out to the square: 45 degrees gives
        // (1, 1), and 30 degrees gives about (1, 0.58).
        const auto m = std::max (std::abs (c), std::abs (s));
        if (m < 0.000001f)
            return centre;
        c /= m;
        s /= m;
    }
    return centre + juce::Point<float> (radius * c, radius * s);
}

float cornerRadius (float size)
{
    if (! (size > 0.0f))
        return 0.0f;
    if (current().pillCorners)
        return 0.5f * size;
    return std::min (0.42f * size, current().cornerCap);
}

bool isActive (const juce::Component& component)
{
    return (bool) component.getProperties().getWithDefault ("active", false);
}

bool hitsRingButton (juce::Point<float> point, juce::Point<float> centre, float radius)
{
    const auto offset = point - centre;
    const auto d = std::hypot (offset.x, offset.y);
    // Written as a negated range so that a NaN distance is rejected too.
    if (! (d >= radius - 4.0f && d <= radius + 15.5f))
        return false;

    // Clock angle: 0 at twelve o'clock, growing clockwise, brought into -60..300.
    auto a = juce::radiansToDegrees (std::atan2 (offset.y, offset.x)) + 90.0f;
    // This range puts 120 in its middle, so the comparison below never straddles the wrap: -90
    // becomes 270.
    while (a < -60.0f)
        a += 360.0f;
    while (a >= 300.0f)
        a -= 360.0f;
    return std::abs (a - 120.0f) <= 14.0f;
}
} // namespace mirrow::skin
