/*
 * A rounded backdrop filled and outlined in two colours; each setter repaints it.
 */
#include "ui/controls/UiPanel.h"

namespace tessival
{
// Neither this component nor its children take clicks.
UiPanel::UiPanel() { setInterceptsMouseClicks (false, false); }

void UiPanel::setColours (juce::Colour fill, juce::Colour outline)
{
    fillColour = fill;
    outlineColour = outline;
    repaint();
}

void UiPanel::setCornerRadius (float radius)
{
    cornerRadius = radius;
    repaint();
}

void UiPanel::paint (juce::Graphics& g)
{
    // The half-pixel inset keeps the 1-pixel outline inside the bounds.
    const auto panel = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (fillColour);
    g.fillRoundedRectangle (panel, cornerRadius);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (panel, cornerRadius, 1.0f);
}
} // namespace tessival
