#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "gl/CurveViewWindow.h"

#include "processor/AnalysisFrame.h"

namespace tessival
{
/*  The recent detector levels one curve view scrolls behind its curve, in dB: eight rings of the
    last 240 consumed analysis frames, newest first. Only the series the view shows are filled;
    the others stay at the floor. Render thread only; pure, so tests drive it directly. */
class LevelHistory
{
public:
    static constexpr int length = 240;

    enum Series
    {
        stereo0, stereo1,     // main curve, symmetric
        positive0, negative0, // main curve, asymmetric, side 0
        positive1, negative1, // main curve, asymmetric, side 1
        mid, side,
        numSeries
    };

    // curveIndex: 0 main, 1 mid, 2 side.
    explicit LevelHistory (int curveIndex) noexcept;

    // One consumed frame. A change of asymmetric mode clears what the other mode wrote first.
    void push (const AnalysisFrame& frame, bool asymmetric) noexcept;
    void reset() noexcept;

    int count() const noexcept { return written; }
    // No sample any view could show above its floor: scrolling on changes nothing drawn.
    bool isQuiet() const noexcept { return shownSamples == 0; }
    // The mode of the frames held: the series it filled.
    bool isAsymmetric() const noexcept { return asymmetricMode; }
    // The ring rotated so that element 0 is the newest sample.
    void copyNewestFirst (Series, std::span<float, length> destination) const noexcept;

private:
    void write (Series, float linearLevel) noexcept;

    int curve;
    bool asymmetricMode = false;
    int writeIndex = 0, written = 0;
    int shownSamples = 0; // above ViewWindow::floorDb, in any ring
    std::array<std::array<float, length>, numSeries> rings;
};

// One filled series of a curve view's history: which ring, in which colour (ARGB), how opaque.
struct HistoryLayer
{
    LevelHistory::Series series;
    std::uint32_t argb;
    float alpha;
};

struct HistoryLayers
{
    std::array<HistoryLayer, 4> layers {};
    int count = 0;

    std::span<const HistoryLayer> items() const noexcept { return { layers.data(), (std::size_t) count }; }
};

/*  Where one series' fill can paint, in physical pixels: per band of rows, from the area's left
    edge to just beyond the loudest sample those rows read. A software renderer then shades the
    fill instead of the whole view. */
void historyFillRects (std::span<const float, LevelHistory::length> newestFirst, ViewWindow,
                       juce::Rectangle<int> areaPx, std::vector<juce::Rectangle<float>>& rects);

/*  Where one series' fill may look different between two frames, in physical pixels: per band of
    rows that read a changed sample, the span its edge takes in either frame. Added to changed. */
void historyChangeRects (std::span<const float, LevelHistory::length> before,
                         std::span<const float, LevelHistory::length> after, ViewWindow, juce::Rectangle<int> areaPx,
                         juce::RectangleList<int>& changed);

// What a view draws for its curve, the mode and the main input's channel count; greyed while bypassed.
HistoryLayers historyLayersFor (int curveIndex, bool asymmetric, int inputChannels, bool dimmed) noexcept;
} // namespace tessival
