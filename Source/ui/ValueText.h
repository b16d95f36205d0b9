#pragma once

#include <functional>

#include <juce_core/juce_core.h>

namespace tessival
{
/*  How a value control spells a parameter value and reads back what the user typed. Kept
    apart from the component so that the wording can be checked without a window. */
class ValueText
{
public:
    using Formatter = std::function<juce::String (float)>;

    ValueText (int decimalPlaces, juce::String unitSuffix);

    // Replaces the plain number; the suffix still follows.
    void setFormatter (Formatter newFormatter) { formatter = std::move (newFormatter); }

    juce::String format (float displayValue) const;

    // The number at the start of typed text. The user may type the unit back in, so everything
    // from the suffix on is ignored; text that is not a number reads as 0.
    float parse (const juce::String& typed) const;

private:
    int decimals;
    juce::String suffix;
    Formatter formatter;
};
} // namespace tessival
