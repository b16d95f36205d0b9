/*
 * Builds legal view windows, with spans clamped to 12–84 dB and each axis shifted back inside
 * [-84, 0]; zoom and pan both go through viewWindowThrough.
 */
#include "gl/CurveViewWindow.h"

#include <algorithm>
#include <cmath>

namespace tessival
{
namespace
{
float legalSpan (float span) noexcept
{
    // A NaN or infinite span falls back to the widest window.
    return std::isfinite (span) ? std::clamp (span, ViewWindow::minimumSpanDb, ViewWindow::maximumSpanDb)
                                : ViewWindow::maximumSpanDb;
}

// The lowest edge of a window of this span that lies inside [-84, 0] and is nearest to wanted.
float legalMinimum (float wanted, float span) noexcept
{
    // The upper bound -span keeps minDb + span at or below 0.
    return std::clamp (std::isfinite (wanted) ? wanted : ViewWindow::floorDb, ViewWindow::floorDb, -span);
}
} // namespace

ViewWindow makeViewWindow (float a, float b) noexcept
{
    if (! std::isfinite (a) || ! std::isfinite (b))
        return {};

    const auto lo = std::min (a, b), hi = std::max (a, b);
    const auto span = legalSpan (hi - lo);
    ViewWindow window;
    // Keeps the centre unless clamped: edges -5 and 5 give span 12, centre 0 and minDb -6, which
    // is clamped to -12, so the window runs from -12 to 0.
    window.minDb = legalMinimum ((lo + hi) * 0.5f - span * 0.5f, span);
    window.maxDb = window.minDb + span;
    return window;
}

ViewWindow viewWindowThrough (float span, float inputDb, float fx, float outputDb, float fy) noexcept
{
    const auto legal = legalSpan (span);
    ViewWindow window;
    window.minDb = legalMinimum (inputDb - fx * legal, legal);
    window.maxDb = window.minDb + legal;
    // Stored as the difference of two legal minima, so each axis is clamped on its own.
    window.outputShiftDb = legalMinimum (outputDb - fy * legal, legal) - window.minDb;
    return window;
}

ViewWindow zoomedAround (const ViewWindow& window, float factor, float fx, float fy) noexcept
{
    const auto scale = std::isfinite (factor) && factor > 0.0f ? factor : 1.0f;
    return viewWindowThrough (window.span() / scale, window.dbAt (fx), fx, window.outputDbAt (fy), fy);
}

ViewWindow pannedBy (const ViewWindow& window, float db) noexcept
{
    const auto shift = std::isfinite (db) ? db : 0.0f;
    return viewWindowThrough (window.span(), window.minDb + shift, 0.0f, window.outputMinDb() + shift, 0.0f);
}
} // namespace tessival
