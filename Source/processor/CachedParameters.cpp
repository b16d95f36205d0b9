/*
 * Stores a listened parameter's new value in its cached atomic and reports the follow-up work. The
 * four time parameters ask for new time coefficients, the low cut also raises its dirty flag and
 * asks for a rebuild, and the blend and oversampling changes need nothing more. An unknown ID
 * stores nothing and returns none.
 */
#include "processor/CachedParameters.h"

#include <cmath>

#include "processor/ParameterIds.h"

namespace tessival
{
CachedParameters::Consequence CachedParameters::apply (const juce::String& parameterId, float newValue) noexcept
{
    namespace id = ParamIds;
    constexpr auto relaxed = std::memory_order_relaxed;

    if (parameterId == id::attack)   { attackMs.store (newValue, relaxed);   return Consequence::recomputeTimeCoefficients; }
    if (parameterId == id::release)  { releaseMs.store (newValue, relaxed);  return Consequence::recomputeTimeCoefficients; }
    if (parameterId == id::release2) { release2Ms.store (newValue, relaxed); return Consequence::recomputeTimeCoefficients; }
    if (parameterId == id::rmsTime)  { rmsTimeMs.store (newValue, relaxed);  return Consequence::recomputeTimeCoefficients; }

    if (parameterId == id::rmsBlend)
    {
        // The value arrives as a percentage and is clamped to 0..1, so 10 becomes 0.1 and 150
        // becomes 1.
        rmsBlendAmount.store (juce::jlimit (0.0f, 1.0f, newValue * 0.01f), relaxed);
        return Consequence::none;
    }

    if (parameterId == id::lowCut)
    {
        lowCutHz.store (newValue, relaxed);
        // This uses the default sequentially consistent store after the frequency. A reader that
        // sees the flag set with an acquire load or stronger therefore also sees the new
        // frequency.
        lowCutDirty.store (true);
        return Consequence::rebuildLowCut;
    }

    if (parameterId == id::oversampling)
    {
        // std::lround rounds half away from zero; a NaN from a broken host lands on 1x.
        const auto index = std::isfinite (newValue) ? std::lround (juce::jlimit (0.0f, 3.0f, newValue)) : 0L;
        oversamplingIndex.store (static_cast<int> (index), relaxed);
        return Consequence::none;
    }

    return Consequence::none;
}
} // namespace tessival
