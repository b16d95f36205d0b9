#pragma once

#include "gl/GlTextDrawer.h"
#include "gl/MeterGeometry.h"

namespace tessival
{
/*  The meter's dB scale beside the bars and, in stereo, the L/R/M/S letters on them. meter is
    the meter's rectangle in physical px within the text drawer's viewport; the label column
    leaves a strip of bottomStrip logical px free at its foot. GL thread only. */
void drawMeterLabels (GlTextDrawer& text, juce::Rectangle<int> meter, const MeterInfo& info, int bottomStrip);
} // namespace tessival
