#pragma once

#include "RenderJob.h"

namespace tessival::render
{
// Curves with the detector-level histogram, input, output and gain change over time, and the
// loudness figures.
void writePlot (const juce::File& file, const PlotSummary& summary, const RenderedFile& rendered);
} // namespace tessival::render
