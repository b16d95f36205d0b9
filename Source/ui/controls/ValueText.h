#pragma once

#include <functional>
#include <optional>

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

    // The value typed text means, in the field's unit: a number, then optionally a unit. A unit
    // of the same kind as the field's is honoured ("2 s" in a millisecond field is 2000, "1.5k"
    // or "1.5 kHz" in a hertz field 1500); anything after it is ignored. The word the formatter
    // shows for `lowest` (such as "Off") means `lowest`. Text that is not a number means nothing.
    std::optional<float> parse (const juce::String& typed, float lowest) const;

private:
    int decimals;
    juce::String suffix;
    Formatter formatter;
};
} // namespace tessival
