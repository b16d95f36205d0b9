/*
 * Text helpers for the browser's filter: tidying what was typed, listing the entries whose names
 * contain it, and finding an exact name among the listed rows.
 */
#include "ui/presets/PresetSearch.h"

namespace tessival::presetSearch
{
juce::String cleanText (const juce::String& typed)
{
    auto text = typed.trim();
    // This repeats until no double space is left, because one pass turns three spaces into two.
    // For example, "  Warm   Pad " becomes "Warm Pad".
    while (text.contains ("  "))
        text = text.replace ("  ", " ");
    return text.trim();
}

std::vector<int> matchingRows (const std::vector<PresetEntry>& entries, const juce::String& query)
{
    const auto lowerQuery = query.toLowerCase();
    std::vector<int> rows;
    for (int i = 0; i < (int) entries.size(); ++i)
        if (lowerQuery.isEmpty() || entries[(std::size_t) i].name.toLowerCase().contains (lowerQuery))
            rows.push_back (i);
    return rows;
}

int rowNamed (const std::vector<PresetEntry>& entries, const std::vector<int>& rows, const juce::String& name)
{
    // Returns a position in rows, not an entry index, or -1 when no listed name matches.
    for (int row = 0; row < (int) rows.size(); ++row)
    {
        const auto index = rows[(std::size_t) row];
        if (index >= 0 && index < (int) entries.size() && entries[(std::size_t) index].name.equalsIgnoreCase (name))
            return row;
    }
    return -1;
}
} // namespace tessival::presetSearch
