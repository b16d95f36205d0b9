#pragma once

#include <cstdint>
#include <vector>

namespace tessival
{
// One point of a transfer curve: detector level in, output level out, both in dB.
struct CurveNode
{
    float x = 0.0f;
    float y = 0.0f;

    friend bool operator== (const CurveNode&, const CurveNode&) = default;
};

using SegmentKinds = std::vector<std::uint8_t>; // per segment: 0 spline, non-zero straight

/*  An evaluated transfer curve: a monotone cubic Hermite spline (PCHIP slopes) through the
    nodes, with any segment optionally straight. Immutable once built, so the audio thread can
    evaluate a published curve while the editor builds the next one.
    Evaluation allocates nothing and is safe on any thread.
*/
class TransferCurve
{
public:
    TransferCurve (std::vector<CurveNode> nodes, SegmentKinds segmentKinds);

    // The shape alone, for drawing and hit tests: evaluate() as usual, but no gain table is
    // built, so gains are computed exactly (slower per call, much cheaper to make).
    static TransferCurve shapeOnly (std::vector<CurveNode> nodes, SegmentKinds segmentKinds);

    // The identity from -90 to 0 dB: (-90, -90), (0, 0), one spline segment.
    static TransferCurve makeDefault();

    // Nodes a curve can be built from safely: at least two, all finite, x strictly rising.
    static bool canBeBuiltFrom (const std::vector<CurveNode>& nodes) noexcept;

    // Output level in dB for a detector level in dB; flat outside the node range.
    float evaluate (float x) const noexcept
    {
        const auto n = nodeList.size();
        if (n == 0)
            return 0.0f;
        if (x <= nodeList.front().x)
            return nodeList.front().y;
        if (x >= nodeList.back().x)
            return nodeList.back().y;

        std::size_t i = 1;
        while (i < n && x > nodeList[i].x)
            ++i;
        return evaluateInSegment (x, i - 1);
    }

    // The engine's gain for a detector level, as an amplitude factor: 10^((evaluate(L) - L) / 20),
    // 0 for -100 dB or less, at most +120 dB (a hand-edited document cannot push a gain beyond
    // float range). Within -84 .. +24 dB it is read from a table built with the curve (linear
    // interpolation on a 1/64 dB grid; cells where that would stray from the exact value are
    // computed exactly), so the audio thread mostly spends no transcendental function on it.
    float gainFactor (float levelDb) const noexcept { return gainFactorIn (tableView(), levelDb); }

    // gainFactor for a run of levels.
    void gainFactors (const float* levelsDb, float* factors, std::size_t count) const noexcept;

    // The same gain in dB, computed exactly (for displays).
    float gainDecibels (float levelDb) const noexcept;
    float exactGainFactor (float levelDb) const noexcept;

    static constexpr float maximumGainDb = 120.0f;

    const std::vector<CurveNode>& nodes() const noexcept { return nodeList; }
    const std::vector<float>& tangents() const noexcept { return tangentList; }
    const SegmentKinds& segmentKinds() const noexcept { return segLinear; }
    std::size_t numNodes() const noexcept { return nodeList.size(); }

private:
    struct ShapeOnlyTag
    {
    };
    TransferCurve (std::vector<CurveNode> nodes, SegmentKinds segmentKinds, ShapeOnlyTag);

    // The value inside segment k (node k to node k + 1), x within it.
    float evaluateInSegment (float x, std::size_t k) const noexcept
    {
        const auto& a = nodeList[k];
        const auto& b = nodeList[k + 1];
        const auto h = b.x - a.x;
        const auto t = (x - a.x) / h;

        if (segLinear[k] != 0)
            return a.y + (b.y - a.y) * t;

        const auto t2 = t * t;
        const auto t3 = t2 * t;
        return (2.0f * t3 - 3.0f * t2 + 1.0f) * a.y
             + (t3 - 2.0f * t2 + t) * h * tangentList[k]
             + (-2.0f * t3 + 3.0f * t2) * b.y
             + (t3 - t2) * h * tangentList[k + 1];
    }

    // Exact gain for increasing levels, walking the segments once: building the table costs
    // the table's length plus the node count, however many nodes a document brings.
    struct Sweep
    {
        const TransferCurve& curve;
        std::size_t segment = 0;
        float gainFactorAt (float level) noexcept;
    };

    // One cell per grid step: the gain at its start and the rise to the next grid point, in one
    // place for one memory access. A negative start marks a cell the straight line cannot
    // follow (a cliff, a sharp kink), computed exactly instead.
    struct GainCell
    {
        float start = 0.0f, rise = 0.0f;
    };

    // Where the gain table lies, copied out of the object so that a run of lookups writing
    // floats need not read it again after every write.
    struct TableView
    {
        const GainCell* cells;
        float start, end;
    };

    TableView tableView() const noexcept { return { gainCells.data(), tableStart, (float) tableLastIndex }; }

    float gainFactorIn (const TableView& table, float levelDb) const noexcept
    {
        const auto position = (levelDb - table.start) * tableStepsPerDb;
        if (position >= 0.0f && position < table.end)
        {
            const auto index = (std::size_t) position;
            const auto& cell = table.cells[index];
            if (cell.start >= 0.0f)
                return cell.start + cell.rise * (position - (float) index);
        }
        return exactGainFactor (levelDb);
    }

    static float gainFactorFor (float outputDb, float levelDb) noexcept;
    void buildGainTable();

    std::vector<CurveNode> nodeList;
    std::vector<float> tangentList;
    SegmentKinds segLinear;

    static constexpr float tableStepsPerDb = 64.0f;
    std::vector<GainCell> gainCells;
    float tableStart = 0.0f;
    int tableLastIndex = 0;
};
} // namespace tessival
