#pragma once

#include <functional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/TessivalAudioProcessor.h"
#include "ui/presets/PresetQuestion.h"

namespace tessival
{
/*  The preset call-out: the presets of the user's folder, filtered as the user types, with
    Load (one undo step), Save (asking before it replaces a file), Delete (asking first) and
    Reveal. It works on the processor directly and tells its owner through onPresetChanged.
    Rebuilt from the folder and the model each time it opens. Message thread. */
class PresetBrowserComponent final : public juce::Component,
                                     public juce::ListBoxModel,
                                     public juce::Button::Listener,
                                     public juce::TextEditor::Listener
{
public:
    // The buttons' text at the panel's scale; everything else is the framework's drawing.
    class ButtonLNF final : public juce::LookAndFeel_V4
    {
    public:
        void setUiScale (float newScale) noexcept { scale = newScale; }
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    private:
        float scale = 1.0f;
    };

    enum class Action
    {
        load,
        save,
        remove,
        reveal
    };

    explicit PresetBrowserComponent (TessivalAudioProcessor&);
    ~PresetBrowserComponent() override;

    // Held to 0.75 .. 3 (1 when not finite); sizes fonts, rows and spacing.
    void setUiScale (float scale);
    float getUiScale() const noexcept { return uiScale; }

    // After a load, a save or a delete.
    std::function<void()> onPresetChanged;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void buttonClicked (juce::Button*) override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // What tests and tools look at.
    juce::TextEditor& getNameField() noexcept { return nameField; }
    juce::ListBox& getPresetList() noexcept { return presetList; }
    juce::TextButton& getButton (Action);
    juce::String getCurrentText() const { return currentLabel.getText(); }
    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }
    std::vector<juce::String> visibleNames() const;
    float outlineCornerRadius() const noexcept { return 12.0f * uiScale; }

private:
    juce::String selectedPresetPath() const;
    const PresetEntry* entryAtRow (int row) const;
    bool isCurrentPreset (const PresetEntry&) const;
    void refreshPresetList();
    void applyFilter();
    void selectRowAndShowIt (int row);
    void showSelectedName();
    void updateButtons();
    void updateCurrentLabel();
    void setNameFieldQuietly (const juce::String& text);

    void loadSelected();
    void saveFromNameField();
    juce::File saveTargetFor (const juce::String& name) const;
    void saveTo (const juce::String& path);
    void afterSave (const juce::String& path);
    void deleteSelected();
    void afterDelete (const juce::String& path);
    void ask (const juce::String& title, const juce::String& message, std::function<void()> onConfirmed);
    void dismissCallout();

    TessivalAudioProcessor& processor;
    ButtonLNF buttonLookAndFeel; // outlives the buttons that draw with it
    juce::Label titleLabel, currentLabel;
    juce::TextEditor nameField;
    juce::ListBox presetList { "PresetList", this };
    juce::TextButton loadButton { "Load" }, saveButton { "Save" }, deleteButton { "Delete" }, revealButton { "Reveal" };
    std::vector<PresetEntry> entries;
    std::vector<int> visibleRows;
    bool ignoreTextChanges = false;
    float uiScale = 1.0f;
    juce::Component::SafePointer<PresetQuestion> question; // closed, unanswered, with the panel

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowserComponent)
};
} // namespace tessival
