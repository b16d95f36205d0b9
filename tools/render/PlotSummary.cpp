/*
 * Turns the streamed render into fixed-size plot data. Samples and analysis frames go into one of
 * plotColumns columns by their position in the file's length. Each class counts its position up
 * with every add, so blocks and frames must come in file order.
 */
#include "PlotSummary.h"

#include "AnalysisCsv.h"
#include "Measures.h"

namespace tessival::render
{
namespace
{
// Silence maps to -200 dB instead of minus infinity.
float levelDbOf (float amplitude) { return amplitude > 0.0f ? 20.0f * std::log10 (amplitude) : -200.0f; }

// Scales a sample index to a column. With length 48000, sample 47999 gives 47999 * 560 / 48000 =
// 559, and any index past the end lands in the last column.
int columnOf (juce::int64 sample, juce::int64 length)
{
    return (int) std::clamp<juce::int64> (sample * plotColumns / length, 0, plotColumns - 1);
}
} // namespace

void LevelColumns::add (const juce::AudioBuffer<float>& audio, int start, int n)
{
    for (int i = 0; i < n;)
    {
        const auto column = columnOf (position + i, totalLength);
        // The samples up to the next column's first, or the block's end.
        const auto nextColumnStart = (((juce::int64) column + 1) * totalLength + plotColumns - 1) / plotColumns;
        // At least one sample, so the loop moves on even past the file's length, where every
        // sample falls in the last column.
        const auto run = (int) std::clamp<juce::int64> (nextColumnStart - (position + i), 1, n - i);
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            const auto* samples = audio.getReadPointer (ch, start + i);
            for (int k = 0; k < run; ++k)
                sums[(size_t) column] += (double) samples[k] * samples[k];
        }
        counts[(size_t) column] += (juce::int64) run * audio.getNumChannels();
        i += run;
    }
    position += n;
}

std::optional<float> LevelColumns::levelDb (int column) const
{
    // A file shorter than plotColumns samples leaves gaps: with length 100, samples go to columns
    // 0, 5, 11 and so on.
    if (counts[(size_t) column] == 0)
        return std::nullopt;
    return levelDbOf ((float) std::sqrt (sums[(size_t) column] / (double) counts[(size_t) column]));
}

void FrameColumns::add (const AnalysisFrame& frame)
{
    using F = AnalysisFrame;
    // The detector level: the stereo sides, or the half-wave sides in asymmetric mode.
    for (auto field : { F::stereoLevel0, F::stereoLevel1, F::positiveLevel0, F::positiveLevel1 })
        if (const auto amplitude = frame.values[(size_t) field]; amplitude > 0.0f)
        {
            const auto db = levelDbOf (amplitude);
            // Counts only -90 .. 0 dB, one bin per dB; -12.5 dB goes to bin 77.
            if (db >= histogramFloorDb && db < 0.0f)
                ++bins[(size_t) ((db - histogramFloorDb) / -histogramFloorDb * histogramBins)];
        }

    const auto sample = (juce::int64) std::llround (frameTimeSeconds (frames++) * rate);
    const auto column = (size_t) columnOf (std::min (sample, totalLength - 1), totalLength);
    const auto gain = frameGainDb (frame);
    // The first frame in a column always sets it; a later one replaces it only when further from 0
    // dB, so a -6 dB cut beats a 3 dB lift.
    if (! taken[column] || std::abs (gain) > std::abs (gains[column]))
        gains[column] = gain;
    taken[column] = true;
    lifts = lifts || gain > 0.0f;
}

std::optional<float> FrameColumns::gainDb (int column) const
{
    if (! taken[(size_t) column])
        return std::nullopt;
    return gains[(size_t) column];
}
} // namespace tessival::render
