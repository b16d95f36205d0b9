#pragma once

#include <memory>

#include <juce_data_structures/juce_data_structures.h>

#include "ui/shell/EditorSizes.h"

namespace tessival
{
/*  The per-user editor settings file: the window size and "show parameter" choice that new
    editors start with. A missing or unreadable file reads as empty, so the defaults apply. */
class EditorSettings
{
public:
    struct Choice
    {
        int uiPreset = defaultUiPreset;
        bool showParams = true;
    };

    static juce::PropertiesFile::Options options();

    EditorSettings();

    Choice readDefaults() const;
    // Records the choice with the size it gives; false when the file could not be written.
    bool writeDefaults (Choice choice, EditorSize size);

    juce::PropertiesFile& file() noexcept { return *properties; }

private:
    std::unique_ptr<juce::PropertiesFile> properties;
};
} // namespace tessival
