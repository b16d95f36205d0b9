#include "model/PresetManager.h"

namespace tessival
{
PresetManager::PresetManager (StateModel& s, juce::ChangeBroadcaster& c)
    : state (s),
      changes (c)
{
}

bool PresetManager::savePresetFile (const juce::String& path)
{
    return path.isNotEmpty() && PresetLibrary::writePresetFile (juce::File (path), state.captureState (false));
}

bool PresetManager::loadPresetFile (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File (path).existsAsFile())
        return false;

    const auto file = juce::File (path);
    if (! state.applyState (PresetLibrary::readPresetFile (file)))
        return false;

    state.setPresetIdentity (file.getFullPathName(), PresetLibrary::presetNameOf (file));
    return true;
}

bool PresetManager::deletePresetFile (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File (path).existsAsFile())
        return false;

    const auto file = juce::File (path);
    const auto active = state.activeSlot();
    const auto activePreset = state.slotIdentity (active).presetId;
    if (! file.deleteFile())
        return false;

    if (activePreset.isNotEmpty() && activePreset.equalsIgnoreCase (file.getFullPathName()))
    {
        state.clearPresetIdentity (active);
        changes.sendChangeMessage();
        state.storeSlot (active);
    }
    return true;
}

void PresetManager::revealPresetFile (const juce::String& path)
{
    const auto file = juce::File (path);
    if (path.isNotEmpty() && file.existsAsFile())
        file.revealToUser();
}
} // namespace tessival
