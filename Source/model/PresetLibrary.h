#pragma once

#include <vector>

#include <juce_data_structures/juce_data_structures.h>

namespace tessival
{
struct PresetEntry
{
    juce::String name; // the file name without ".tvpreset"
    juce::String path; // a factory preset's id in place of a path
    bool factory = false;

    bool operator== (const PresetEntry&) const = default;
};

/*  Preset files on disk: one folder per user, one snapshot per ".tvpreset" file, the file name
    being the preset's name. Knows files and XML, nothing of the instance. Message thread.
*/
class PresetLibrary
{
public:
    static constexpr const char* extension = ".tvpreset";

    // The user's folder: application data / "Korrendal Audio" / "Tessival" / "Presets".
    static juce::File defaultPresetFolder();

    // Tests and tools point the library elsewhere; an empty file means the user's folder.
    void setPresetFolder (const juce::File& folder) { customFolder = folder; }
    juce::File getPresetFolder() const;
    bool ensurePresetFolder() const;

    static juce::String sanitisePresetName (const juce::String& text);
    juce::File presetFileForName (const juce::String& text) const;
    std::vector<PresetEntry> listPresets() const;
    // The user's presets, then the factory presets the user has none of the same name of.
    std::vector<PresetEntry> listPresetsAndFactory() const;

    // A preset file's path or a factory preset's id: whether it names a preset there is, its
    // name, its snapshot without any A/B part (invalid when it cannot be read).
    static bool presetExists (const juce::String& pathOrId);
    static juce::String presetNameFor (const juce::String& pathOrId);
    static juce::ValueTree readPreset (const juce::String& pathOrId);

    // Writes the snapshot as indented XML through a temporary file that replaces the target in
    // one rename, so an existing preset is never lost, even when writing fails.
    static bool writePresetFile (const juce::File& file, const juce::ValueTree& snapshot);
    // The snapshot in a preset file, without any A/B part; invalid when it cannot be read.
    static juce::ValueTree readPresetFile (const juce::File& file);

    static juce::String presetNameOf (const juce::File& file);

private:
    juce::File customFolder;
};
} // namespace tessival
