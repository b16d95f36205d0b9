// The rectangles that stand in for a full-view quad in the curve and history draws: everything
// the shaders would paint must lie inside them, and they must stay small beside the view.
#include <gtest/gtest.h>

#include <cmath>

#include "gl/CurveDrawBounds.h"
#include "gl/DisplayLevels.h"
#include "gl/FrameDamage.h"
#include "gl/LevelHistory.h"

namespace tessival
{
namespace
{
// The view sits away from the origin, so any code that forgets the area's x or y offset misplaces
// its rectangles and fails the coverage checks.
const juce::Rectangle<int> area { 40, 30, 600, 600 };

// Edges count as inside, so a point exactly on a rectangle's right or bottom edge is covered; an
// empty list covers nothing.
bool covered (const CurveDrawBounds::Rects& rects, float x, float y)
{
    for (const auto& rect : rects)
        if (x >= rect.getX() && x <= rect.getRight() && y >= rect.getY() && y <= rect.getBottom())
            return true;
    return false;
}

// Overlaps are counted once per rectangle, so overlapping rectangles inflate the sum and make the
// area bound below harder to meet.
float coveredArea (const CurveDrawBounds::Rects& rects)
{
    float sum = 0.0f;
    for (const auto& rect : rects)
        sum += rect.getWidth() * rect.getHeight();
    return sum;
}

// One case for the draw tests: a curve table, the window it is viewed through, and a label that is
// printed with each failure.
struct Shape
{
    const char* what;
    CurveLut table;
    ViewWindow window;
};

// There are four cases: the identity, a compressor bending at -30 dB, a steep gate seen through a
// zoomed window, and a curve whose output never drops below -20 dB, so it lies wholly above a
// window ending at -36 dB.
std::vector<Shape> shapes()
{
    const auto of = [] (std::vector<CurveNode> nodes, SegmentKinds kinds)
    { return CurveLut::of (TransferCurve::shapeOnly (std::move (nodes), std::move (kinds))); };
    return {
        { "diagonal", CurveLut::identity(), {} },
        { "compressor", of ({ { -90, -90 }, { -30, -30 }, { 0, -12 } }, { 0, 0 }), {} },
        { "gate, zoomed", of ({ { -90, -90 }, { -40, -90 }, { -39.9f, -39.9f }, { 0, 0 } }, { 1, 1, 1 }),
          makeViewWindow (-60.0f, -24.0f) },
        { "lift above the window", of ({ { -90, -20 }, { 0, 0 } }, { 0 }), makeViewWindow (-84.0f, -36.0f) },
    };
}
} // namespace

// Per pixel column, the line rectangles must hold the curve's core and the fill rectangles the
// band down to the unity diagonal. Together they must still cover far less than the view.
TEST (CurveDrawBounds, EveryPixelTheCurveDrawsCanPaintIsCovered)
{
    for (const auto& shape : shapes())
    {
        CurveDrawBounds bounds;
        bounds.update (shape.table, 1, shape.window, area);
        CurveDrawBounds::Rects line, fill, live;
        bounds.lineRects (2.6f, line);
        bounds.fillRects (fill);

        for (int column = 0; column < area.getWidth(); ++column)
        {
            // x is the column's pixel centre, and inputDb is the input level at that same fraction
            // of the width.
            const auto x = (float) area.getX() + (float) column + 0.5f;
            const auto inputDb = shape.window.dbAt (((float) column + 0.5f) / (float) area.getWidth());
            const auto curveY = bounds.curveYAt (inputDb);
            const auto top = (float) area.getY(), bottom = (float) area.getBottom();
            // The unity line crosses this column where output equals input; y grows downward, so
            // the fraction is measured up from the bottom. Example: in the full window -84 to 0
            // dB, -42 dB is fraction 0.5, giving 630 - 300 = 330.
            const auto diagonalY =
                std::clamp (bottom - shape.window.fractionOf (inputDb) * (float) area.getHeight(), top, bottom);

            // The line's core, where it lies in the view.
            for (const auto offset : { -1.3f, 0.0f, 1.3f })
            {
                // Only offsets strictly inside the view are checked, so a curve held off the view,
                // as in the lifted case, needs no line coverage there.
                if (curveY + offset > top && curveY + offset < bottom)
                {
                    EXPECT_TRUE (covered (line, x, curveY + offset)) << shape.what << " line at column " << column;
                }
            }

            // The band between the curve (held to the view) and the diagonal.
            const auto bandLow = std::min (std::clamp (curveY, top, bottom), diagonalY);
            const auto bandHigh = std::max (std::clamp (curveY, top, bottom), diagonalY);
            for (auto y = bandLow; y <= bandHigh; y += 3.0f)
                EXPECT_TRUE (covered (fill, x, y)) << shape.what << " fill at column " << column << ", " << y;
        }
        // Under a quarter of the 600 x 600 view means below 90000 px², which a full-view quad
        // could never meet.
        EXPECT_LT (coveredArea (line), 0.25f * (float) (area.getWidth() * area.getHeight())) << shape.what;
    }
}

// A single table entry is raised to -2 dB among identity neighbours, and the line rectangles must
// reach its peak in the full window and in a zoomed one.
TEST (CurveDrawBounds, ASpikeBetweenPixelCentresIsCoveredToItsTip)
{
    // One entry far above its neighbours: the texture peaks there, whichever pixel it falls in.
    auto spike = CurveLut::identity();
    const auto entry = 700;
    spike.levels[(std::size_t) entry] = -2.0f;
    const auto inputDb = CurveLut::inputAt (entry);

    for (const auto& window : { ViewWindow {}, makeViewWindow (-40.0f, -20.0f) })
    {
        CurveDrawBounds bounds;
        bounds.update (spike, 1, window, area);
        CurveDrawBounds::Rects line;
        bounds.lineRects (2.6f, line);
        const auto x = (float) area.getX() + window.fractionOf (inputDb) * (float) area.getWidth();
        // When -2 dB lies above the window, as with -40 to -20 dB, the max holds the checked tip
        // one pixel below the top edge.
        const auto tip = std::max ((float) area.getY() + 1.0f,
                                   (float) area.getBottom() - window.fractionOf (-2.0f) * (float) area.getHeight());
        EXPECT_TRUE (covered (line, x, tip)) << window.minDb;
    }
}

// For the compressor at a -20 dB live level, the glow must cover the curve within liveReachPx of
// the level's x and liveEdgePx below it, must not reach 9 px beyond its reach, and must vanish for
// a level below the window.
TEST (CurveDrawBounds, TheLiveGlowCoversItsStripAndNothingForLevelsOutsideTheWindow)
{
    // The compressor, viewed in the full window.
    const auto shape = shapes()[1];
    CurveDrawBounds bounds;
    bounds.update (shape.table, 1, shape.window, area);
    CurveDrawBounds::Rects live;

    bounds.liveRects (-20.0f, live);
    const auto x = (float) area.getX() + shape.window.fractionOf (-20.0f) * (float) area.getWidth();
    const auto curveY = bounds.curveYAt (-20.0f);
    for (const auto dx : { -CurveDrawBounds::liveReachPx + 1.0f, 0.0f, CurveDrawBounds::liveReachPx - 1.0f })
    {
        // The dB under the shifted pixel, so each checked point follows the curve rather than a
        // flat line.
        const auto there = shape.window.dbAt ((x + dx - (float) area.getX()) / (float) area.getWidth());
        EXPECT_TRUE (covered (live, x + dx, bounds.curveYAt (there))) << dx;
    }
    EXPECT_TRUE (covered (live, x, curveY + CurveDrawBounds::liveEdgePx));
    EXPECT_FALSE (covered (live, x - CurveDrawBounds::liveReachPx - 9.0f, curveY));

    // Each call is expected to replace the list's contents, since the -90 dB call must leave it
    // empty.
    bounds.liveRects (0.0f, live); // exactly at the window's edge: drawn
    EXPECT_FALSE (live.empty());
    bounds.liveRects (-90.0f, live);
    EXPECT_TRUE (live.empty());
}

// The 60 newest of the samples sit at -42 dB and the rest at -120 dB, below the window. Loud rows
// run 302 px, which is half the width plus a 2 px edge. Rows in the top 24% read only loud
// samples, so they stay clear of the step.
TEST (CurveDrawBounds, HistoryRowsReachJustBeyondTheirLoudestSample)
{
    std::array<float, LevelHistory::length> levels;
    levels.fill (-120.0f);
    for (int i = 0; i < 60; ++i)
        levels[(std::size_t) i] = -42.0f; // the newest quarter, in the middle of the full window

    std::vector<juce::Rectangle<float>> rects;
    // An empty window argument is the full window.
    historyFillRects (levels, {}, area, rects);
    ASSERT_FALSE (rects.empty());
    EXPECT_FLOAT_EQ (rects.front().getY(), (float) area.getY());
    EXPECT_FLOAT_EQ (rects.back().getBottom(), (float) area.getBottom());
    EXPECT_NEAR (rects.front().getWidth(), 302.0f, 0.01f);
    EXPECT_NEAR (rects.back().getWidth(), 2.0f, 0.01f); // a silent row keeps only its edge
    for (const auto& rect : rects)
    {
        if (rect.getBottom() <= (float) area.getY() + 0.24f * (float) area.getHeight())
        {
            EXPECT_NEAR (rect.getWidth(), 302.0f, 0.01f) << rect.getY();
        }
    }
}

// Frames drawn only where they changed redraw what the history changed and nothing else.
TEST (CurveDrawBounds, HistoryChangesCoverTheRowsThatMovedAndBothEdges)
{
    std::array<float, LevelHistory::length> before;
    before.fill (-60.0f);
    auto after = before;

    juce::RectangleList<int> changed;
    // Identical histories must damage nothing.
    historyChangeRects (before, after, {}, area, changed);
    EXPECT_TRUE (changed.isEmpty()) << "nothing moved";

    // One sample in the middle rises from -60 to -24 dB (x 200 to 400 of 600 in the full window).
    after[120] = -24.0f;
    historyChangeRects (before, after, {}, area, changed);
    ASSERT_FALSE (changed.isEmpty());
    // changed is reused from the empty first call, so its bounds here come only from the raised
    // sample.
    const auto bounds = changed.getBounds();
    // Row r reads sample ((r + 0.5) / 600) * 239 - 0.5: sample 120 is read by rows near 302.
    EXPECT_LE (bounds.getY(), area.getY() + 299);
    EXPECT_GE (bounds.getBottom(), area.getY() + 305);
    EXPECT_LT (bounds.getHeight(), 20);
    // Both edges with their softening; the fill left of both stays as it was.
    EXPECT_LE (bounds.getX(), area.getX() + 197);
    EXPECT_GE (bounds.getRight(), area.getX() + 403);
    // The changed region must not reach back near the left edge, where the fill is the same before
    // and after.
    EXPECT_GT (bounds.getX(), area.getX() + 20);

    // A step scrolling down by one sample changes the rows around it, not the whole history.
    for (std::size_t i = 0; i < before.size(); ++i)
    {
        // Samples are newest first, so one more loud sample at the front moves the loud-to-quiet
        // step one sample older.
        before[i] = i < 100 ? -24.0f : -60.0f;
        after[i] = i < 101 ? -24.0f : -60.0f;
    }
    changed.clear();
    historyChangeRects (before, after, {}, area, changed);
    ASSERT_FALSE (changed.isEmpty());
    // The step at sample 100 is read by row r with (r + 0.5) / 600 × 239 − 0.5 = 100, so r + 0.5 ≈
    // 252.3, which lies within 4 rows of 253.
    EXPECT_NEAR (changed.getBounds().getCentreY(), area.getY() + 253, 4);
    EXPECT_LT (changed.getBounds().getHeight(), 20);
}

// The history shader's coverage of one pixel, modelled: the level interpolated between samples,
// then clamped to the window; the edge softened by its derivative over the 2 x 2 quad.
float modelledHistoryAlpha (std::span<const float, LevelHistory::length> newestFirst, ViewWindow window,
                            juce::Rectangle<int> area, int x, int row)
{
    // For a row, edgeAt finds its fractional sample position, interpolates the level linearly
    // between the two nearest samples, clamps the level's window fraction to 0 to 1, and scales it
    // to pixels.
    const auto edgeAt = [&] (int r)
    {
        const auto y01 = ((float) r + 0.5f) / (float) area.getHeight();
        const auto position = std::clamp (y01 * (float) (LevelHistory::length - 1) - 0.5f, 0.0f, (float) (LevelHistory::length - 1));
        const auto below = (std::size_t) std::floor (position);
        const auto above = std::min (below + 1, (std::size_t) LevelHistory::length - 1);
        const auto level = newestFirst[below] + (newestFirst[above] - newestFirst[below]) * (position - (float) below);
        return std::clamp (window.fractionOf (level), 0.0f, 1.0f) * (float) area.getWidth();
    };
    const auto edge = edgeAt (row);
    const auto w = 1.0f + std::abs (edgeAt (row ^ 1) - edgeAt (row & ~1));
    // d is how far the pixel centre lies right of the edge. t runs from 0 at d = w to 1 at d = −w,
    // and smoothstep turns it into coverage. Example: with w = 1 and d = 0, t = 0.5 and the alpha
    // is 0.5.
    const auto d = (float) x + 0.5f - edge;
    const auto t = std::clamp ((d - w) / (-2.0f * w), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// For a step scrolling by one sample in three settings, any pixel whose modelled alpha changes by
// more than one 8-bit step must lie inside the reported change rectangles.
TEST (CurveDrawBounds, HistoryChangesCoverEveryPixelTheShaderDrawsDifferently)
{
    struct Case
    {
        const char* what;
        ViewWindow window;
        float quietDb, loudDb;
    };
    const Case cases[] { { "from silence into the full window", {}, displayFloorDb, -60.0f },
                         { "from silence into a zoomed window", makeViewWindow (-36.0f, 0.0f), displayFloorDb, -30.0f },
                         { "within the window", {}, -70.0f, -10.0f } };
    // The area is at the origin, so pixel x and row can be tested against the changed list
    // directly.
    const juce::Rectangle<int> tall { 0, 0, 300, 800 };
    for (const auto& c : cases)
    {
        std::array<float, LevelHistory::length> before, after;
        for (std::size_t i = 0; i < before.size(); ++i)
        {
            before[i] = i < 100 ? c.loudDb : c.quietDb;
            after[i] = i < 101 ? c.loudDb : c.quietDb;
        }
        juce::RectangleList<int> changed;
        historyChangeRects (before, after, c.window, tall, changed);
        int missed = 0;
        for (int row = 0; row < tall.getHeight(); ++row)
            for (int x = 0; x < tall.getWidth(); ++x)
                if (std::abs (modelledHistoryAlpha (before, c.window, tall, x, row)
                              - modelledHistoryAlpha (after, c.window, tall, x, row)) > 1.0f / 255.0f
                    && ! changed.containsPoint (x, row))
                    ++missed;
        EXPECT_EQ (missed, 0) << c.what;
    }
}

TEST (FrameDamage, KeepsDamageDisjointInsideTheViewportOrCoversAll)
{
    const juce::Rectangle<int> viewport { 0, 0, 100, 80 };
    FrameDamage damage;
    std::vector<juce::Rectangle<float>> rects;

    // Passing true damages the whole viewport, so within returns only the clip cut to the
    // viewport, whatever was added.
    damage.startFrame (viewport, true);
    damage.add (juce::Rectangle<float> (1.0f, 1.0f, 2.0f, 2.0f));
    damage.within ({ 50, 40, 100, 100 }, rects);
    ASSERT_EQ (rects.size(), 1u);
    EXPECT_EQ (rects[0], juce::Rectangle<float> (50.0f, 40.0f, 50.0f, 40.0f)) << "everything, cut to the viewport";

    damage.startFrame (viewport, false);
    EXPECT_TRUE (damage.isEmpty());
    // Rounded out to whole pixels this becomes 10 to 31 on each axis, a 21 × 21 square that
    // overlaps the next one in an 11 × 11 corner.
    damage.add (juce::Rectangle<float> (10.2f, 10.7f, 20.0f, 20.0f)); // rounded out
    damage.add (juce::Rectangle<float> (20.0f, 20.0f, 20.0f, 20.0f)); // overlaps the first
    // Cut to the viewport, this leaves the 10 × 10 square from (90, 70) to (100, 80).
    damage.add (juce::Rectangle<float> (90.0f, 70.0f, 30.0f, 30.0f)); // reaches out of the viewport
    damage.within (viewport, rects);
    float area = 0.0f;
    for (std::size_t i = 0; i < rects.size(); ++i)
    {
        area += rects[i].getWidth() * rects[i].getHeight();
        EXPECT_TRUE (viewport.toFloat().contains (rects[i]));
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE (rects[i].intersects (rects[j])) << "a blended pass would touch a pixel twice";
    }
    EXPECT_FLOAT_EQ (area, 21.0f * 21.0f + 20.0f * 20.0f - 11.0f * 11.0f + 10.0f * 10.0f);

    // A 15 × 15 clip keeps only the part of the first square between 10 and 15 on each axis.
    damage.within ({ 0, 0, 15, 15 }, rects);
    ASSERT_EQ (rects.size(), 1u);
    EXPECT_EQ (rects[0], juce::Rectangle<float> (10.0f, 10.0f, 5.0f, 5.0f));
}
} // namespace tessival
