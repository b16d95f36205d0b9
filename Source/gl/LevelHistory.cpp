/*
 * LevelHistory keeps eight dB rings of length samples, one per series. Each push steps the write
 * index back one slot and writes every series there, so reading forward from that index runs from
 * newest to oldest. A count of samples above ViewWindow::floorDb is kept up to date with each
 * write. The free functions work on a series already copied out newest-first. They map bands of
 * pixel rows to the samples those rows read, and from that bound where a fill can paint or may
 * change. historyLayersFor picks the series, colours and opacities each view shows.
 */
#include "gl/LevelHistory.h"

#include <algorithm>
#include <cmath>

#include "gl/DisplayLevels.h"

namespace tessival
{
LevelHistory::LevelHistory (int curveIndex) noexcept : curve (curveIndex)
{
    // The constructor resets so the rings start at the floor with zeroed counters.
    reset();
}

void LevelHistory::reset() noexcept
{
    for (auto& ring : rings)
        ring.fill (displayFloorDb);
    writeIndex = 0;
    written = 0;
    // Zeroing shownSamples agrees with the floor fill only while displayFloorDb is not above
    // ViewWindow::floorDb.
    shownSamples = 0;
}

void LevelHistory::write (Series series, float linearLevel) noexcept
{
    auto& sample = rings[(std::size_t) series][(std::size_t) writeIndex];
    // The count drops for the overwritten sample and rises for the new one; a sample above the
    // floor replaced by one at the floor lowers the count by one.
    shownSamples -= sample > ViewWindow::floorDb ? 1 : 0;
    sample = displayDb (linearLevel);
    shownSamples += sample > ViewWindow::floorDb ? 1 : 0;
}

void LevelHistory::push (const AnalysisFrame& frame, bool asymmetric) noexcept
{
    if (asymmetric != asymmetricMode)
    {
        // Resetting on a mode change clears the rings the old mode filled, so the new mode's
        // history starts empty.
        reset();
        asymmetricMode = asymmetric;
    }

    // The newest sample sits one step back, so reading forwards from it runs towards the past.
    writeIndex = (writeIndex + length - 1) % length;
    // Every series is first given a sample for zero level in this slot, so series this curve does
    // not fill never keep a value from length pushes ago.
    for (int series = 0; series < numSeries; ++series)
        write ((Series) series, 0.0f);

    using F = AnalysisFrame::Field;
    const auto level = [&frame] (F field) { return frame.values[(std::size_t) field]; };
    if (curve == 1)
        write (mid, level (F::midLevel));
    else if (curve == 2)
        write (side, level (F::sideLevel));
    else if (asymmetric)
    {
        write (positive0, level (F::positiveLevel0));
        write (negative0, level (F::negativeLevel0));
        write (positive1, level (F::positiveLevel1));
        write (negative1, level (F::negativeLevel1));
    }
    else
    {
        write (stereo0, level (F::stereoLevel0));
        write (stereo1, level (F::stereoLevel1));
    }
    // written grows by one per push and stops at length, the number of slots that hold real
    // frames.
    written = std::min (written + 1, length);
}

void LevelHistory::copyNewestFirst (Series series, std::span<float, length> destination) const noexcept
{
    const auto& ring = rings[(std::size_t) series];
    // With writeIndex 237, elements 237 to 239 become destination 0 to 2, and elements 0 to 236
    // follow from index 3.
    const auto split = ring.begin() + writeIndex;
    std::copy (split, ring.end(), destination.begin());
    std::copy (ring.begin(), split, destination.begin() + (length - writeIndex));
}

namespace
{
constexpr float historyEdgePx = 2.0f; // the anti-aliased edge, and the faint line a silent row leaves

/*  The history's rows in bands, each with the samples its rows read: row r reads between samples
    floor and ceil of ((r + 0.5) / height) * (length - 1) - 0.5, and the edge softens by as much as
    it moves between neighbouring rows, so one row beyond the band counts too. */
template <typename Band>
void forEachHistoryBand (int height, int bandRows, Band&& band)
{
    // For height 120, the band of rows 0 to 7 reads samples 0 to 17: the first sample clamps up
    // from -2, and row 8 maps to about 16.4, whose ceiling is 17.
    constexpr int last = LevelHistory::length - 1;
    const auto sampleAt = [height] (int row) { return ((float) row + 0.5f) / (float) height * (float) last - 0.5f; };
    for (int row = 0; row < height; row += bandRows)
    {
        const auto end = std::min (row + bandRows, height);
        band (row, end, std::clamp ((int) std::floor (sampleAt (row - 1)), 0, last),
              std::clamp ((int) std::ceil (sampleAt (end)), 0, last));
    }
}

float historyEdgeAt (ViewWindow window, juce::Rectangle<int> areaPx, float level)
{
    // The level's fraction of the window, clamped to 0..1, is scaled to the area's width; a
    // fraction of 0.25 in a 400-pixel-wide area gives 100.
    return std::clamp (window.fractionOf (level), 0.0f, 1.0f) * (float) areaPx.getWidth();
}
} // namespace

void historyFillRects (std::span<const float, LevelHistory::length> newestFirst, ViewWindow window,
                       juce::Rectangle<int> areaPx, std::vector<juce::Rectangle<float>>& rects)
{
    // Clearing first means an empty area leaves no rectangles behind from an earlier call.
    rects.clear();
    if (areaPx.getHeight() <= 0 || areaPx.getWidth() <= 0)
        return;

    forEachHistoryBand (areaPx.getHeight(), 8,
                        [&] (int row, int end, int first, int final)
                        {
                            const auto [quietest, loudest] = std::minmax_element (newestFirst.begin() + first,
                                                                                  newestFirst.begin() + final + 1);
                            // The edge can soften by the band's full span beyond the loudest
                            // level, plus the edge's width: loudest 100 and quietest 60 give a
                            // reach of 142.
                            const auto reach = 2.0f * historyEdgeAt (window, areaPx, *loudest)
                                               - historyEdgeAt (window, areaPx, *quietest) + historyEdgePx;
                            // Each rectangle starts at the area's left edge, covers one band of
                            // rows, and is capped at the area's width.
                            rects.push_back (juce::Rectangle<float> ((float) areaPx.getX(), (float) (areaPx.getY() + row),
                                                                     std::min (reach, (float) areaPx.getWidth()),
                                                                     (float) (end - row)));
                        });
}

void historyChangeRects (std::span<const float, LevelHistory::length> before,
                         std::span<const float, LevelHistory::length> after, ViewWindow window,
                         juce::Rectangle<int> areaPx, juce::RectangleList<int>& changed)
{
    if (areaPx.getHeight() <= 0 || areaPx.getWidth() <= 0)
        return;

    forEachHistoryBand (areaPx.getHeight(), 4,
                        [&] (int row, int end, int first, int final)
                        {
                            const auto count = (std::size_t) (final + 1 - first);
                            const auto was = before.subspan ((std::size_t) first, count);
                            const auto now = after.subspan ((std::size_t) first, count);
                            // A band whose samples did not change adds no rectangle.
                            if (std::equal (was.begin(), was.end(), now.begin()))
                                return;
                            const auto [wasQuietest, wasLoudest] = std::minmax_element (was.begin(), was.end());
                            const auto [nowQuietest, nowLoudest] = std::minmax_element (now.begin(), now.end());
                            // Both frames' extremes are combined, so the rectangle covers the old
                            // edge and the new one.
                            const auto quietestDb = std::min (*wasQuietest, *nowQuietest);
                            const auto loudestDb = std::max (*wasLoudest, *nowLoudest);
                            const auto quietest = historyEdgeAt (window, areaPx, quietestDb);
                            const auto loudest = historyEdgeAt (window, areaPx, loudestDb);
                            // Either frame's edge, softened by as much as it moves from one pixel row
                            // to the next, one more for the 2 x 2 quads the derivatives are taken over.
                            // The shader interpolates the level between samples before it clamps it to
                            // the window: an edge held at the window's side by a level beyond it can
                            // move a whole step in one row.
                            const auto rowsPerSample = std::max (1.0f, (float) areaPx.getHeight() / (float) (LevelHistory::length - 1));
                            const auto unclampedStep = (window.fractionOf (loudestDb) - window.fractionOf (quietestDb))
                                                       * (float) areaPx.getWidth();
                            // Loudest 150 and quietest 50, an unclamped step of 100 and 2 rows per
                            // sample give a softening of min(100, 50) + 1 = 51, so the span runs
                            // from -3 to 203, and -3 is clamped to 0.
                            const auto softening = std::min (loudest - quietest, unclampedStep / rowsPerSample) + 1.0f;
                            const auto from = quietest - softening - historyEdgePx;
                            const auto to = loudest + softening + historyEdgePx;
                            const auto left = std::max (0, (int) std::floor (from));
                            const auto right = std::min (areaPx.getWidth(), (int) std::ceil (to));
                            // A span clamped to nothing adds no rectangle.
                            if (right > left)
                                changed.add (juce::Rectangle<int>::leftTopRightBottom (
                                    areaPx.getX() + left, areaPx.getY() + row, areaPx.getX() + right, areaPx.getY() + end));
                        });
}

// At most four layers are added, which matches HistoryLayers' array and the renderer's texture
// channels; the main curve with no input channels gets none.
HistoryLayers historyLayersFor (int curveIndex, bool asymmetric, int inputChannels, bool dimmed) noexcept
{
    constexpr std::uint32_t mainColour = 0xffc21935, midColour = 0xff2e64a8, sideColour = 0xff9e2ea8,
                            bypassedColour = 0xff76767a;

    HistoryLayers result;
    const auto add = [&result] (LevelHistory::Series series, std::uint32_t argb, float alpha)
    { result.layers[(std::size_t) result.count++] = { series, argb, alpha }; };

    if (curveIndex == 1)
        add (LevelHistory::mid, midColour, 0.5f);
    else if (curveIndex == 2)
        add (LevelHistory::side, sideColour, 0.5f);
    else if (inputChannels >= 1)
    {
        const auto stereo = inputChannels >= 2;
        if (asymmetric)
        {
            // Each asymmetric layer is drawn at 0.22 opacity with two channels and 0.44 with one.
            const auto alpha = stereo ? 0.22f : 0.44f;
            add (LevelHistory::positive0, mainColour, alpha);
            add (LevelHistory::negative0, mainColour, alpha);
            if (stereo)
            {
                add (LevelHistory::positive1, mainColour, alpha);
                add (LevelHistory::negative1, mainColour, alpha);
            }
        }
        else
        {
            // Each symmetric layer is drawn at 0.4 opacity with two channels and 0.7 with one.
            const auto alpha = stereo ? 0.4f : 0.4f * 1.75f;
            add (LevelHistory::stereo0, mainColour, alpha);
            if (stereo)
                add (LevelHistory::stereo1, mainColour, alpha);
        }
    }

    if (dimmed)
        for (auto& layer : result.layers)
            layer = { layer.series, bypassedColour, layer.alpha * 0.22f };
    return result;
}
} // namespace tessival
