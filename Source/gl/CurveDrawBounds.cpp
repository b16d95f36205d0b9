#include "gl/CurveDrawBounds.h"

#include <algorithm>
#include <cmath>

namespace tessival
{
float CurveDrawBounds::curveYAt (float inputDb) const noexcept
{
    if (table == nullptr)
        return (float) area.getBottom();
    const auto t = std::clamp ((inputDb - CurveLut::modelMinDb) / -CurveLut::modelMinDb, 0.0f, 1.0f);
    const auto position = t * (float) (CurveLut::size - 1);
    const auto index = std::min ((int) position, CurveLut::size - 2);
    const auto& levels = table->levels;
    const auto outputDb = levels[(std::size_t) index] +
                          (levels[(std::size_t) index + 1] - levels[(std::size_t) index]) * (position - (float) index);
    return (float) area.getBottom() - window.fractionOf (outputDb) * (float) area.getHeight();
}

void CurveDrawBounds::update (const CurveLut& lut, int tableVersion, ViewWindow newWindow, juce::Rectangle<int> areaPx)
{
    if (table == &lut && version == tableVersion && window == newWindow && area == areaPx)
        return;
    table = &lut;
    version = tableVersion;
    window = newWindow;
    area = areaPx;

    const auto columns = std::max (0, area.getWidth()) + 1;
    curveY.resize ((std::size_t) columns);
    diagonalY.resize ((std::size_t) columns);
    const auto top = (float) area.getY(), bottom = (float) area.getBottom();
    for (int i = 0; i < columns; ++i)
    {
        const auto inputDb = window.dbAt ((float) i / (float) std::max (1, area.getWidth()));
        curveY[(std::size_t) i] = curveYAt (inputDb);
        diagonalY[(std::size_t) i] = std::clamp (bottom - window.fractionOf (inputDb) * (float) area.getHeight(), top, bottom);
    }
}

CurveDrawBounds::Range CurveDrawBounds::curveOver (int from, int to) const noexcept
{
    const auto first = curveY.begin() + std::clamp (from, 0, (int) curveY.size() - 1);
    const auto last = curveY.begin() + std::clamp (to, 1, (int) curveY.size());
    const auto [low, high] = std::minmax_element (first, last);
    return { *low, *high };
}

CurveDrawBounds::Range CurveDrawBounds::bandOver (int from, int to) const noexcept
{
    const auto top = (float) area.getY(), bottom = (float) area.getBottom();
    auto [low, high] = curveOver (from, to);
    low = std::clamp (low, top, bottom);
    high = std::clamp (high, top, bottom);
    for (int i = std::clamp (from, 0, (int) diagonalY.size() - 1); i < std::clamp (to, 1, (int) diagonalY.size()); ++i)
    {
        low = std::min (low, diagonalY[(std::size_t) i]);
        high = std::max (high, diagonalY[(std::size_t) i]);
    }
    return { low, high };
}

void CurveDrawBounds::addColumns (Rects& rects, int from, int to, float pad, bool curveOnly) const
{
    const auto reach = curveOnly ? 3 : 1; // the line samples segments up to three pixels away
    for (int x = from; x < to; x += columnWidth)
    {
        const auto right = std::min (x + columnWidth, to);
        const auto [low, high] = curveOnly ? curveOver (x - reach, right + reach + 1) : bandOver (x - reach, right + reach + 1);
        const auto column = juce::Rectangle<float>::leftTopRightBottom ((float) (area.getX() + x), low - pad,
                                                                       (float) (area.getX() + right), high + pad);
        const auto visible = column.getIntersection (area.toFloat());
        if (! visible.isEmpty())
            rects.push_back (visible);
    }
}

void CurveDrawBounds::lineRects (float thicknessPx, Rects& rects) const
{
    rects.clear();
    addColumns (rects, 0, area.getWidth(), std::max (0.5f, thicknessPx) * 0.5f + 2.0f, true);
}

void CurveDrawBounds::fillRects (Rects& rects) const
{
    rects.clear();
    addColumns (rects, 0, area.getWidth(), 2.0f, false);
}

void CurveDrawBounds::liveRects (float levelDb, Rects& rects) const
{
    rects.clear();
    if (! window.contains (levelDb))
        return;
    const auto x = window.fractionOf (levelDb) * (float) area.getWidth();
    const auto from = std::max (0, (int) std::floor (x - liveReachPx));
    const auto to = std::min (area.getWidth(), (int) std::ceil (x + liveReachPx) + 1);
    addColumns (rects, from, to, liveEdgePx + 2.0f, false);
}
} // namespace tessival
