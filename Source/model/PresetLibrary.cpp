/*
 * Maps preset names to files in one folder, lists the user's presets together with the factory
 * ones, and reads and writes preset snapshots. A factory id is handed to factorypresets. Anything
 * else must be an absolute path to an existing file. A write goes to a temporary sibling file,
 * which is flushed to disk and then renamed over the target. A read strips the A/B part, so a
 * loaded preset never replaces the slots.
 */
#include "model/PresetLibrary.h"

#include <cstdio>

#include <unistd.h>

#include "model/FactoryPresets.h"
#include "model/SlotTree.h"
#include "model/XmlInput.h"

namespace tessival
{
juce::File PresetLibrary::defaultPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Korrendal Audio")
        .getChildFile ("Tessival")
        .getChildFile ("Presets");
}

juce::File PresetLibrary::getPresetFolder() const
{
    // An unset customFolder, a default juce::File, falls back to the user's folder, so
    // setPresetFolder with an empty File restores the default.
    return customFolder != juce::File() ? customFolder : defaultPresetFolder();
}

bool PresetLibrary::ensurePresetFolder() const
{
    const auto folder = getPresetFolder();
    // This succeeds only when a directory exists afterwards; the result of createDirectory alone
    // is not taken as proof.
    return folder.isDirectory() || (folder.createDirectory().wasOk() && folder.isDirectory());
}

juce::String PresetLibrary::sanitisePresetName (const juce::String& text)
{
    auto name = text.trim();
    // Each of the nine characters becomes '_', so "Bass/Lead?" becomes "Bass_Lead_".
    for (auto forbidden : juce::String ("\\/:*?\"<>|"))
        name = name.replaceCharacter (forbidden, '_');
    // Empty or whitespace-only input, after trimming, gives the name "Preset".
    if (name.isEmpty())
        name = "Preset";
    // The name is cut to 64 characters and trimmed again, so a cut that lands after a space leaves
    // no trailing blank and the result can be shorter than 64.
    if (name.length() > 64)
        name = name.substring (0, 64).trim();
    return name;
}

juce::File PresetLibrary::presetFileForName (const juce::String& text) const
{
    // The extension is appended, never substituted: "Vocal 1.5" must not overwrite "Vocal 1".
    return getPresetFolder().getChildFile (sanitisePresetName (text) + extension);
}

juce::String PresetLibrary::presetNameOf (const juce::File& file)
{
    // Only the last extension is stripped: "Vocal 1.5.tvpreset" gives "Vocal 1.5".
    return file.getFileNameWithoutExtension();
}

std::vector<PresetEntry> PresetLibrary::listPresets() const
{
    std::vector<PresetEntry> entries;
    const auto folder = getPresetFolder();
    // A missing folder or an empty path gives an empty list rather than an error.
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return entries;

    // The search covers files only, not subfolders, matching "*.tvpreset".
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + extension))
        entries.push_back ({ presetNameOf (file), file.getFullPathName() });

    // Names are compared upper-cased, so the order ignores case; stable_sort keeps the found order
    // for names that differ only in case.
    std::stable_sort (entries.begin(), entries.end(), [] (const PresetEntry& a, const PresetEntry& b) {
        return a.name.toUpperCase() < b.name.toUpperCase();
    });
    return entries;
}

std::vector<PresetEntry> PresetLibrary::listPresetsAndFactory() const
{
    auto entries = listPresets();
    // userCount is fixed before any factory entry is appended, so the shadow test looks at user
    // entries only.
    const auto userCount = entries.size();
    for (const auto& name : factorypresets::names())
    {
        // A user preset "warm glue" hides a factory "Warm Glue". Factory entries keep the order of
        // names() and follow all user entries.
        const auto shadowed = std::any_of (entries.begin(), entries.begin() + (std::ptrdiff_t) userCount,
                                           [&name] (const PresetEntry& user) { return user.name.equalsIgnoreCase (name); });
        if (! shadowed)
            entries.push_back ({ name, factorypresets::idFor (name), true });
    }
    return entries;
}

bool PresetLibrary::presetExists (const juce::String& pathOrId)
{
    // A factory id counts as existing only if it resolves to a name.
    if (factorypresets::isFactoryId (pathOrId))
        return factorypresets::nameOf (pathOrId).isNotEmpty();
    // A relative path is rejected even when a file exists relative to the working directory.
    return juce::File::isAbsolutePath (pathOrId) && juce::File (pathOrId).existsAsFile();
}

juce::String PresetLibrary::presetNameFor (const juce::String& pathOrId)
{
    if (factorypresets::isFactoryId (pathOrId))
        return factorypresets::nameOf (pathOrId);
    // Input that is neither a factory id nor an absolute path gives an empty name.
    return juce::File::isAbsolutePath (pathOrId) ? presetNameOf (juce::File (pathOrId)) : juce::String();
}

juce::ValueTree PresetLibrary::readPreset (const juce::String& pathOrId)
{
    if (factorypresets::isFactoryId (pathOrId))
        return factorypresets::read (pathOrId);
    // A missing file or a non-absolute path returns an invalid tree without opening anything.
    return presetExists (pathOrId) ? readPresetFile (juce::File (pathOrId)) : juce::ValueTree();
}

// The framework's stream takes a short write (a full disk) for success; every byte is checked here.
static bool writeCompletely (const juce::File& file, const juce::String& text)
{
    // Opening with "wb" creates or truncates the temporary file; the path is passed as UTF-8.
    auto* handle = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
    if (handle == nullptr)
        return false;

    const auto* bytes = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    // The && chain stops at the first failing step, and this is true only if every byte was
    // written, the stdio buffer flushed and fsync committed the data to storage.
    const auto written = std::fwrite (bytes, 1, size, handle) == size && std::fflush (handle) == 0 && fsync (fileno (handle)) == 0;
    // fclose runs even after a failed write, so the handle is always closed; a failing close also
    // fails the write.
    return std::fclose (handle) == 0 && written;
}

bool PresetLibrary::writePresetFile (const juce::File& file, const juce::ValueTree& snapshot)
{
    const auto xml = snapshot.createXml();
    // createXml gives null for an invalid tree; nothing is touched on disk then.
    if (xml == nullptr)
        return false;

    const auto folder = file.getParentDirectory();
    // A missing parent folder is created, with the same check afterwards as in ensurePresetFolder.
    if (! folder.isDirectory() && (! folder.createDirectory().wasOk() || ! folder.isDirectory()))
        return false;

    // The temporary file sits in the target's folder, so the rename stays on one file system, and
    // it never overwrites an existing file; for "Vocal 1.tvpreset" it is "Vocal 1_tmp.tvpreset"
    // unless that name is taken.
    const auto temporary = folder.getNonexistentChildFile (file.getFileNameWithoutExtension() + "_tmp", file.getFileExtension(), false);
    if (! writeCompletely (temporary, xml->toString()))
    {
        // The partial temporary file is removed; the target has not been touched yet.
        temporary.deleteFile();
        return false;
    }

    // rename(2) replaces the target in one step: at every moment the old or the new preset is complete.
    if (std::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
    {
        temporary.deleteFile();
        return false;
    }
    return true;
}

juce::ValueTree PresetLibrary::readPresetFile (const juce::File& file)
{
    const auto xml = XmlInput::parseFile (file);
    // A file that cannot be parsed gives an invalid tree.
    if (xml == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    // An invalid tree is returned unchanged, as the "cannot be read" result.
    if (tree.isValid())
        SlotTree::stripCompare (tree); // a preset never replaces the A/B slots
    return tree;
}
} // namespace tessival
