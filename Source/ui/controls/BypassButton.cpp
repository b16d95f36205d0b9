/*
 * Draws the power toggle and flips it on a press. setOn changes the state quietly and repaints
 * only when the state differs, while mouseDown flips it, repaints and then passes the new state to
 * onToggle. mouseEnter and mouseExit track hover, which paint uses to pick the halo and the
 * stroke's alpha.
 */
#include "ui/controls/BypassButton.h"

namespace tessival
{
void BypassButton::setOn (bool shouldBeOn)
{
    if (on == shouldBeOn)
        return;

    on = shouldBeOn;
    repaint();
}

void BypassButton::paint (juce::Graphics& g)
{
    // The symbol fits inside the component less a 3 px margin on each side, and a component under
    // 6 px clamps to zero. The centre sits 1 px below the middle: in a 30x30 button w = h = 24, cx
    // = 15, cy = 16 and r = 8.64.
    const auto w = std::max ((float) getWidth() - 6.0f, 0.0f);
    const auto h = std::max ((float) getHeight() - 6.0f, 0.0f);
    const auto cx = w * 0.5f + 3.0f;
    const auto cy = h * 0.5f + 4.0f;
    const auto r = 0.36f * std::min (w, h);

    const auto held = isMouseButtonDown();
    const auto base = on ? juce::Colour (0xff9e2ea8) : juce::Colours::white;
    const auto alpha = on ? (held ? 1.0f : hovered ? 0.98f : 0.88f) : (held ? 0.95f : hovered ? 0.92f : 0.7f);

    // The halo is drawn only when hovered or on. It spreads 2 px past the margin box when on and 1
    // px when off.
    if (hovered || on)
    {
        const auto haloAlpha = hovered ? (on ? 0.2f : 0.07f) : 0.13f;
        const auto grow = on ? 2.0f : 1.0f;
        g.setColour (base.withAlpha (haloAlpha));
        g.fillEllipse (3.0f - grow, 3.0f - grow, w + 2.0f * grow, h + 2.0f * grow);
    }

    // The arc leaves its gap at the top, where the stem goes.
    constexpr int arcPoints = 57;
    constexpr float arcStart = -0.91106194f;
    constexpr float arcSweep = 4.9637165f;
    juce::Path symbol;
    for (int i = 0; i < arcPoints; ++i)
    {
        const auto angle = arcStart + arcSweep * (float) i / (float) (arcPoints - 1);
        const juce::Point<float> p (cx + r * std::cos (angle), cy + r * std::sin (angle));
        if (i == 0)
            symbol.startNewSubPath (p);
        else
            symbol.lineTo (p);
    }
    // The stem is its own subpath, so it is not joined to the arc. It runs from 1.5 px above the
    // arc's top down to just short of the centre.
    symbol.startNewSubPath (cx, cy - r - 1.5f);
    symbol.lineTo (cx, cy - 0.08f * r);

    g.setColour (base.withAlpha (alpha));
    g.strokePath (
        symbol, juce::PathStrokeType (on ? 2.25f : 2.05f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void BypassButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void BypassButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void BypassButton::mouseDown (const juce::MouseEvent&)
{
    on = ! on;
    repaint();
    // The callback runs after the flip and the repaint request, so it always receives the state
    // now shown.
    juce::NullCheckedInvocation::invoke (onToggle, on);
}
} // namespace tessival
