#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessival
{
// JUCE 8 measures fonts differently from JUCE 7 (portable metrics); the sizes in our layouts
// assume the legacy metrics. Fonts we make come from makeFont, and our look and feel hands the
// same metrics to the framework's own drawing (toggle buttons, default label fonts).
inline constexpr auto fontMetricsKind = juce::TypefaceMetricsKind::legacy;

inline juce::Font makeFont (float height, bool bold = false)
{
    return juce::Font (
        juce::FontOptions (height).withStyle (bold ? "Bold" : "Regular").withMetricsKind (fontMetricsKind));
}
} // namespace tessival
