/*
 * Draws one line of text into a new transparent ARGB image sized to fit it, ready to become a
 * texture. renderMaskText takes its width from the string's advance at the given height plus a
 * fixed margin and draws in white, so only coverage matters. renderCentredLabel takes its width
 * from the glyph bounds, adds a margin that scales with the size, and draws in the caller's
 * colour.
 */
#include "gl/TextImages.h"

#include "ui/shell/Fonts.h"

namespace tessival
{
juce::Image renderMaskText (const juce::String& text, int heightPx, int marginPx)
{
    const auto font = makeFont ((float) heightPx);
    const auto textWidth = juce::GlyphArrangement::getStringWidth (font, text);
    // Both sides are at least 1 px, so empty text or a zero height still gives a valid image. The
    // ceil keeps a fractional last glyph from being clipped.
    const auto width = std::max (1, (int) std::ceil (textWidth) + 2 * marginPx);
    const auto height = std::max (1, heightPx + 2 * marginPx);

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (text, juce::Rectangle<int> (marginPx, marginPx, width - 2 * marginPx, height - 2 * marginPx),
                juce::Justification::centredLeft, false);
    return image;
}

juce::Image renderCentredLabel (const juce::String& text, const juce::Font& font, float sizePx, juce::Colour colour)
{
    const auto sizedFont = font.withHeight (sizePx);
    // The margin is 2 px per 13 px of size, rounded up and at least 1. At sizePx 13 it is 2; at 20
    // it is ceil(3.08) = 4, giving a height of 27 + 8 = 35.
    const auto margin = std::max (1, (int) std::ceil (2.0f * sizePx / 13.0f));
    const auto bounds = juce::GlyphArrangement::getStringBounds (sizedFont, text);
    const auto width = (int) std::ceil (bounds.getWidth()) + 2 * margin;
    const auto height = (int) std::ceil (1.35f * sizePx) + 2 * margin;

    juce::Image image (juce::Image::ARGB, std::max (1, width), std::max (1, height), true);
    juce::Graphics g (image);
    g.setColour (colour);
    g.setFont (sizedFont);
    g.drawText (text, image.getBounds(), juce::Justification::centred, false);
    return image;
}
} // namespace tessival
