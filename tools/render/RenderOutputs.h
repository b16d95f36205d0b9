#pragma once

#include "RenderJob.h"

namespace tessival::render
{
// The JSON report: levels and loudness in and out, gain change, latency, dropped frames,
// clipping, settings. Figures that could not be measured are null, with the reason beside them.
juce::var makeReport (const RenderedFile& file, int blockSize);

// Writes text through a temporary file, like the audio.
void writeTextFile (const juce::File& file, const juce::String& text);
} // namespace tessival::render
