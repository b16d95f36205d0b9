/*
 * Caches, for each pixel column of the view, the y range the sampled curve can reach there, and
 * the diagonal's y at every column edge. update rebuilds these only when the table, its version,
 * the window or the area changed, and it must run before any of the rect methods. curveOver and
 * bandOver reduce the cached ranges over a span of columns. addColumns walks a span in strips of
 * columnWidth pixels, padding each strip's range and clipping it to the area. lineRects, fillRects
 * and liveRects choose the span and the pad for each draw.
 */
#include "gl/CurveDrawBounds.h"

#include <algorithm>
#include <cmath>

namespace tessival
{
float CurveDrawBounds::curveYAt (float inputDb) const noexcept
{
    // Before the first update there is no table, and the curve sits on the area's bottom edge.
    if (table == nullptr)
        return (float) area.getBottom();
    // Example: inputDb -45 gives t = 0.5, so position is 511.5 and index is 511, and the output
    // lies halfway between entries 511 and 512. The min keeps index + 1 inside the table when t is
    // 1.
    const auto t = std::clamp ((inputDb - CurveLut::modelMinDb) / -CurveLut::modelMinDb, 0.0f, 1.0f);
    const auto position = t * (float) (CurveLut::size - 1);
    const auto index = std::min ((int) position, CurveLut::size - 2);
    const auto& levels = table->levels;
    const auto outputDb = levels[(std::size_t) index] +
                          (levels[(std::size_t) index + 1] - levels[(std::size_t) index]) * (position - (float) index);
    return (float) area.getBottom() - window.outputFractionOf (outputDb) * (float) area.getHeight();
}

void CurveDrawBounds::update (const CurveLut& lut, int tableVersion, ViewWindow newWindow, juce::Rectangle<int> areaPx)
{
    // The version is checked too, so a table refilled in place at the same address still triggers
    // resampling.
    if (table == &lut && version == tableVersion && window == newWindow && area == areaPx)
        return;
    table = &lut;
    version = tableVersion;
    window = newWindow;
    area = areaPx;

    const auto width = std::max (0, area.getWidth());
    const auto top = (float) area.getY(), bottom = (float) area.getBottom();
    const auto yOf = [&] (float outputDb) { return bottom - window.outputFractionOf (outputDb) * (float) area.getHeight(); };
    const auto entryAt = [] (float inputDb)
    { return std::clamp ((inputDb - CurveLut::modelMinDb) / -CurveLut::modelMinDb, 0.0f, 1.0f) * (float) (CurveLut::size - 1); };

    // The texture interpolates between neighbouring entries, so every value it can return over a
    // column lies between the entries that bracket the column's inputs.
    columnLow.resize ((std::size_t) width);
    columnHigh.resize ((std::size_t) width);
    for (int i = 0; i < width; ++i)
    {
        // A column covers the inputs from its left edge to its right edge. floor and ceil widen
        // that range to the table entries that bracket both ends.
        const auto first = (int) std::floor (entryAt (window.dbAt ((float) i / (float) width)));
        const auto last = std::min (CurveLut::size - 1, (int) std::ceil (entryAt (window.dbAt ((float) (i + 1) / (float) width))));
        const auto [low, high] = std::minmax_element (lut.levels.begin() + first, lut.levels.begin() + last + 1);
        columnLow[(std::size_t) i] = yOf (*high); // higher levels sit higher up, at smaller y
        columnHigh[(std::size_t) i] = yOf (*low);
    }

    diagonalY.resize ((std::size_t) width + 1);
    for (int i = 0; i <= width; ++i)
        diagonalY[(std::size_t) i] = std::clamp (yOf (window.dbAt ((float) i / (float) std::max (1, width))), top, bottom);
}

CurveDrawBounds::Range CurveDrawBounds::curveOver (int from, int to) const noexcept
{
    // The span is clamped into the columns, and end is kept at least one past begin, so the min
    // and max never read an empty range. Spans may run past either edge. addColumns returns early
    // when there are no columns.
    const auto begin = std::clamp (from, 0, (int) columnLow.size() - 1);
    const auto end = std::clamp (to, begin + 1, (int) columnLow.size());
    return { *std::min_element (columnLow.begin() + begin, columnLow.begin() + end),
             *std::max_element (columnHigh.begin() + begin, columnHigh.begin() + end) };
}

CurveDrawBounds::Range CurveDrawBounds::bandOver (int from, int to) const noexcept
{
    const auto top = (float) area.getY(), bottom = (float) area.getBottom();
    auto [low, high] = curveOver (from, to);
    low = std::clamp (low, top, bottom);
    high = std::clamp (high, top, bottom);
    // diagonalY has one more entry than there are columns, so to + 1 also takes the right edge of
    // the span's last column.
    const auto begin = std::clamp (from, 0, (int) diagonalY.size() - 1);
    const auto end = std::clamp (to + 1, begin + 1, (int) diagonalY.size());
    const auto [diagonalLow, diagonalHigh] = std::minmax_element (diagonalY.begin() + begin, diagonalY.begin() + end);
    return { std::min (low, *diagonalLow), std::max (high, *diagonalHigh) };
}

void CurveDrawBounds::addColumns (Rects& rects, int from, int to, float pad, bool curveOnly) const
{
    if (columnLow.empty())
        return;
    const auto reach = curveOnly ? 3 : 1; // the line samples segments up to three pixels away
    for (int x = from; x < to; x += columnWidth)
    {
        const auto right = std::min (x + columnWidth, to);
        // Each strip's range is taken over reach extra columns on each side, plus one more on the
        // right. A line or glow leaning in from a neighbouring column is then inside the strip
        // too.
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
    // The pad is half the thickness (taken as at least 0.5) plus two pixels. For example, a 3 px
    // line is padded by 1.5 + 2 = 3.5 px above and below.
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
    // A level outside the window has no glow to draw, so the list stays empty.
    if (! window.contains (levelDb))
        return;
    const auto x = window.fractionOf (levelDb) * (float) area.getWidth();
    const auto from = std::max (0, (int) std::floor (x - liveReachPx));
    const auto to = std::min (area.getWidth(), (int) std::ceil (x + liveReachPx) + 1);
    addColumns (rects, from, to, liveEdgePx + 2.0f, false);
}
} // namespace tessival
