#pragma once

#include <array>

namespace tessival::detector
{
// The detector's per-sample arithmetic over a stretch of samples, each step in its own loop so
// that it runs in vector registers (and with AVX2 where the processor has it). Only the mean
// squares carry from one sample to the next.

// v = gain * x, a non-finite product taken as silence.
void scale (const float* x, double gain, double* v, int n) noexcept;
// sum += weight * v
void addWeighted (const double* v, double weight, double* sum, int n) noexcept;
// Left and right in place into mid = (left + right) / 2 and side = (left - right) / 2, or with
// sideIsMid the mid in both.
void midAndSide (double* left, double* right, bool sideIsMid, int n) noexcept;
// The same from a left and a right channel that are scaled on the way (as `scale` does): what
// scale, addWeighted and midAndSide give for two channels that feed one side each, in one pass.
void midAndSideOf (const float* left, const float* right, double gain, bool sideIsMid, double* mid, double* side, int n) noexcept;
// A running mean square m = coeff * m + (1 - coeff) * v^2, worked out four samples at a time
// (which shortens the chain from one sample to the next) in groups counted from the start of
// playback, so that no choice of block size changes its rounding. It holds the mean square
// where the current group began and the group's samples so far.
struct MeanSquare
{
    double atGroupStart = 0.0;
    std::array<double, 3> groupSamples {};

    bool operator== (const MeanSquare&) const = default;
};

// Each sample's mean square, written to out; `phase` is the first sample's place in its group of
// four. Two signals side by side, or one.
void meanSquares (const double* v0, const double* v1, double coeff, int phase, MeanSquare& m0, MeanSquare& m1,
                  double* out0, double* out1, int n) noexcept;
void meanSquares (const double* v, double coeff, int phase, MeanSquare& m, double* out, int n) noexcept;
// level = (1 - rmsShare) |v| + rmsShare * sqrt (meanSquare + 1e-20); rmsShare 0 ignores meanSquare.
void peakAndRms (const double* v, const double* meanSquare, double rmsShare, double* level, int n) noexcept;
// loudest = max (loudest, level)
void raiseTo (const double* level, double* loudest, int n) noexcept;
// level = max (floor, (1 - link) level + link * 0.8 * loudest), or without loudest (null) just
// floored; then levelDb = levelToDb (level), the same conversion lane by lane.
void finishLevels (double* level, const double* loudest, double link, double* levelDb, int n) noexcept;
} // namespace tessival::detector
