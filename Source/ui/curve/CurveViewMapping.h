#pragma once

#include <juce_graphics/juce_graphics.h>

#include "gl/CurveViewWindow.h"

namespace tessival
{
/*  Between a curve view's logical pixels (top-left origin, width w, height h) and dB, input
    across and output up, through its view window. */
struct CurveViewMapping
{
    float width = 0.0f, height = 0.0f;
    ViewWindow window;

    bool isEmpty() const noexcept { return width <= 0.0f || height <= 0.0f; }

    // Clamped to the component, so a converted point never leaves the window.
    float xToDb (float px) const noexcept;
    float yToDb (float py) const noexcept;
    juce::Point<float> toDb (juce::Point<float> px) const noexcept { return { xToDb (px.x), yToDb (px.y) }; }

    // Not clamped: points outside the window land outside the component.
    float xToPixel (float db) const noexcept { return window.fractionOf (db) * width; }
    float yToPixel (float db) const noexcept { return (1.0f - window.outputFractionOf (db)) * height; }
    juce::Point<float> toPixel (float xDb, float yDb) const noexcept { return { xToPixel (xDb), yToPixel (yDb) }; }
};
} // namespace tessival
