#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessival
{
/*  Software renderings of a single line of text that become GL textures.

    Mask text: white, left-aligned and vertically centred in the default sans-serif face of
    heightPx pixels, with marginPx of transparent border on every side; only its alpha is used.

    Centred label: in the given colour and font at sizePx pixels, centred in an image whose
    width follows the glyph run's bounding box and whose height leaves room for accents and
    descenders (1.35 times the size), with a margin that grows with the size.
*/
juce::Image renderMaskText (const juce::String& text, int heightPx, int marginPx);
juce::Image renderCentredLabel (const juce::String& text, const juce::Font& font, float sizePx, juce::Colour colour);
} // namespace tessival
