#include "ui/ValueText.h"

namespace tessival
{
ValueText::ValueText (int decimalPlaces, juce::String unitSuffix)
    : decimals (decimalPlaces),
      suffix (std::move (unitSuffix))
{
}

juce::String ValueText::format (float displayValue) const
{
    if (formatter != nullptr)
        return formatter (displayValue) + suffix;

    // The framework's string conversion falls back to its shortest form for 0 places, which
    // would show "50.0" on a whole-number control.
    const auto number =
        decimals > 0 ? juce::String (displayValue, decimals) : juce::String (juce::roundToInt (displayValue));
    return number + suffix;
}

float ValueText::parse (const juce::String& typed) const
{
    const auto number =
        suffix.isNotEmpty() && typed.contains (suffix) ? typed.upToFirstOccurrenceOf (suffix, false, false) : typed;
    return number.getFloatValue();
}
} // namespace tessival
