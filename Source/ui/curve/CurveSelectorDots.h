#pragma once

#include "ui/controls/GlSegmentedControl.h"

namespace tessival
{
/*  When the curve selector's three "curve enabled" dots show. While all curves are enabled the
    dots stay out of the way: they fade in after the pointer has rested over the selector for a
    moment and fade out when it leaves. A disabled curve keeps them fully visible, and a mono
    input never shows them. Message thread; times in ms. Every operation returns true when the
    selector needs the new state and a repaint. */
class CurveSelectorDots
{
public:
    static constexpr double hoverDelayMs = 300.0, fadeInMs = 150.0, fadeOutMs = 180.0;
    static constexpr float restartTravel = 2.5f, opacityStep = 0.001f;

    struct Pointer
    {
        juce::Point<float> position;
        bool insideSelector = false;
        int dotUnder = -1;
    };

    // The pointer moved over the editor.
    bool hover (const Pointer&, bool allOn, bool multiChannelInput, double nowMs);
    // The pointer left the selector's area or the editor.
    bool startFadeOut (bool allOn, double nowMs);
    // Called every timer tick.
    bool tick (bool allOn, bool multiChannelInput, double nowMs);
    // A dot was pressed: the dots stay fully visible.
    void revealFully();
    // After a selection the dots stay up where they are, at least faintly.
    void keepRevealed();
    void clearHoveredDot() noexcept { hoveredDot = -1; }

    bool isRevealed() const noexcept { return revealed; }
    float currentOpacity() const noexcept { return opacity; }
    GlSegmentedControl::Dots dotsFor (int curveEnableMask) const;

private:
    bool hidden();

    bool hovering = false, revealed = false, fadingIn = false, fadingOut = false;
    double hoverStartMs = 0.0, fadeInStartMs = 0.0, fadeOutStartMs = 0.0;
    float opacity = 0.0f, opacityAtFadeOut = 0.0f;
    int hoveredDot = -1;
    juce::Point<float> hoverAnchor;
};
} // namespace tessival
