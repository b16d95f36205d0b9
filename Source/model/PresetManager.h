#pragma once

#include "model/PresetLibrary.h"
#include "model/StateModel.h"

namespace tessival
{
// Preset files as the instance uses them: saving its settings, loading a file into the active
// slot (tying the slot to it), deleting and revealing. Message thread.
class PresetManager
{
public:
    PresetManager (StateModel& state, juce::ChangeBroadcaster& changes);

    PresetLibrary& library() noexcept { return presets; }

    bool savePresetFile (const juce::String& path);
    // A preset file or a factory preset's id.
    bool loadPresetFile (const juce::String& pathOrId);
    bool deletePresetFile (const juce::String& path);
    void revealPresetFile (const juce::String& path);

private:
    StateModel& state;
    juce::ChangeBroadcaster& changes;
    PresetLibrary presets;
};
} // namespace tessival
