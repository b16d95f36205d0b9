#pragma once

#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace tessival
{
/*  What of the last frame has to be drawn again: all of it, or a set of rectangles that never
    overlap, so that a pass blending over them touches each pixel once. Physical px of the
    viewport, top-left origin. Pure code, render thread. */
class FrameDamage
{
public:
    void startFrame (juce::Rectangle<int> viewportArea, bool everything);

    // Rounded out to whole pixels and kept inside the viewport.
    void add (juce::Rectangle<float> area);
    void add (const juce::RectangleList<int>& areas);

    bool isEverything() const noexcept { return whole; }
    bool isEmpty() const noexcept { return ! whole && damaged.isEmpty(); }

    // The damaged parts of area, replacing what rects held.
    void within (juce::Rectangle<int> area, std::vector<juce::Rectangle<float>>& rects) const;

private:
    juce::Rectangle<int> viewport;
    juce::RectangleList<int> damaged;
    bool whole = true;
};
} // namespace tessival
