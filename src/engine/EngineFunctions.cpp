#include "engine/EngineFunctions.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sorvane::engine
{
float fastSin (float phase) noexcept
{
    static const auto table = []
    {
        std::array<float, 4097> t {};
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = static_cast<float> (std::sin (6.283185307179586 * static_cast<double> (i) / 4096.0));
        return t;
    }();

    const auto p = std::clamp (phase * 4096.0f, 0.0f, 4094.999f);
    const auto i = static_cast<int> (p);
    return table[(size_t) i] + (table[(size_t) i + 1] - table[(size_t) i]) * (p - static_cast<float> (i));
}
} // namespace sorvane::engine
