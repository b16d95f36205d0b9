/*
 * Opens the per-user properties file, then reads and writes the editor's starting preset,
 * parameter choice and size. options names the file and its folder, and the constructor opens the
 * file with them. readDefaults falls back to the default preset and to true for missing keys, and
 * clamps the preset. writeDefaults sets all four keys, then saves.
 */
#include "ui/shell/EditorSettings.h"

namespace tessival
{
namespace
{
const juce::Identifier presetKey { "defaultUiPreset" };
const juce::Identifier showParamsKey { "defaultUiShowParams" };
const juce::Identifier widthKey { "editorW" };
const juce::Identifier heightKey { "editorH" };
} // namespace

juce::PropertiesFile::Options EditorSettings::options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Tessival";
    o.filenameSuffix = "settings";
    o.folderName = "Korrendal Audio";
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 300;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return o;
}

EditorSettings::EditorSettings() : properties (std::make_unique<juce::PropertiesFile> (options())) {}

EditorSettings::Choice EditorSettings::readDefaults() const
{
    // A stored preset out of range reads back clamped, so 7 becomes 3 and -2 becomes 0.
    return { clampUiPreset (properties->getIntValue (presetKey.toString(), defaultUiPreset)),
             properties->getBoolValue (showParamsKey.toString(), true) };
}

bool EditorSettings::writeDefaults (Choice choice, EditorSize size)
{
    properties->setValue (presetKey.toString(), clampUiPreset (choice.uiPreset));
    properties->setValue (showParamsKey.toString(), choice.showParams);
    properties->setValue (widthKey.toString(), size.width);
    properties->setValue (heightKey.toString(), size.height);
    // True without writing when nothing changed; otherwise the result of an immediate save rather
    // than waiting for the 300 ms delayed save.
    return ! properties->needsToBeSaved() || properties->save();
}
} // namespace tessival
