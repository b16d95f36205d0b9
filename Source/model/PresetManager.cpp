/*
 * Connects PresetLibrary to the instance's StateModel. Saving captures the live state without its
 * A/B part. Loading applies a preset and ties the active slot to it. Deleting unties the active
 * slot when its own file goes, and the change is reported through the shared ChangeBroadcaster.
 */
#include "model/PresetManager.h"

namespace tessival
{
PresetManager::PresetManager (StateModel& s, juce::ChangeBroadcaster& c)
    : state (s),
      changes (c)
{
}

// A factory preset is never written: what is saved under its name is the user's own file.
bool PresetManager::savePresetFile (const juce::String& path)
{
    // A factory id is not an absolute path, so it is rejected here; captureState(false) leaves the
    // A/B slots out of the file.
    return juce::File::isAbsolutePath (path) && PresetLibrary::writePresetFile (juce::File (path), state.captureState (false));
}

bool PresetManager::loadPresetFile (const juce::String& pathOrId)
{
    // The identity is set only after applyState succeeded, so a failed load keeps the slot's
    // previous identity.
    if (! PresetLibrary::presetExists (pathOrId) || ! state.applyState (PresetLibrary::readPreset (pathOrId)))
        return false;

    // A file path is normalised by getFullPathName, as deletePresetFile compares it with a full
    // path; a factory id is stored as given. presetDirty starts false.
    state.setPresetIdentity (juce::File::isAbsolutePath (pathOrId) ? juce::File (pathOrId).getFullPathName() : pathOrId,
                             PresetLibrary::presetNameFor (pathOrId));
    return true;
}

bool PresetManager::deletePresetFile (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return false;

    const auto file = juce::File (path);
    const auto active = state.activeSlot();
    // The identity is read before the file is deleted.
    const auto activePreset = state.slotIdentity (active).presetId;
    if (! file.deleteFile())
        return false;

    // Only the active slot is checked, and the comparison ignores case; the other slot keeps its
    // identity.
    if (activePreset.isNotEmpty() && activePreset.equalsIgnoreCase (file.getFullPathName()))
    {
        state.clearPresetIdentity (active);
        changes.sendChangeMessage();
        // This rewrites the slot's snapshot together with the now empty identity.
        state.storeSlot (active);
    }
    return true;
}

void PresetManager::revealPresetFile (const juce::String& path)
{
    if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
        juce::File (path).revealToUser();
}
} // namespace tessival
