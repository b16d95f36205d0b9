#pragma once

#include <vector>

#include <juce_data_structures/juce_data_structures.h>

namespace tessival
{
/*  The presets Tessival ships, compiled into the binary: listed wherever the plug-in runs, even
    when no preset file was ever installed. Each has an id of its own in place of a file path,
    so that a slot tied to one names it the way a slot tied to a file names the file. */
namespace factorypresets
{
// The names, sorted ignoring case.
std::vector<juce::String> names();

juce::String idFor (const juce::String& name);
bool isFactoryId (const juce::String& presetId);
// The preset's name; empty when the id names no factory preset.
juce::String nameOf (const juce::String& presetId);

// The snapshot, without any A/B part; invalid when the id names no factory preset.
juce::ValueTree read (const juce::String& presetId);
} // namespace factorypresets
} // namespace tessival
