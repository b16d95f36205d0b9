#pragma once

#include <vector>

#include "model/PresetLibrary.h"

namespace tessival::presetSearch
{
// What the user typed, as a name or a search: trimmed, runs of spaces collapsed to one.
juce::String cleanText (const juce::String& typed);

// Indices of the entries whose names contain the query, in list order, ignoring case; every
// index for an empty query.
std::vector<int> matchingRows (const std::vector<PresetEntry>& entries, const juce::String& query);

// The first row whose entry is named exactly the query, ignoring case; -1 when none is.
int rowNamed (const std::vector<PresetEntry>& entries, const std::vector<int>& rows, const juce::String& name);
} // namespace tessival::presetSearch
