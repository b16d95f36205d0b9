#include "ui/controls/ValueText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <string>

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

namespace
{
struct Unit
{
    const char* name; // lower case
    double factor;
};

// The units a field accepts, longest first so that "ms" is not read as "m" and "s".
std::span<const Unit> unitsLike (const juce::String& suffix)
{
    static constexpr Unit milliseconds[] { { "ms", 1.0 }, { "s", 1000.0 } };
    static constexpr Unit hertz[] { { "khz", 1000.0 }, { "hz", 1.0 }, { "k", 1000.0 } };
    const auto unit = suffix.trim().toLowerCase();
    if (unit == "ms")
        return milliseconds;
    if (unit == "hz")
        return hertz;
    return {};
}

// A leading number: optional sign, digits, one decimal point or comma, more digits.
std::optional<double> leadingNumber (const std::string& text, std::size_t& end)
{
    auto digits = text;
    std::replace (digits.begin(), digits.end(), ',', '.');
    auto start = std::size_t { 0 };
    if (! digits.empty() && digits[0] == '+')
        start = 1;
    double number = 0.0;
    const auto [next, error] = std::from_chars (digits.data() + start, digits.data() + digits.size(), number,
                                                std::chars_format::fixed);
    if (error != std::errc() || ! std::isfinite (number))
        return std::nullopt;
    end = (std::size_t) (next - digits.data());
    return number;
}
} // namespace

std::optional<float> ValueText::parse (const juce::String& typed, float lowest) const
{
    const auto text = typed.trim();
    const auto fieldUnit = suffix.trim();
    const auto word = fieldUnit.isNotEmpty() && text.endsWithIgnoreCase (fieldUnit)
                          ? text.dropLastCharacters (fieldUnit.length()).trim()
                          : text;
    if (formatter != nullptr && word.equalsIgnoreCase (formatter (lowest)))
        return lowest;

    const auto utf8 = text.toStdString();
    auto end = std::size_t { 0 };
    const auto number = leadingNumber (utf8, end);
    if (! number.has_value())
        return std::nullopt;

    const auto rest = juce::String (utf8.substr (end)).trimStart().toLowerCase();
    auto factor = 1.0;
    for (const auto& unit : unitsLike (suffix))
        if (rest.startsWith (unit.name))
        {
            factor = unit.factor;
            break;
        }
    return (float) (*number * factor);
}
} // namespace tessival
