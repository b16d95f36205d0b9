// Prints what one curve evaluation costs for 2, 8 and 32 nodes: the per-sample price of the
// curve lookup, and how it grows with the linear segment search. A benchmark, not a test.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "model/TransferCurve.h"

using namespace tessival;

namespace
{
TransferCurve compressorWithNodes (int count)
{
    std::vector<CurveNode> nodes;
    for (int i = 0; i < count; ++i)
    {
        const auto x = -90.0f + 90.0f * (float) i / (float) (count - 1);
        nodes.push_back ({ x, x > -30.0f ? -30.0f + (x + 30.0f) / 4.0f : x }); // 4:1 above -30 dB
    }
    SegmentKinds kinds ((std::size_t) count - 1, 0);
    kinds[kinds.size() / 2] = 1;
    return TransferCurve (std::move (nodes), std::move (kinds));
}

double nanosecondsPerEvaluate (const TransferCurve& curve, const std::vector<float>& levels)
{
    std::vector<double> rounds;
    volatile float sink = 0.0f;
    for (int round = 0; round < 15; ++round)
    {
        const auto start = std::chrono::steady_clock::now();
        float sum = 0.0f;
        for (auto level : levels)
            sum += curve.evaluate (level);
        const auto stop = std::chrono::steady_clock::now();
        sink = sink + sum;
        rounds.push_back (std::chrono::duration<double, std::nano> (stop - start).count() / (double) levels.size());
    }
    std::sort (rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}
} // namespace

int main()
{
    // Detector levels spread over the curve's range, in a fixed pseudo-random order.
    std::vector<float> levels (1 << 20);
    unsigned state = 12345u;
    for (auto& level : levels)
    {
        state = state * 1664525u + 1013904223u;
        level = -96.0f + 100.0f * (float) (state >> 8) / (float) (1u << 24);
    }

    std::printf ("nodes  ns/evaluate (median of 15 passes over %zu levels)\n", levels.size());
    for (int count : { 2, 8, 32 })
        std::printf ("%5d  %8.2f\n", count, nanosecondsPerEvaluate (compressorWithNodes (count), levels));
    return 0;
}
