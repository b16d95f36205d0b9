/*
 * Draws the UI-size icon on the CPU: four L-shaped corner brackets and a diagonal cross, stroked
 * in white with round caps. The image is square and transparent, and its side comes from the
 * button width and render scale, clamped to a fixed pixel range.
 */
#include "gl/UiSizeIcon.h"

#include <cmath>

namespace tessival
{
int uiSizeIconSide (float iconWidth, float renderScale)
{
    // Clamped to 24..128 px. A 20 px icon gives 40 at scale 2 and 128 at scale 8.
    return juce::jlimit (24, 128, juce::roundToInt (iconWidth * renderScale));
}

juce::Image makeUiSizeIcon (int side)
{
    juce::Image image (juce::Image::ARGB, side, side, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);

    const auto size = (float) side;
    // The stroke is 14 % of the side, at least 2 px; side 24 gives 3.36.
    const auto thickness = std::max (0.14f * size, 2.0f);
    const auto edge = 0.6f * thickness; // round caps must not be cut by the image border
    const auto at = [size, edge] (float fx, float fy)
    {
        // Each fraction of the side is kept within [edge, size - edge]. Round caps reach half the
        // thickness past an end point, so this keeps them inside the image.
        return juce::Point<float> (juce::jlimit (edge, size - edge, fx * size),
                                   juce::jlimit (edge, size - edge, fy * size));
    };

    juce::Path strokes;
    const auto addStroke = [&strokes] (juce::Point<float> a, juce::Point<float> b)
    {
        strokes.startNewSubPath (a);
        strokes.lineTo (b);
    };

    constexpr float low = 0.18f, high = 0.82f, arm = 0.18f;
    // Each corner sits at 0.18 or 0.82 and gets two arms of length 0.18 pointing inward. The
    // corner (0.82, 0.18) reaches to x 0.64 and to y 0.36.
    for (auto cornerX : { low, high })
        for (auto cornerY : { low, high })
        {
            const auto inwardX = cornerX == low ? arm : -arm;
            const auto inwardY = cornerY == low ? arm : -arm;
            addStroke (at (cornerX, cornerY), at (cornerX + inwardX, cornerY));
            addStroke (at (cornerX, cornerY), at (cornerX, cornerY + inwardY));
        }
    addStroke (at (0.3f, 0.3f), at (0.7f, 0.7f));
    addStroke (at (0.3f, 0.7f), at (0.7f, 0.3f));

    g.strokePath (strokes,
                  juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return image;
}
} // namespace tessival
