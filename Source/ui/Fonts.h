#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessival
{
// Every font we draw comes from here. JUCE 8 measures fonts differently from JUCE 7 (portable
// metrics); the sizes in our layouts assume the legacy metrics, so this is the one place that
// knows how to ask for them.
inline juce::Font makeFont (float height, bool bold = false)
{
    return juce::Font (juce::FontOptions (height)
                           .withStyle (bold ? "Bold" : "Regular")
                           .withMetricsKind (juce::TypefaceMetricsKind::legacy));
}
} // namespace tessival
