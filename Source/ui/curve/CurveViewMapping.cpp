/*
 * Converts pixels to dB, clamped to the component so results stay inside the view window.
 */
#include "ui/curve/CurveViewMapping.h"

#include <algorithm>

namespace tessival
{
float CurveViewMapping::xToDb (float px) const noexcept
{
    return window.dbAt (width > 0.0f ? std::clamp (px / width, 0.0f, 1.0f) : 0.0f);
}

float CurveViewMapping::yToDb (float py) const noexcept
{
    // Flipped: pixel 0 maps to the top output level.
    return window.outputDbAt (height > 0.0f ? 1.0f - std::clamp (py / height, 0.0f, 1.0f) : 0.0f);
}
} // namespace tessival
