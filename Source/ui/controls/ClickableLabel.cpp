/*
 * A label whose text colour swaps between a rest colour and a hover colour as the mouse enters and
 * leaves. While hovered, an underline is painted over the base label, and a press calls onClick
 * when it is set.
 */
#include "ui/controls/ClickableLabel.h"

namespace tessival
{
ClickableLabel::ClickableLabel (const juce::String& text) : juce::Label ({}, text)
{
    setColour (juce::Label::textColourId, normalColour);
}

void ClickableLabel::setColours (juce::Colour normal, juce::Colour hover)
{
    normalColour = normal;
    hoverColour = hover;
    // Applies the colour for the current hover state at once, so a change made while hovered shows
    // without waiting for the next enter or exit.
    setColour (juce::Label::textColourId, hovered ? hoverColour : normalColour);
}

void ClickableLabel::mouseEnter (const juce::MouseEvent&) { setHovered (true); }

void ClickableLabel::mouseExit (const juce::MouseEvent&) { setHovered (false); }

void ClickableLabel::mouseDown (const juce::MouseEvent&) { juce::NullCheckedInvocation::invoke (onClick); }

void ClickableLabel::paint (juce::Graphics& g)
{
    juce::Label::paint (g);

    if (! hovered)
        return;

    // The underline spans the full width 2 px above the bottom edge, in the current text colour at
    // a fixed alpha.
    const auto y = (float) getHeight() - 2.0f;
    g.setColour (findColour (juce::Label::textColourId).withAlpha ((juce::uint8) 0xe6));
    g.drawLine (0.0f, y, (float) getWidth(), y, 1.0f);
}

void ClickableLabel::setHovered (bool isHovered)
{
    hovered = isHovered;
    setColour (juce::Label::textColourId, hovered ? hoverColour : normalColour);
    repaint();
}
} // namespace tessival
