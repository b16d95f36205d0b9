#include "model/TransferCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "FastMath.h"
#include "Vectors.h"

namespace tessival
{
namespace
{
// PCHIP slopes (Fritsch-Butland weighted harmonic mean inside, the adjacent secant at the
// ends). Straight segments still lend their secant to their neighbours.
std::vector<float> pchipSlopes (const std::vector<CurveNode>& nodes)
{
    const auto n = nodes.size();
    std::vector<float> slopes (n, 0.0f);
    if (n < 2)
        return slopes;

    std::vector<double> widths (n - 1), secants (n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k)
    {
        widths[k] = (double) nodes[k + 1].x - (double) nodes[k].x;
        secants[k] = ((double) nodes[k + 1].y - (double) nodes[k].y) / widths[k];
    }

    slopes.front() = (float) secants.front();
    slopes.back() = (float) secants.back();

    for (std::size_t k = 1; k + 1 < n; ++k)
    {
        const auto d0 = secants[k - 1], d1 = secants[k];
        if (d0 * d1 <= 0.0)
            continue; // local extremum or flat neighbour: keep the curve from overshooting

        const auto h0 = widths[k - 1], h1 = widths[k];
        slopes[k] = (float) (3.0 * (h0 + h1) / ((2.0 * h1 + h0) / d0 + (h1 + 2.0 * h0) / d1));
    }

    return slopes;
}
} // namespace

TransferCurve::TransferCurve (std::vector<CurveNode> nodes, SegmentKinds segmentKinds)
    : TransferCurve (std::move (nodes), std::move (segmentKinds), ShapeOnlyTag {})
{
    buildGainTable();
}

TransferCurve::TransferCurve (std::vector<CurveNode> nodes, SegmentKinds segmentKinds, ShapeOnlyTag)
    : nodeList (std::move (nodes)),
      segLinear (std::move (segmentKinds))
{
    segLinear.resize (nodeList.size() > 1 ? nodeList.size() - 1 : 0, 0);
    tangentList = pchipSlopes (nodeList);
}

TransferCurve TransferCurve::shapeOnly (std::vector<CurveNode> nodes, SegmentKinds segmentKinds)
{
    return TransferCurve (std::move (nodes), std::move (segmentKinds), ShapeOnlyTag {});
}

float TransferCurve::gainDecibels (float levelDb) const noexcept
{
    return std::max (std::min (evaluate (levelDb) - levelDb, maximumGainDb), -100.0f);
}

float TransferCurve::gainFactorFor (float outputDb, float levelDb) noexcept
{
    const auto gainDb = std::min (outputDb - levelDb, maximumGainDb);
    return (float) fastmath::dbToGain (gainDb);
}

namespace
{
constexpr float notInTable = -1.0f; // gains are never negative

using simd::Doubles;
using simd::Floats;
using simd::Ints;
using simd::UInts;

// The table part of gainFactor, eight levels at a time in vector registers (with AVX2 where
// there is one). A cell, its start and rise, is one 64-bit load. Levels the table cannot answer
// are marked notInTable; returns whether there were any.
// The body is inlined into each clone below: clang refuses direct calls that pass 32-byte
// vectors between a clone and a helper built for the baseline.
TESSIVAL_INLINE bool lookUpTableInline (const float* cellData, float start, float end, float stepsPerDb, const float* levelsDb,
                                        float* factors, std::size_t count) noexcept
{
    // Indices as unsigned, which widen to addresses for free.
    auto cellAt = [cellData] (std::uint32_t index) {
        double cell;
        std::memcpy (&cell, cellData + 2 * (std::size_t) index, sizeof (cell));
        return cell;
    };

    Ints missed {};
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const auto level = simd::load<Floats> (levelsDb + i);
        const auto position = (level - start) * stepsPerDb;
        const auto inside = (position >= 0.0f) & (position < end);
        const auto clamped = inside ? position : Floats {};
        const auto index = __builtin_convertvector (clamped, Ints);
        const auto at = (UInts) index;
        // Cells gathered in the order that lets starts and rises part without crossing the
        // vector's halves.
        const Doubles low { cellAt (at[0]), cellAt (at[1]), cellAt (at[4]), cellAt (at[5]) };
        const Doubles high { cellAt (at[2]), cellAt (at[3]), cellAt (at[6]), cellAt (at[7]) };
        const auto lowCells = (Floats) low, highCells = (Floats) high;
        const auto starts = simd::firstOfPairs (lowCells, highCells);
        const auto rises = simd::secondOfPairs (lowCells, highCells);
        const auto answered = inside & (starts >= 0.0f);
        const auto gain = starts + rises * (clamped - __builtin_convertvector (index, Floats));
        const auto result = answered ? gain : Floats {} + notInTable;
        simd::store (factors + i, result);
        missed |= ~answered;
    }

    auto anyMissed = simd::anyLane (missed);

    for (; i < count; ++i)
    {
        const auto position = (levelsDb[i] - start) * stepsPerDb;
        const auto inside = position >= 0.0f && position < end;
        const auto clamped = inside ? position : 0.0f;
        const auto index = (int) clamped;
        const auto cellStart = cellData[2 * index], rise = cellData[2 * index + 1];
        const auto answered = inside && cellStart >= 0.0f;
        factors[i] = answered ? cellStart + rise * (clamped - (float) index) : notInTable;
        anyMissed = anyMissed || ! answered;
    }
    return anyMissed;
}

TESSIVAL_VECTOR_CLONES
bool lookUpTable (const float* cellData, float start, float end, float stepsPerDb, const float* levelsDb, float* factors,
                  std::size_t count) noexcept
{
    return lookUpTableInline (cellData, start, end, stepsPerDb, levelsDb, factors, count);
}
} // namespace

void TransferCurve::gainFactors (const float* levelsDb, float* factors, std::size_t count) const noexcept
{
    static_assert (sizeof (GainCell) == 2 * sizeof (float));
    const auto table = tableView();
    if (! gainCells.empty()
        && ! lookUpTable (reinterpret_cast<const float*> (table.cells), table.start, table.end, tableStepsPerDb, levelsDb,
                          factors, count))
        return;

    for (std::size_t i = 0; i < count; ++i)
        if (gainCells.empty() || factors[i] == notInTable)
            factors[i] = exactGainFactor (levelsDb[i]);
}

float TransferCurve::exactGainFactor (float levelDb) const noexcept
{
    return gainFactorFor (evaluate (levelDb), levelDb);
}

float TransferCurve::Sweep::gainFactorAt (float level) noexcept
{
    const auto& nodes = curve.nodeList;
    if (level <= nodes.front().x)
        return gainFactorFor (nodes.front().y, level);
    if (level >= nodes.back().x)
        return gainFactorFor (nodes.back().y, level);

    while (segment + 2 < nodes.size() && level > nodes[segment + 1].x)
        ++segment;
    return gainFactorFor (curve.evaluateInSegment (level, segment), level);
}

void TransferCurve::buildGainTable()
{
    // Detector levels never go below -84 dB; above +24 dB inputs are rare enough to compute.
    constexpr float lowest = -84.0f, highest = 24.0f;
    tableStart = lowest;
    tableLastIndex = (int) ((highest - lowest) * tableStepsPerDb);
    if (nodeList.empty())
    {
        tableLastIndex = 0;
        return;
    }

    std::vector<float> gainTable ((std::size_t) tableLastIndex + 1);
    Sweep grid { *this };
    for (int i = 0; i <= tableLastIndex; ++i)
        gainTable[(std::size_t) i] = grid.gainFactorAt (lowest + (float) i / tableStepsPerDb);

    // A cell is interpolated only where the line stays within 0.002 dB of the curve: checked
    // inside the cell and at every node that falls into it, where kinks and cliffs sit.
    gainCells.resize ((std::size_t) tableLastIndex);
    Sweep checks { *this };
    std::size_t nextNode = 0;
    std::vector<float> levels;
    for (int cell = 0; cell < tableLastIndex; ++cell)
    {
        const auto start = lowest + (float) cell / tableStepsPerDb;
        const auto end = lowest + (float) (cell + 1) / tableStepsPerDb;
        levels = { start + 0.25f / tableStepsPerDb, start + 0.5f / tableStepsPerDb, start + 0.75f / tableStepsPerDb };
        while (nextNode < nodeList.size() && nodeList[nextNode].x < start)
            ++nextNode;
        for (auto k = nextNode; k < nodeList.size() && nodeList[k].x < end; ++k)
            for (auto level : { std::nextafter (nodeList[k].x, -1e9f), nodeList[k].x, std::nextafter (nodeList[k].x, 1e9f) })
                if (level >= start && level < end)
                    levels.push_back (level);
        std::sort (levels.begin(), levels.end());

        const auto a = gainTable[(std::size_t) cell], b = gainTable[(std::size_t) cell + 1];
        auto followsTheCurve = true;
        for (auto level : levels)
        {
            const auto interpolated = a + (b - a) * ((level - start) * tableStepsPerDb);
            const auto exact = checks.gainFactorAt (level);
            if (std::abs (interpolated - exact) > 2.3e-4f * exact + 1e-12f)
                followsTheCurve = false;
        }
        gainCells[(std::size_t) cell] = followsTheCurve ? GainCell { a, b - a } : GainCell { -1.0f, 0.0f };
    }
}

TransferCurve TransferCurve::makeDefault()
{
    return TransferCurve ({ { -90.0f, -90.0f }, { 0.0f, 0.0f } }, { 0 });
}

bool TransferCurve::canBeBuiltFrom (const std::vector<CurveNode>& nodes) noexcept
{
    if (nodes.size() < 2)
        return false;

    for (std::size_t k = 0; k < nodes.size(); ++k)
    {
        if (! std::isfinite (nodes[k].x) || ! std::isfinite (nodes[k].y))
            return false;
        if (k > 0 && ! (nodes[k].x > nodes[k - 1].x))
            return false;
    }

    // Neighbours a hair apart can still give a secant beyond float range.
    for (auto slope : pchipSlopes (nodes))
        if (! std::isfinite (slope))
            return false;

    return true;
}
} // namespace tessival
