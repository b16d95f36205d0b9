#include "gl/CurveViewWindow.h"

#include <algorithm>
#include <cmath>

namespace tessival
{
ViewWindow makeViewWindow (float a, float b) noexcept
{
    if (! std::isfinite (a) || ! std::isfinite (b))
        return {};

    const auto lo = std::min (a, b), hi = std::max (a, b);
    const auto span = std::clamp (hi - lo, ViewWindow::minimumSpanDb, ViewWindow::maximumSpanDb);

    auto min = (lo + hi) * 0.5f - span * 0.5f;
    auto max = min + span;
    if (min < ViewWindow::floorDb)
    {
        max += ViewWindow::floorDb - min;
        min = ViewWindow::floorDb;
    }
    if (max > 0.0f)
    {
        min -= max;
        max = 0.0f;
    }

    ViewWindow window;
    window.minDb = std::clamp (min, ViewWindow::floorDb, -ViewWindow::minimumSpanDb);
    const auto top = std::min (max, 0.0f);
    window.maxDb = top >= window.minDb + ViewWindow::minimumSpanDb ? top : window.minDb + ViewWindow::minimumSpanDb;

    window.minDb = std::clamp (window.minDb, ViewWindow::floorDb, 0.0f);
    window.maxDb = std::clamp (window.maxDb, ViewWindow::floorDb, 0.0f);
    if (window.maxDb - window.minDb < 0.001f)
        window.maxDb = window.minDb + 0.001f;
    return window;
}
} // namespace tessival
