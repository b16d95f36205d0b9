#pragma once

#include <juce_core/juce_core.h>

namespace tessival
{
// Which preset file an A/B slot came from, and whether it was changed since.
struct PresetIdentity
{
    juce::String presetId;   // full path of the preset file; empty when not tied to one
    juce::String presetName; // display name; empty likewise
    bool presetDirty = false;

    bool operator== (const PresetIdentity&) const = default;
};
} // namespace tessival
